#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace game {

// Where the support report goes and as whom: values of the deployment, read at run time and never kept
// in the code or the assets. The sender's password is a secret and is never logged.
//
// Read from DATA_DIR/mail.json ({"sender", "password", "support", "host", "port", "caFile"}), each
// value overridden by its environment variable: ORRINDALE_MAIL_SENDER, ORRINDALE_MAIL_PASSWORD,
// ORRINDALE_MAIL_SUPPORT, ORRINDALE_MAIL_HOST, ORRINDALE_MAIL_PORT, ORRINDALE_MAIL_CA_FILE.
struct MailSettings {
    static constexpr int kDefaultPort = 587; // submission, with STARTTLS
    static constexpr const char* kFileName = "mail.json";

    std::string senderAddress;
    std::string senderPassword;
    std::string supportAddress;
    std::string host;
    int port = kDefaultPort;
    std::string caFile; // empty: the system's trust store

    // Looks up an environment variable; empty when unset.
    using Environment = std::function<std::string(const char* name)>;
    static std::string ProcessEnvironment(const char* name);

    // The settings of dataDir's file and the environment; none, with the reason logged (never a value),
    // when there are none, they are incomplete or the file cannot be read.
    static std::optional<MailSettings> Read(const std::filesystem::path& dataDir,
                                            const Environment& environment = ProcessEnvironment);

    // The settings of this run: none until the composition root (or a test) gives them.
    static std::optional<MailSettings>& Current();
    // Current() = Read(dataDir).
    static void Load(const std::filesystem::path& dataDir);
};

} // namespace game
