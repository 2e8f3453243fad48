#pragma once

#include "engine/Log.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace game {

// Collects the run's errors, assertion failures and exceptions from the engine's log for the support
// report: one text, newest first, kept short. Static, for the whole run (each engine starts it empty).
// Send mails it to support with the player's account and device details, through the current mail
// client (platform::mail) and the run's MailSettings.
class LogsReporter {
public:
    // The kept text never stays longer than this; a longer one is cut to kTrimmedLength.
    static constexpr std::size_t kMaxLength = 5000;
    static constexpr std::size_t kTrimmedLength = 4000;

    // Starts listening to every entry of the current engine's log; once per engine, later calls do nothing.
    static void Setup();
    // Takes one entry: output and stack always; the kept log only for errors, assertions and exceptions.
    static void AddLog(const std::string& message, const std::string& stackTrace, engine::LogType type);
    // The same with a trace as the log captured it: its frames are named only once log() or stack()
    // is read, so an entry nobody reads costs no symbol lookups.
    static void AddLog(const std::string& message, const engine::StackTrace& stackTrace,
                       engine::LogType type);

    // The kept entries: each new one is its message, a line break, the log before it, a line break and
    // its stack trace, so the newest message comes first and its trace last.
    static const std::string& log();
    // The last entry received, of any kind.
    static const std::string& output();
    static const std::string& stack();

    // Writes the kept log to a new file of the cache folder and mails it to support, attached, with the
    // account and device details in the body; the file is deleted once the server has taken it (after a
    // failure it stays in the cache folder). Returns
    // at once: the mail goes on a worker thread and the outcome is written to the log on a later frame
    // (a failure as an exception entry, so it is kept too). Without mail settings or a mail client it
    // says so in the log and sends nothing. The kept log is left as it was.
    static void Send();
    // Reports started by Send and not yet answered.
    static int sendsPending();

    // The report's subject and body as Send writes them now.
    static std::string ReportSubject();
    static std::string ReportBody();

    // A new path in the cache folder: a random GUID in its standard form followed by extension.
    static std::string GetTempFilePathWithExtension(const std::string& extension);
    // The app's temporary cache folder (made when first written to); the system's temporary folder
    // below "orrindale-cache" unless set.
    static const std::filesystem::path& cacheFolder();
    static void SetCacheFolder(std::filesystem::path folder);
};

} // namespace game
