#pragma once

#include "engine/Event.h"
#include "engine/StackTrace.h"

#include <fmt/format.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class LogType { Log, Warning, Error, Assert, Exception };

std::string_view ToString(LogType type);

struct LogEntry {
    LogType type = LogType::Log;
    std::string message;
    StackTrace stackTrace; // of the writer; empty where there is none, named when its text is read
    std::string tag;       // "failure" marks the game's own failure paths among its many error-level lines
};

// The engine's log. Every entry goes to the current engine's listeners (engine::Logger); without an
// engine it goes to standard error. Entries written on another thread are handed to the main thread
// through the main-thread queue, so listeners always run on the main thread.
class Log {
public:
    static constexpr std::string_view kFailureTag = "failure";

    // Never inlined: an entry's stack trace drops exactly the frames of the writer and of Write, so that
    // it starts at the caller in optimised builds too.
    template <class... A>
    [[gnu::noinline]] static void Message(fmt::format_string<A...> format, A&&... args) {
        Write(LogType::Log, fmt::format(format, std::forward<A>(args)...));
    }
    template <class... A>
    [[gnu::noinline]] static void Warning(fmt::format_string<A...> format, A&&... args) {
        Write(LogType::Warning, fmt::format(format, std::forward<A>(args)...));
    }
    template <class... A> [[gnu::noinline]] static void Error(fmt::format_string<A...> format, A&&... args) {
        Write(LogType::Error, fmt::format(format, std::forward<A>(args)...));
    }
    // An error on one of the game's failure paths (a refused call, a bad reply), tagged so that tests
    // can tell it from the informative lines the game writes at error level.
    template <class... A>
    [[gnu::noinline]] static void Failure(fmt::format_string<A...> format, A&&... args) {
        Write(LogType::Error, fmt::format(format, std::forward<A>(args)...), std::string(kFailureTag));
    }
    template <class... A>
    [[gnu::noinline]] static void Exception(fmt::format_string<A...> format, A&&... args) {
        Write(LogType::Exception, fmt::format(format, std::forward<A>(args)...));
    }
    // Logs an assertion entry when condition is false; returns the condition.
    template <class... A>
    [[gnu::noinline]] static bool Assert(bool condition, fmt::format_string<A...> format, A&&... args) {
        if (!condition)
            Write(LogType::Assert, fmt::format(format, std::forward<A>(args)...));
        return condition;
    }

    [[gnu::noinline]] static void Write(LogType type, std::string message, std::string tag = {});
};

// The current engine's end of the log: its listeners, and an optional copy to a stream.
class Logger {
public:
    // Raised on the main thread for every entry.
    Event<const LogEntry&> messageReceived;

    // Copies each entry to stream (e.g. stderr); null for none.
    void SetEcho(std::FILE* stream) { echo_ = stream; }
    // Copies each warning and worse to stream as one line (line breaks of the message become blanks),
    // for the person who started the program; null for none.
    void SetAlertEcho(std::FILE* stream) { alertEcho_ = stream; }
    // Main thread.
    void Deliver(const LogEntry& entry);

private:
    void Raise(const LogEntry& entry);

    std::FILE* echo_ = nullptr;
    std::FILE* alertEcho_ = nullptr;
    bool delivering_ = false;
    bool deliveringLogged_ = false;
    std::vector<LogEntry> logged_; // written by listeners while an entry was being delivered
};

} // namespace engine
