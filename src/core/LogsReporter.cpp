#include "core/LogsReporter.h"

#include "backend/LoginManager.h"
#include "core/MailSettings.h"
#include "engine/Application.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/Statics.h"
#include "platform/mail/MailClient.h"

#include <array>
#include <fstream>
#include <random>
#include <vector>

namespace game {

namespace {

// A kept entry whose trace is not named yet.
struct PendingEntry {
    std::string message;
    engine::StackTrace stackTrace;
};

// Entries wait unnamed up to this many; then they are written into the log, so a long run that logs
// many errors and never reads them holds no more than the log's own length and these.
constexpr std::size_t kMaxPending = 32;

struct State {
    std::string log;                   // the entries written so far
    std::vector<PendingEntry> pending; // newer than those of log, oldest first
    std::string output;
    engine::StackTrace stack;
    bool listening = false;
    std::filesystem::path cacheFolder;
    int sendsPending = 0;
};
engine::Static<State> state;

bool Kept(engine::LogType type) {
    return type == engine::LogType::Error || type == engine::LogType::Assert ||
           type == engine::LogType::Exception;
}

// Cuts to at most length bytes without splitting a UTF-8 sequence, so the report stays valid text.
void CutTo(std::string& text, std::size_t length) {
    if (text.size() <= length)
        return;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    text.resize(length);
}

// Writes one kept entry into the log.
void WriteEntry(std::string& log, const std::string& message, const std::string& stackTrace) {
    // The newest message first, its stack trace after the older messages.
    log = message + "\n" + log + "\n" + stackTrace;
    if (log.size() > LogsReporter::kMaxLength)
        CutTo(log, LogsReporter::kTrimmedLength);
}

// Names the waiting entries' traces and writes them in the order they came, as if each had been
// written when it came.
void WritePending(State& s) {
    for (const PendingEntry& entry : s.pending)
        WriteEntry(s.log, entry.message, entry.stackTrace.text());
    s.pending.clear();
}

std::string NewGuid() {
    static std::random_device device;
    std::mt19937_64 random(device() ^ (static_cast<std::uint64_t>(device()) << 32));
    std::array<unsigned char, 16> bytes{};
    for (auto& byte : bytes)
        byte = static_cast<unsigned char>(random());
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4: random
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // the standard variant
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

const platform::backend::UserAccountInfo& Account() {
    static const platform::backend::UserAccountInfo none;
    const LoginManager* login = LoginManager::Instance();
    return login ? login->accountInfo : none;
}

void RemoveQuietly(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
}

} // namespace

void LogsReporter::Setup() {
    engine::Engine* current = engine::Engine::CurrentOrNull();
    if (!current || state->listening)
        return;
    state->listening = true;
    current->logger().messageReceived.Add(
        [](const engine::LogEntry& entry) { AddLog(entry.message, entry.stackTrace, entry.type); });
}

void LogsReporter::AddLog(const std::string& message, const std::string& stackTrace, engine::LogType type) {
    AddLog(message, engine::StackTrace(stackTrace), type);
}

void LogsReporter::AddLog(const std::string& message, const engine::StackTrace& stackTrace,
                          engine::LogType type) {
    State& s = *state;
    s.output = message;
    s.stack = stackTrace;
    if (!Kept(type))
        return;
    s.pending.push_back({message, stackTrace});
    if (s.pending.size() >= kMaxPending)
        WritePending(s);
}

const std::string& LogsReporter::log() {
    WritePending(*state);
    return state->log;
}

const std::string& LogsReporter::output() {
    return state->output;
}

const std::string& LogsReporter::stack() {
    return state->stack.text();
}

int LogsReporter::sendsPending() {
    return state->sendsPending;
}

std::string LogsReporter::ReportSubject() {
    return Account().PlayFabId + " Logs";
}

std::string LogsReporter::ReportBody() {
    engine::Engine& engine = engine::Engine::Current();
    const engine::Application& application = engine.application();
    const engine::SystemTime& time = engine.clock().system();
    const auto& account = Account();
    // The device id and games-service name are the account record's (empty when it has none); the
    // unique id is the one this client runs under, which its guest login sends.
    return "PlayerID: " + account.PlayFabId +
           "\nTimeStamp: " + engine::ToGeneralText(time.UtcNow(), engine::FindCulture(time.Culture())) +
           "\nUserName: " + account.Username + "\nVersion: " + application.version +
           "\nAndroidDevice: " + account.AndroidDeviceId + "\nEmail: " + account.Email +
           "\nGoogleName: " + account.GoogleName + "\nDevice Model: " + application.deviceModel +
           "\nDevice Unique Id: " + application.deviceUniqueIdentifier +
           "\nDevice Type: " + application.deviceType + "\nDevice Name: " + application.deviceName + "\n";
}

const std::filesystem::path& LogsReporter::cacheFolder() {
    State& s = *state;
    if (s.cacheFolder.empty()) {
        std::error_code error;
        std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
        s.cacheFolder = (error ? std::filesystem::path("/tmp") : temporary) / "orrindale-cache";
    }
    return s.cacheFolder;
}

void LogsReporter::SetCacheFolder(std::filesystem::path folder) {
    state->cacheFolder = std::move(folder);
}

std::string LogsReporter::GetTempFilePathWithExtension(const std::string& extension) {
    return (cacheFolder() / (NewGuid() + extension)).string();
}

void LogsReporter::Send() {
    const auto& settings = MailSettings::Current();
    if (!settings) {
        engine::Log::Warning("LogsReporter: no mail settings; the report is not sent");
        return;
    }
    platform::mail::MailClient* client = platform::mail::CurrentMail();
    if (!client) {
        engine::Log::Warning("LogsReporter: no mail client; the report is not sent");
        return;
    }
    const std::filesystem::path path = GetTempFilePathWithExtension(".txt");
    {
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        const std::string& kept = log();
        file.write(kept.data(), static_cast<std::streamsize>(kept.size()));
        file.close();
        if (error || !file) {
            RemoveQuietly(path);
            engine::Log::Exception("LogsReporter: the log could not be written to {}", path.string());
            return;
        }
    }
    platform::mail::MailMessage message{
        .from = settings->senderAddress,
        .to = {settings->supportAddress},
        .subject = ReportSubject(),
        .body = ReportBody(),
        .attachments = {{.path = path, .fileName = path.filename().string()}},
    };
    platform::mail::MailServer server{.host = settings->host,
                                      .port = settings->port,
                                      .username = settings->senderAddress,
                                      .password = settings->senderPassword,
                                      .caFile = settings->caFile};
    ++state->sendsPending;
    const std::uint64_t generation = engine::Engine::Current().generation();
    client->Send(
        std::move(server), std::move(message), [path, generation](const platform::mail::MailResult& result) {
            // A sent report's file has served; a failed one's stays in the cache folder, where the log
            // of the failure can be found again.
            if (result.ok())
                RemoveQuietly(path);
            engine::Engine* engine = engine::Engine::CurrentOrNull();
            if (!engine || engine->generation() != generation)
                return;
            --state->sendsPending;
            if (result.ok())
                engine::Log::Message("LogsReporter: the report was sent to support");
            else
                engine::Log::Exception("LogsReporter: the report could not be sent: {}", result.error);
        });
}

} // namespace game
