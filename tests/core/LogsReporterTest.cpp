/*
 * Exercises the kept log and its mailing at three levels: entries passed straight to AddLog,
 * engine log calls that arrive through Setup, and whole sends to an SMTP server on the loopback
 * address. LogsReporter is reached through static calls, so its state outlives any one object; a
 * TestWorld is made first in every test, and the exact texts expected rely on the kept log being
 * empty then. For the mail tests SetUp starts the server and points settings and client at it,
 * SignIn adds an account, and SendAndWait steps frames until no send is pending.
 */
#include "core/LogsReporter.h"
#include "backend/LoginManager.h"
#include "core/MailSettings.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "platform/mail/CurlMailClient.h"
#include "support/LocalSmtpServer.h"
#include "support/Stepping.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

using engine::LogType;
using game::LogsReporter;

// Each kept entry wraps the older text: message, line break, old log, line break, stack trace. So
// B around "A\n\nat A" gives "B\nA\n\nat A\nat B", and messages read newest first while traces
// read oldest first.
TEST(LogsReporterTest, KeepsErrorsAssertionsAndExceptionsNewestFirstEachWithItsStackTrace) {
    testing_support::TestWorld world;
    LogsReporter::AddLog("A", "at A", LogType::Error);
    // Warnings and plain logs replace output() and stack() but must leave log() alone.
    LogsReporter::AddLog("warned", "at W", LogType::Warning);
    LogsReporter::AddLog("said", "at S", LogType::Log);
    EXPECT_EQ(LogsReporter::output(), "said"); // every entry is the last one received
    EXPECT_EQ(LogsReporter::stack(), "at S");
    // The newest message first; its stack trace after the older messages.
    EXPECT_EQ(LogsReporter::log(), "A\n\nat A");
    LogsReporter::AddLog("B", "at B", LogType::Assert);
    EXPECT_EQ(LogsReporter::log(), "B\nA\n\nat A\nat B");
    // An empty trace still adds its line break, hence the "\n" at the end of the expected text.
    LogsReporter::AddLog("C", "", LogType::Exception);
    EXPECT_EQ(LogsReporter::log(), "C\nB\nA\n\nat A\nat B\n");
}

TEST(LogsReporterTest, LongLogIsCutToItsNewestPart) {
    {
        testing_support::TestWorld world;
        // 4898 characters plus the two breaks make 4900, which is still within the limit and stays
        // whole.
        LogsReporter::AddLog(std::string(4898, 'o'), "", LogType::Error); // and two line breaks
        EXPECT_EQ(LogsReporter::log().size(), 4900u);
        const std::string newest = "N" + std::string(299, 'n');
        // 300 + 1 + 4900 + 1 = 5202 characters pass the limit. The cut goes down to kTrimmedLength
        // rather than just below the maximum, and it takes from the end, so the newest message
        // survives whole.
        LogsReporter::AddLog(newest, "", LogType::Error);
        ASSERT_EQ(LogsReporter::log().size(), LogsReporter::kTrimmedLength);
        EXPECT_EQ(LogsReporter::log().substr(0, 301), newest + "\n");
    }
    // A cut never splits a character.
    testing_support::TestWorld world;
    std::string accents;
    for (int i = 0; i < 2600; ++i)
        accents += "\xC3\xA9";                               // é, two bytes
    // The x shifts each two-byte character to an odd offset, so one starts at 3999 and a cut to
    // 4000 bytes would keep only its first half. The cut steps back to 3999 instead.
    LogsReporter::AddLog("x" + accents, "", LogType::Error); // 5203 bytes, a character at 3999-4000
    EXPECT_EQ(LogsReporter::log().size(), 3999u);
}

TEST(LogsReporterTest, SetupListensToTheEngineLogOnce) {
    testing_support::TestWorld world;
    LogsReporter::Setup();
    LogsReporter::Setup();
    engine::Log::Error("Stage data missing");
    engine::Log::Warning("slow frame");
    EXPECT_EQ(LogsReporter::log().find("Stage data missing"), 0u);
    // Searching from position 1 skips the first hit. A second listener would have put the same
    // message in the log again.
    EXPECT_EQ(LogsReporter::log().find("Stage data missing", 1), std::string::npos);
    EXPECT_EQ(LogsReporter::output(), "slow frame");
}

// The log can be brought up to date after each entry or once after many, and the cuts made on the
// way must not show in the result. One run reads after every entry, the other only at the end, and
// both must give equal text.
TEST(LogsReporterTest, ReadingTheLogEarlyOrLateGivesTheSameText) {
    // More entries than wait unnamed, long enough to be cut several times on the way.
    const auto add = [](int i) {
        // Every third entry, starting with 0, is a warning and is not kept. Of 0 to 99 the last
        // one is 99, a multiple of 3, so the newest kept entry is 98.
        LogsReporter::AddLog("entry " + std::to_string(i) + std::string(150, 'x'),
                             engine::StackTrace("at frame " + std::to_string(i) + "\n"),
                             i % 3 ? LogType::Error : LogType::Warning);
    };
    // Declared outside the block because the text has to outlive the first world, which must be
    // gone before the second run starts.
    std::string readEachTime;
    {
        testing_support::TestWorld world;
        for (int i = 0; i < 100; ++i) {
            add(i);
            readEachTime = LogsReporter::log();
        }
    }
    testing_support::TestWorld world;
    for (int i = 0; i < 100; ++i)
        add(i);
    EXPECT_EQ(LogsReporter::log(), readEachTime);
    EXPECT_EQ(LogsReporter::log().rfind("entry 98", 0), 0u);
    EXPECT_LE(LogsReporter::log().size(), LogsReporter::kMaxLength);
}

} // namespace

// Outside the unnamed namespace: a function must have an exported symbol to appear by name.
namespace logs_reporter_trace {

// Inlining would merge this function's frame into its caller's, and the trace would then name the
// test where LoadTheStage is expected.
[[gnu::noinline]] void LoadTheStage() {
    engine::Log::Error("Stage data missing");
}

TEST(LogsReporterTraceTest, TheKeptLogNamesTheFunctionsOnTheStackOfEachEntry) {
    testing_support::TestWorld world;
    LogsReporter::Setup();
    LoadTheStage();
    const std::string& kept = LogsReporter::log();
    // The message, the (empty) earlier log, then the entry's stack trace.
    const std::string head = "Stage data missing\n\n";
    // An assertion, not an expectation: substr below throws if the kept text is shorter than the
    // head.
    ASSERT_EQ(kept.rfind(head, 0), 0u) << kept;
    const std::string trace = kept.substr(head.size());
    // The first frame must already be the function that logged. The logging functions' own frames
    // are left out, as the check for "engine::Log::" confirms for the whole text.
    const std::string firstFrame = trace.substr(0, trace.find('\n'));
    EXPECT_NE(firstFrame.find("logs_reporter_trace::LoadTheStage()"), std::string::npos) << kept;
    EXPECT_NE(kept.find("TheKeptLogNamesTheFunctionsOnTheStackOfEachEntry"), std::string::npos) << kept;
    EXPECT_EQ(kept.find("engine::Log::"), std::string::npos) << kept;
    // With a single entry, everything after the head is that entry's trace, so it must equal what
    // stack() reports.
    EXPECT_EQ(LogsReporter::stack(), trace);
}

} // namespace logs_reporter_trace

namespace {

// The report over a real SMTP session with STARTTLS, against a loopback server that trusts nothing but
// its own throwaway certificate.
class LogsReporterMailTest : public testing::Test {
protected:
    // The server has to be started before its port and certificate file are read into the
    // settings. The random folder name keeps test runs from finding each other's report files.
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        std::random_device random;
        cache = std::filesystem::temp_directory_path() / ("orrindale-reports-" + std::to_string(random()));
        LogsReporter::SetCacheFolder(cache);
        platform::mail::SetCurrentMail(&mail);
        game::MailSettings::Current() = game::MailSettings{.senderAddress = "reports@orrindale.test",
                                                           .senderPassword = "correct horse battery",
                                                           .supportAddress = "support@orrindale.test",
                                                           .host = "127.0.0.1",
                                                           .port = server.port(),
                                                           .caFile = server.caFile().string()};
        world.engine().application().version = "1.4.2";
        world.engine().application().deviceModel = "Pixel 7";
        world.engine().application().deviceUniqueIdentifier = "a1b2c3d4";
        world.engine().application().deviceName = "Ann's phone";
    }
    void TearDown() override {
        // With an error code, remove_all reports failure without throwing, and a folder that was
        // never created is no problem.
        std::error_code error;
        std::filesystem::remove_all(cache, error);
    }

    // Builds the account through a scene. The builder runs when the scene is loaded, so it holds
    // its own copies of the strings. LoginManager::Instance() may be used once this returns.
    void SignIn(std::string playerId, std::string userName, std::string email) {
        world.engine().scenes().Register("Player", [=](engine::Scene& scene) {
            auto& login = game::LoginManager::Build(scene, scene.CreateObject("LoginCanvas"));
            login.accountInfo.PlayFabId = playerId;
            login.accountInfo.Username = userName;
            login.accountInfo.Email = email;
        });
        world.engine().scenes().LoadSceneAdditive("Player");
        world.engine().RunFrames(1);
    }

    // Sends and steps frames until the server has answered.
    void SendAndWait() {
        // A send that is turned down at once leaves nothing pending, so the wait ends without an
        // answer from the server. If the wait fails, the assertion leaves only this helper and the
        // calling test goes on.
        LogsReporter::Send();
        ASSERT_TRUE(testing_support::AwaitPeer(world.engine(), [] {
            return LogsReporter::sendsPending() == 0;
        })) << "the mail server never answered";
    }

    std::vector<std::filesystem::path> CacheFiles() const {
        std::vector<std::filesystem::path> files;
        // A folder that does not exist gives an end iterator instead of an exception, so the
        // result is an empty list.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(cache, error))
            files.push_back(entry.path());
        return files;
    }
    bool CacheIsEmpty() const {
        std::error_code error;
        return !std::filesystem::exists(cache, error) || std::filesystem::is_empty(cache, error);
    }

    // Members are destroyed in reverse order. The client is built on this world's engine, so the
    // world must be declared before it and outlive it.
    testing_support::TestWorld world;
    testing_support::LocalSmtpServer server;
    platform::mail::CurlMailClient mail{world.engine()}; // after the server: its threads end first
    std::filesystem::path cache;
};

TEST_F(LogsReporterMailTest, ReportArrivesWithTheAccountAndDeviceDetailsAndTheLogAttached) {
    SignIn("5E11A9", "ann", "ann@example.org");
    LogsReporter::Setup();
    engine::Log::Error("Stage data missing");
    engine::Log::Exception("Bad reply");
    // A copy, since log() returns a reference and the text from before the send is compared with
    // the attachment and with the log afterwards.
    const std::string kept = LogsReporter::log();

    SendAndWait();

    const auto mails = server.mails();
    ASSERT_EQ(mails.size(), 1u) << testing::PrintToString(world.log().entries().size());
    const auto& received = mails[0];
    EXPECT_TRUE(received.overTls);
    EXPECT_EQ(received.authenticatedAs, "reports@orrindale.test");
    EXPECT_EQ(received.from, "reports@orrindale.test");
    EXPECT_THAT(received.to, testing::ElementsAre("support@orrindale.test"));
    using Server = testing_support::LocalSmtpServer;
    EXPECT_EQ(Server::HeaderOf(received.data, "Subject"), "5E11A9 Logs");
    // Two parts are expected: the body first, then the log as a text file. The body's line breaks
    // arrive as CRLF, although ReportBody() itself uses a plain "\n".
    const auto parts = Server::PartsOf(received.data);
    ASSERT_EQ(parts.size(), 2u);
    // An account without a device or a games account: their lines stay, empty.
    EXPECT_EQ(parts[0].content,
              "PlayerID: 5E11A9\r\nTimeStamp: 1/15/2026 12:00:00 PM\r\nUserName: ann\r\n"
              "Version: 1.4.2\r\nAndroidDevice: \r\nEmail: ann@example.org\r\nGoogleName: \r\n"
              "Device Model: Pixel 7\r\nDevice Unique Id: a1b2c3d4\r\nDevice Type: Handheld\r\n"
              "Device Name: Ann's phone\r\n");
    EXPECT_THAT(Server::HeaderOf(parts[1].headers, "Content-Disposition"), testing::HasSubstr(".txt\""));
    EXPECT_EQ(parts[1].content, kept);

    EXPECT_TRUE(world.log().Contains("the report was sent"));
    EXPECT_EQ(LogsReporter::log(), kept); // sending leaves the kept log as it was
    EXPECT_TRUE(CacheIsEmpty());
    // Searches for only part of the password, so a shortened copy in a message would be found too.
    for (const auto& entry : world.log().entries())
        EXPECT_THAT(entry.message, testing::Not(testing::HasSubstr("correct horse"))) << entry.message;
}

TEST_F(LogsReporterMailTest, TheBodyNamesTheAccountsDeviceAndGamesAccount) {
    SignIn("5E11A9", "", "");
    // Changed after sign-in on purpose: the body is put together from the account as it stands
    // when ReportBody() is called.
    game::LoginManager::Instance()->accountInfo.AndroidDeviceId = "phone-77";
    game::LoginManager::Instance()->accountInfo.GoogleName = "Ann G";
    EXPECT_THAT(LogsReporter::ReportBody(),
                testing::HasSubstr("\nAndroidDevice: phone-77\nEmail: \nGoogleName: Ann G\n"));
    // The unique id is the one the client runs under, not the account's.
    EXPECT_THAT(LogsReporter::ReportBody(), testing::HasSubstr("\nDevice Unique Id: a1b2c3d4\n"));
}

TEST_F(LogsReporterMailTest, AServerThatCannotBeVerifiedFailsAndSaysSo) {
    // Trusting another certificate than the server's: the handshake must fail, the password stays home.
    game::MailSettings::Current()->caFile = server.otherCaFile().string();
    // Without this the failure would reach the world's log but not LogsReporter::log(), which is
    // checked below.
    LogsReporter::Setup();
    SendAndWait();

    EXPECT_TRUE(server.mails().empty());
    const auto failures = world.log().Of(engine::LogType::Exception, "the report could not be sent");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_THAT(failures[0].message, testing::HasSubstr("certificate"));
    EXPECT_THAT(LogsReporter::log(), testing::HasSubstr("the report could not be sent"));
    // The report's file stays in the cache folder after a failed send.
    const auto files = CacheFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".txt");
    for (const auto& entry : world.log().entries())
        EXPECT_THAT(entry.message, testing::Not(testing::HasSubstr("correct horse"))) << entry.message;
}

TEST_F(LogsReporterMailTest, WrongPasswordIsRefusedByTheServerAndLogged) {
    // Only the password differs from the working setup, so the certificate is accepted and the
    // login is what fails. The logged text is the same as for a failed handshake.
    game::MailSettings::Current()->senderPassword = "not the password";
    SendAndWait();
    EXPECT_TRUE(server.mails().empty());
    EXPECT_EQ(world.log().Of(engine::LogType::Exception, "the report could not be sent").size(), 1u);
    for (const auto& entry : world.log().entries())
        EXPECT_THAT(entry.message, testing::Not(testing::HasSubstr("not the password"))) << entry.message;
}

TEST_F(LogsReporterMailTest, WithoutSettingsOrMailClientNothingIsSent) {
    // Each half takes away one requirement and keeps the other: first a client without settings,
    // then settings without a client.
    game::MailSettings::Current().reset();
    LogsReporter::Send();
    EXPECT_EQ(LogsReporter::sendsPending(), 0);
    EXPECT_TRUE(world.log().Contains("no mail settings"));

    game::MailSettings::Current() = game::MailSettings{
        .senderAddress = "a@b.c", .senderPassword = "x", .supportAddress = "s@b.c", .host = "127.0.0.1"};
    platform::mail::SetCurrentMail(nullptr);
    LogsReporter::Send();
    EXPECT_TRUE(world.log().Contains("no mail client"));

    // Gives a mail sent by mistake time to reach the server before its absence is checked. Neither
    // refusal may leave a report file either.
    world.engine().RunFor(0.5);
    EXPECT_TRUE(server.mails().empty());
    EXPECT_TRUE(CacheIsEmpty());
}

TEST_F(LogsReporterMailTest, ASubjectThatWouldInjectHeadersIsRefusedBeforeAnythingIsSent) {
    // The player id begins the subject, so its line break would end that header and turn the rest
    // into a Bcc header.
    SignIn("P1\r\nBcc: everyone@example.org", "", "");
    SendAndWait();
    EXPECT_TRUE(server.mails().empty());
    EXPECT_TRUE(world.log().Contains("the subject holds a line break"));
    EXPECT_EQ(CacheFiles().size(), 1u); // a failed send: the file stays
}

TEST(LogsReporterFileTest, TempPathsAreNewGuidsInTheCacheFolder) {
    testing_support::TestWorld world;
    // Only the returned paths are examined; nothing here needs the folder to exist.
    LogsReporter::SetCacheFolder("/tmp/cache-here");
    const std::filesystem::path first = LogsReporter::GetTempFilePathWithExtension(".txt");
    const std::filesystem::path second = LogsReporter::GetTempFilePathWithExtension(".txt");
    EXPECT_EQ(first.parent_path(), "/tmp/cache-here");
    EXPECT_NE(first, second);
    // The whole name must match. The fixed 4 and the [89ab] digit mark a random GUID, and the
    // extension is passed with its dot.
    EXPECT_THAT(
        first.filename().string(),
        testing::MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.txt"));
}

} // namespace
