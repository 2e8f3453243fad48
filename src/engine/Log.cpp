#include "engine/Log.h"

#include "engine/Engine.h"

#include <exception>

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

} // namespace

void Log::Write(LogType type, std::string message, std::string tag) {
    LogEntry entry{type, std::move(message), StackTrace::Capture(2), std::move(tag)};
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
