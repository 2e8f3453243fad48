/*
 * Records return addresses when a trace is captured and turns them into text only when the text is
 * first asked for, so capturing skips the costly symbol lookup. A trace built from a string
 * carries its text from the start and has no frames to resolve.
 */
#include "engine/StackTrace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>

namespace engine {

namespace {

constexpr int kMaxFrames = 48;

// "binary(_ZN6engine3LogE+0x1c) [0x...]" -> "engine::Log+0x1c"
std::string DescribeFrame(const char* symbol) {
    std::string text = symbol;
    const auto open = text.find('(');
    const auto plus = text.find('+', open);
    const auto close = text.find(')', open);
    if (open == std::string::npos || close == std::string::npos)
        return text;
    // For "a(f+0x1c)" the parenthesis is at 1 and the plus at 3, so the name is 3 - 1 - 1 = 1
    // character, "f", and the offset is "+0x1c".
    const std::string mangled = text.substr(open + 1, (plus == std::string::npos ? close : plus) - open - 1);
    const std::string offset = plus == std::string::npos ? "" : text.substr(plus, close - plus);
    if (mangled.empty())
        return text;
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
    return (status == 0 && demangled ? std::string(demangled.get()) : mangled) + offset;
}

} // namespace

StackTrace::StackTrace(std::string text) {
    auto data = std::make_shared<Data>();
    data->text = std::move(text);
    data_ = std::move(data);
}

StackTrace StackTrace::Capture(int skipFrames) {
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    // The caller's frame is found by its return address, not by position: a sanitizer's interceptor of
    // backtrace puts frames of its own ahead of this function's.
    void* const caller = __builtin_return_address(0);
    // Used when no address matches: index 0 is then taken to be this function, and is skipped.
    int first = 1;
    for (int i = 0; i < count; ++i)
        if (frames[i] == caller) {
            first = i;
            break;
        }
    StackTrace trace;
    if (first + skipFrames >= count)
        return trace;
    auto data = std::make_shared<Data>();
    // With 10 frames, first 1 and skipFrames 2, frames 3 to 9 are kept.
    data->frames.assign(frames + first + skipFrames, frames + count);
    trace.data_ = std::move(data);
    return trace;
}

const std::string& StackTrace::text() const {
    static const std::string kNone;
    if (!data_)
        return kNone;
    // Concurrent first readers wait here for one of them to fill the text, which is then no longer
    // modified.
    std::call_once(data_->named, [data = data_.get()] {
        if (data->frames.empty())
            return;
        const int count = static_cast<int>(data->frames.size());
        // The names share one allocation with the array, so freeing the array releases them all.
        std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(data->frames.data(), count),
                                                        std::free);
        if (!symbols)
            return;
        for (int i = 0; i < count; ++i) {
            data->text += DescribeFrame(symbols.get()[i]);
            data->text += '\n';
        }
    });
    return data_->text;
}

} // namespace engine
