#include "core/LogsReporter.h"
#include "engine/Engine.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::LogType;
using game::LogsReporter;

TEST(LogsReporterTest, KeepsErrorsAssertionsAndExceptionsNewestFirstEachWithItsStackTrace) {
    testing_support::TestWorld world;
    LogsReporter::AddLog("A", "at A", LogType::Error);
    LogsReporter::AddLog("warned", "at W", LogType::Warning);
    LogsReporter::AddLog("said", "at S", LogType::Log);
    EXPECT_EQ(LogsReporter::output(), "said"); // every entry is the last one received
    EXPECT_EQ(LogsReporter::stack(), "at S");
    LogsReporter::AddLog("B", "at B", LogType::Assert);
    LogsReporter::AddLog("C", "", LogType::Exception);
    EXPECT_EQ(LogsReporter::log(), "C\n\nB\nat B\nA\nat A");
}

TEST(LogsReporterTest, LongLogIsCutToItsNewestPart) {
    {
        testing_support::TestWorld world;
        LogsReporter::AddLog(std::string(4899, 'o'), "", LogType::Error); // 4900 characters
        EXPECT_EQ(LogsReporter::log().size(), 4900u);
        const std::string newest = "N" + std::string(299, 'n');
        LogsReporter::AddLog(newest, "", LogType::Error);
        ASSERT_EQ(LogsReporter::log().size(), LogsReporter::kTrimmedLength);
        EXPECT_EQ(LogsReporter::log().substr(0, 301), newest + "\n");
    }
    // A cut never splits a character.
    testing_support::TestWorld world;
    std::string accents;
    for (int i = 0; i < 2600; ++i)
        accents += "\xC3\xA9";                               // é, two bytes
    LogsReporter::AddLog("x" + accents, "", LogType::Error); // 5201 bytes, a character at 3999-4000
    EXPECT_EQ(LogsReporter::log().size(), 3999u);
}

TEST(LogsReporterTest, SetupListensToTheEngineLogOnce) {
    testing_support::TestWorld world;
    LogsReporter::Setup();
    LogsReporter::Setup();
    engine::Log::Error("Stage data missing");
    engine::Log::Warning("slow frame");
    EXPECT_EQ(LogsReporter::log().find("Stage data missing"), 0u);
    EXPECT_EQ(LogsReporter::log().find("Stage data missing", 1), std::string::npos);
    EXPECT_EQ(LogsReporter::output(), "slow frame");
}

} // namespace
