#pragma once

#include "engine/Log.h"

#include <cstddef>
#include <string>

namespace game {

// Collects the run's errors, assertion failures and exceptions from the engine's log for the support
// report: one text, newest first, kept short. Static, for the whole run (each engine starts it empty).
// Sending the report by mail comes with the support buttons that ask for it.
class LogsReporter {
public:
    // The kept text never stays longer than this; a longer one is cut to kTrimmedLength.
    static constexpr std::size_t kMaxLength = 5000;
    static constexpr std::size_t kTrimmedLength = 4000;

    // Starts listening to every entry of the current engine's log; once per engine, later calls do nothing.
    static void Setup();
    // Takes one entry: output and stack always; the kept log only for errors, assertions and exceptions.
    static void AddLog(const std::string& message, const std::string& stackTrace, engine::LogType type);

    // The kept entries, newest first: each its message, a line break and its stack trace, one line
    // break between entries.
    static const std::string& log();
    // The last entry received, of any kind.
    static const std::string& output();
    static const std::string& stack();

    // Mails the kept log to support; the support buttons call it after they open the mail app.
    static void Send();
};

} // namespace game
