#include "engine/Log.h"

#include "engine/Engine.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <exception>
#include <memory>

namespace engine {

std::string_view ToString(LogType type) {
    switch (type) {
    case LogType::Log:
        return "Log";
    case LogType::Warning:
        return "Warning";
    case LogType::Error:
        return "Error";
    case LogType::Assert:
        return "Assert";
    case LogType::Exception:
        return "Exception";
    }
    return "Log";
}

namespace {

void Print(std::FILE* stream, const LogEntry& entry) {
    const std::string_view type = ToString(entry.type);
    std::fprintf(stream, "[%.*s] %s\n", int(type.size()), type.data(), entry.message.c_str());
    std::fflush(stream);
}

void PrintOneLine(std::FILE* stream, const LogEntry& entry) {
    std::string message = entry.message;
    for (char& c : message)
        if (c == '\n' || c == '\r')
            c = ' ';
    Print(stream, LogEntry{entry.type, std::move(message), {}, {}});
}

// "binary(_ZN6engine3LogE+0x1c) [0x...]" -> "engine::Log+0x1c"
std::string DescribeFrame(const char* symbol) {
    std::string text = symbol;
    const auto open = text.find('(');
    const auto plus = text.find('+', open);
    const auto close = text.find(')', open);
    if (open == std::string::npos || close == std::string::npos)
        return text;
    const std::string mangled = text.substr(open + 1, (plus == std::string::npos ? close : plus) - open - 1);
    const std::string offset = plus == std::string::npos ? "" : text.substr(plus, close - plus);
    if (mangled.empty())
        return text;
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
    return (status == 0 && demangled ? std::string(demangled.get()) : mangled) + offset;
}

} // namespace

std::string CaptureStackTrace(int skipFrames) {
    constexpr int kMaxFrames = 48;
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, count), std::free);
    if (!symbols)
        return {};
    std::string trace;
    // The caller's frame is found by its return address, not by position: a sanitizer's interceptor of
    // backtrace puts frames of its own ahead of this function's.
    void* const caller = __builtin_return_address(0);
    int first = 1;
    for (int i = 0; i < count; ++i)
        if (frames[i] == caller) {
            first = i;
            break;
        }
    for (int i = first + skipFrames; i < count; ++i) {
        trace += DescribeFrame(symbols.get()[i]);
        trace += '\n';
    }
    return trace;
}

void Log::Write(LogType type, std::string message, std::string tag) {
    LogEntry entry{type, std::move(message), CaptureStackTrace(2), std::move(tag)};
    if (!detail::OnEngineThread()) {
        // Listeners run on the main thread only. A worker must not touch the engine itself, which the
        // main thread may be destroying; the queue it shares drops the entry once the engine is gone.
        auto queue = detail::CurrentMainThreadQueue();
        if (!queue || !queue->Post([entry] {
                if (Engine* current = Engine::CurrentOrNull())
                    current->logger().Deliver(entry);
            }))
            Print(stderr, entry);
        return;
    }
    if (Engine* engine = Engine::CurrentOrNull())
        engine->logger().Deliver(entry);
    else
        Print(stderr, entry);
}

void Logger::Deliver(const LogEntry& entry) {
    if (echo_)
        Print(echo_, entry);
    if (alertEcho_ && entry.type != LogType::Log)
        PrintOneLine(alertEcho_, entry);
    // What a listener logs is delivered after the entry it was given, so every listener sees it; what
    // is logged while delivering those is only echoed, or a listener that logs would never end.
    if (delivering_) {
        if (!deliveringLogged_)
            logged_.push_back(entry);
        return;
    }
    delivering_ = true;
    Raise(entry);
    deliveringLogged_ = true;
    auto logged = std::move(logged_);
    logged_.clear();
    for (const LogEntry& later : logged)
        Raise(later);
    deliveringLogged_ = false;
    delivering_ = false;
}

void Logger::Raise(const LogEntry& entry) {
    try {
        messageReceived.Raise(entry);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[Exception] a log listener failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "[Exception] a log listener failed\n");
    }
}

} // namespace engine
