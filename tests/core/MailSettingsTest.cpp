/*
 * Checks how mail settings are put together from a JSON file in a data folder and from environment
 * variables, which win over the file. Each test writes its file into a fresh temporary folder, and
 * Read passes a map in place of the process environment, so the machine's own variables have no
 * effect. The TestWorld's log shows what was reported when settings are refused or questionable.
 */
#include "core/MailSettings.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

namespace {

using game::MailSettings;

class MailSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        dataDir = std::filesystem::temp_directory_path() / ("orrindale-mail-" + std::to_string(random()));
        std::filesystem::create_directories(dataDir);
    }
    void TearDown() override { std::filesystem::remove_all(dataDir); }

    void WriteFile(const std::string& text) {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the mode is set. Mode 0600 keeps the warning about other readers out of
        // tests that are not about it.
        std::ofstream(dataDir / MailSettings::kFileName) << text;
        ::chmod((dataDir / MailSettings::kFileName).c_str(), 0600);
    }
    // An unset variable is reported as an empty string. The lookup holds its own copy of the map.
    std::optional<MailSettings> Read(std::map<std::string, std::string> variables = {}) {
        return MailSettings::Read(dataDir, [variables](const char* name) {
            auto found = variables.find(name);
            return found == variables.end() ? std::string() : found->second;
        });
    }

    testing_support::TestWorld world;
    std::filesystem::path dataDir;
};

TEST_F(MailSettingsTest, FileGivesTheValuesAndTheEnvironmentOverridesThem) {
    WriteFile(R"({"sender":"r@o.test","password":"file-secret","support":"s@o.test","host":"smtp.o.test"})");
    auto fromFile = Read();
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->senderAddress, "r@o.test");
    EXPECT_EQ(fromFile->senderPassword, "file-secret");
    EXPECT_EQ(fromFile->supportAddress, "s@o.test");
    EXPECT_EQ(fromFile->host, "smtp.o.test");
    // Neither the port nor the certificate file is in the JSON, so these are the defaults: neither
    // may count as missing.
    EXPECT_EQ(fromFile->port, 587);
    EXPECT_EQ(fromFile->caFile, "");

    // Values are overridden one by one: the three variables given here replace theirs, while the
    // host still comes from the file.
    auto overridden = Read({{"ORRINDALE_MAIL_PASSWORD", "env-secret"},
                            {"ORRINDALE_MAIL_PORT", "2525"},
                            {"ORRINDALE_MAIL_CA_FILE", "/etc/ca.pem"}});
    ASSERT_TRUE(overridden);
    EXPECT_EQ(overridden->senderPassword, "env-secret");
    EXPECT_EQ(overridden->port, 2525);
    EXPECT_EQ(overridden->caFile, "/etc/ca.pem");
    EXPECT_EQ(overridden->host, "smtp.o.test");

    // With no file at all the environment alone is enough.
    std::filesystem::remove(dataDir / MailSettings::kFileName);
    EXPECT_TRUE(Read({{"ORRINDALE_MAIL_SENDER", "a@b.c"},
                      {"ORRINDALE_MAIL_PASSWORD", "p"},
                      {"ORRINDALE_MAIL_SUPPORT", "s@b.c"},
                      {"ORRINDALE_MAIL_HOST", "h"}}));
}

TEST_F(MailSettingsTest, MissingIncompleteOrBadSettingsGiveNoneAndNeverLogThePassword) {
    struct Case {
        const char* name;
        const char* file; // null: no file
        std::map<std::string, std::string> variables;
        const char* logged;
    };
    // A missing file counts as an empty one, so all four required names are listed. 70000 is above
    // the highest port, 65535. "25; rm" starts with a valid number, but the whole text has to be
    // one.
    const Case cases[] = {
        {"nothing", nullptr, {}, "missing sender, password, support, host"},
        {"no password", R"({"sender":"r@o.test","support":"s@o.test","host":"h"})", {}, "missing password"},
        {"not JSON", "{sender", {}, "is not a JSON object"},
        {"a number for a text", R"({"sender":5,"password":"hunter2"})", {}, "\"sender\""},
        {"port out of range",
         R"({"sender":"r@o","password":"hunter2","support":"s@o","host":"h","port":70000})",
         {},
         "not a port number"},
        {"port of the environment",
         R"({"sender":"r@o","password":"hunter2","support":"s@o","host":"h"})",
         {{"ORRINDALE_MAIL_PORT", "25; rm"}},
         "not a port number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two cases expect the same message, so an entry left from the one before could hide a
        // failure. The file is removed for the same reason: a case without a file must not read an
        // earlier one.
        world.log().Clear();
        std::filesystem::remove(dataDir / MailSettings::kFileName);
        if (c.file)
            WriteFile(c.file);
        EXPECT_FALSE(Read(c.variables));
        EXPECT_TRUE(world.log().Contains(c.logged));
        // Several inputs hold this password next to the faulty value, so a message that quoted the
        // whole file would be caught.
        for (const auto& entry : world.log().entries())
            EXPECT_EQ(entry.message.find("hunter2"), std::string::npos) << entry.message;
    }
}

TEST_F(MailSettingsTest, AFileOthersCanReadIsUsedWithAWarning) {
    // WriteFile sets 0600, so the wider mode has to be set after it. The warning does not stop the
    // settings from being returned.
    WriteFile(R"({"sender":"r@o.test","password":"p","support":"s@o.test","host":"h"})");
    ::chmod((dataDir / MailSettings::kFileName).c_str(), 0644);
    EXPECT_TRUE(Read());
    EXPECT_EQ(world.log().Of(engine::LogType::Warning, "readable by other users").size(), 1u);
}

} // namespace
