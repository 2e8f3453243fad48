/*
 * Builds the mail settings in two layers: the texts and port of a JSON file in the data folder,
 * then non-empty environment values over them. Read returns a result only when every text but
 * caFile is filled, and a file that exists but cannot be used ends it before the environment is
 * looked at. Load puts the outcome, even an empty one, into the slot that Current hands out.
 */
#include "core/MailSettings.h"

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Statics.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace game {

namespace {

engine::Static<std::optional<MailSettings>> current;

// One text setting: its JSON key, its environment variable and the member both fill. The port is
// handled apart, as it must be parsed to a number.
struct Field {
    const char* key;
    const char* variable;
    std::string MailSettings::*member;
};

constexpr Field kFields[] = {
    {"sender", "ORRINDALE_MAIL_SENDER", &MailSettings::senderAddress},
    {"password", "ORRINDALE_MAIL_PASSWORD", &MailSettings::senderPassword},
    {"support", "ORRINDALE_MAIL_SUPPORT", &MailSettings::supportAddress},
    {"host", "ORRINDALE_MAIL_HOST", &MailSettings::host},
    {"caFile", "ORRINDALE_MAIL_CA_FILE", &MailSettings::caFile},
};
constexpr const char* kPortVariable = "ORRINDALE_MAIL_PORT";

std::optional<int> PortOf(const std::string& text) {
    // At most five digits and nothing else, so std::stoi can neither throw nor overflow. "70000"
    // passes here and fails the range below; "00587" gives 587.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int port = std::stoi(text);
    return port >= 1 && port <= 65535 ? std::optional<int>(port) : std::nullopt;
}

// Reads the file's values into settings; false, logged, when it exists and cannot be used.
bool ReadFile(const std::filesystem::path& path, MailSettings& settings) {
    std::error_code error;
    // A missing file is no failure, since the environment alone may supply the values.
    if (!std::filesystem::exists(path, error))
        return true;
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    if (!file) {
        engine::Log::Failure("Mail settings: {} could not be read", path.string());
        return false;
    }
    auto json = engine::ParseJson(text.str());
    if (!json || !json->is_object()) {
        engine::Log::Failure("Mail settings: {} is not a JSON object", path.string());
        return false;
    }
    for (const Field& field : kFields) {
        auto found = json->find(field.key);
        if (found == json->end())
            continue;
        if (!found->is_string()) {
            engine::Log::Failure("Mail settings: \"{}\" in {} is not a text", field.key, path.string());
            return false;
        }
        // Values read before a later bad one are already written here; Read then drops the whole
        // object, so no half-read file gets out.
        settings.*field.member = found->get<std::string>();
    }
    if (auto found = json->find("port"); found != json->end()) {
        // An integer goes through its decimal text so that both forms meet one check: 587 and
        // "587" give 587, while -1 fails on its sign.
        const auto port = found->is_number_integer() ? PortOf(std::to_string(found->get<long long>()))
                          : found->is_string()       ? PortOf(found->get<std::string>())
                                                     : std::nullopt;
        if (!port) {
            engine::Log::Failure("Mail settings: \"port\" in {} is not a port number", path.string());
            return false;
        }
        settings.port = *port;
    }
    // A password others on the machine can read is worth a word, not a refusal.
    struct stat info {};
    // One group or other permission bit is enough: mode 0640 warns, 0600 does not.
    if (::stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        engine::Log::Warning("Mail settings: {} is readable by other users; keep it to its owner",
                             path.string());
    return true;
}

} // namespace

std::string MailSettings::ProcessEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::optional<MailSettings> MailSettings::Read(const std::filesystem::path& dataDir,
                                               const Environment& environment) {
    MailSettings settings;
    if (!dataDir.empty() && !ReadFile(dataDir / kFileName, settings))
        return std::nullopt;
    // An empty value counts as unset, so it cannot blank out what the file gave.
    for (const Field& field : kFields)
        if (std::string value = environment ? environment(field.variable) : std::string(); !value.empty())
            settings.*field.member = std::move(value);
    if (std::string value = environment ? environment(kPortVariable) : std::string(); !value.empty()) {
        const auto port = PortOf(value);
        if (!port) {
            engine::Log::Failure("Mail settings: {} is not a port number", kPortVariable);
            return std::nullopt;
        }
        settings.port = *port;
    }
    std::string missing;
    // Collects the keys alone, such as "sender, host". An empty caFile is allowed, and port
    // already has its default.
    for (const Field& field : kFields)
        if (field.member != &MailSettings::caFile && (settings.*field.member).empty())
            missing += (missing.empty() ? "" : ", ") + std::string(field.key);
    if (!missing.empty()) {
        engine::Log::Warning("Mail settings: none complete (missing {}); the support report is not mailed",
                             missing);
        return std::nullopt;
    }
    return settings;
}

std::optional<MailSettings>& MailSettings::Current() {
    return *current;
}

void MailSettings::Load(const std::filesystem::path& dataDir) {
    *current = Read(dataDir);
}

} // namespace game
