#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A stack of the calling thread as its raw return addresses, innermost first. Capturing one only walks
// the stack; the frames are named (looked up in the symbol tables and demangled) the first time the
// text is read, since most traces are never read: naming 48 frames costs far more than the walk.
// Copies share the frames and the named text. A trace may be captured on one thread and read on
// another; reading is safe from several threads at once.
class StackTrace {
public:
    StackTrace() = default;
    // A trace whose text is already known (a stack reported by a peer, a test's).
    explicit StackTrace(std::string text);

    // The stack of the calling thread, starting at the function that calls Capture, less its innermost
    // skipFrames frames; empty where the platform gives none.
    [[gnu::noinline]] static StackTrace Capture(int skipFrames = 0);

    bool empty() const { return !data_ || (data_->frames.empty() && data_->text.empty()); }
    std::size_t frameCount() const { return data_ ? data_->frames.size() : 0; }
    // One frame a line ("engine::Log::Write(...)+0x1c" where the symbol is known, else the module and
    // address), each line ended by '\n'; "" for an empty trace.
    const std::string& text() const;

private:
    struct Data {
        std::vector<void*> frames;
        mutable std::once_flag named;
        mutable std::string text;
    };
    std::shared_ptr<const Data> data_;
};

} // namespace engine
