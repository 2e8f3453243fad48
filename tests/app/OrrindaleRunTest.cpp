// Runs the orrindale executable as a player would, on a fresh data folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

// What one run of the program leaves to check: how it ended, and everything it wrote to standard
// output and standard error, in one string.
struct RunResult {
    // Stays -1 when the program could not be started or did not exit by itself, so a check for 0
    // or 1 can't pass by accident.
    int exitCode = -1;
    std::string output;
};

// Gives each test a scratch folder and a way to play a script through the real executable. State
// passes from one Run to the next only through files: two calls with the same data folder act as a
// restart, and another data folder acts as a fresh installation.
struct OrrindaleRunTest : ::testing::Test {
    // Google Test builds a new fixture for each test while that test is current, so its name can
    // be read here. The process id keeps parallel runs of the same test apart.
    fs::path folder =
        fs::path(::testing::TempDir()) /
        ("orrindale-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
         std::to_string(::getpid()));

    // Clears what an interrupted run may have left under the same name. The data folder is not
    // made here, so each first run starts without one.
    void SetUp() override {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Plays the script to its end and returns the exit code with the output. An empty dataDir
    // means the test's usual data folder. The text in extra goes into the shell command as it
    // stands, so it can carry several options.
    RunResult Run(const std::string& script, const std::string& extra = "", fs::path dataDir = {}) {
        if (dataDir.empty())
            dataDir = folder / "data";
        const fs::path scriptFile = folder / "script.txt";
        // The temporary stream closes at the end of this statement, so the script is fully on disk
        // before the program starts. Each run overwrites the script of the run before.
        std::ofstream(scriptFile) << script;
        const std::string command = std::string(ORRINDALE_BINARY) + " --fast --data-dir " + dataDir.string() +
                                    " --script " + scriptFile.string() + " " + extra + " 2>&1";
        RunResult result;
        std::FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return result;
        std::array<char, 4096> buffer{};
        // Reads until end of file, which comes when the program closes its output. Closing the
        // pipe earlier could cut the program off in the middle of a write.
        while (std::size_t count = std::fread(buffer.data(), 1, buffer.size(), pipe))
            result.output.append(buffer.data(), count);
        const int status = pclose(pipe);
        // The status from pclose is a wait status, not the exit code: an exit with 1 must be
        // unpacked to give 1, and an end by a signal becomes -1.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }
};

TEST_F(OrrindaleRunTest, ConsentIsAskedOnceAndStoredInTheDataFolder) {
    RunResult first = Run("tap Accept\nquit\n");
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_THAT(first.output, HasSubstr("Your privacy"));
    EXPECT_THAT(first.output, HasSubstr("Orrindale"));
    EXPECT_TRUE(fs::exists(folder / "data" / "prefs.sqlite3"));

    // Runs on the same data folder without tapping Accept, so the consent must come from what the
    // first run stored.
    RunResult second = Run("quit\n");
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_THAT(second.output, HasSubstr("Orrindale"));
    EXPECT_THAT(second.output, Not(HasSubstr("Your privacy")));
}

TEST_F(OrrindaleRunTest, BadCommandsPrintAnErrorAndTheRunGoesOn) {
    RunResult run = Run("fly away\ntap Nowhere\ntap Accept\nquit\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("error: unknown command 'fly'"));
    EXPECT_THAT(run.output, HasSubstr("error: there is no button or field 'Nowhere'"));
    // The echo of the third command shows that the script was read on past both errors.
    EXPECT_THAT(run.output, HasSubstr("> tap Accept"));
}

TEST_F(OrrindaleRunTest, TraceHoldsTheScenesLoaded) {
    const fs::path trace = folder / "trace.jsonl";
    RunResult run = Run("wait 1\nquit\n", "--trace " + trace.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::ifstream in(trace);
    std::stringstream lines;
    lines << in.rdbuf();
    // Matched as raw text, so the order of the keys and the lack of spaces in the trace count too.
    // A missing trace file leaves the string empty and fails here.
    EXPECT_THAT(lines.str(), HasSubstr("\"kind\":\"scene\",\"name\":\"Login\""));
}

TEST_F(OrrindaleRunTest, TheGuestAccountIsFoundAgainOnTheNextStart) {
    RunResult first = Run("tap Accept\ntap Play as guest\nwait 1\nquit\n");
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_THAT(first.output, HasSubstr("Hello Knight, you are new here..."));
    RunResult second = Run("tap Play as guest\nwait 1\nquit\n");
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_THAT(second.output, HasSubstr("Welcome back Knight..."));
}

// A device identifier that no longer reads stops the start: a new one would be a new guest account.
TEST_F(OrrindaleRunTest, AnEmptyDeviceIdentifierStopsTheStartInsteadOfMakingANewGuest) {
    RunResult first = Run("tap Accept\ntap Play as guest\nwait 1\nquit\n");
    // The rest means something only if the first run made the guest, so a failure stops the test
    // here.
    ASSERT_EQ(first.exitCode, 0) << first.output;
    std::ofstream(folder / "data" / "device-id", std::ios::trunc).close();
    RunResult second = Run("tap Play as guest\nwait 1\nquit\n");
    EXPECT_EQ(second.exitCode, 1) << second.output;
    EXPECT_THAT(second.output, HasSubstr("device-id is empty"));
    EXPECT_THAT(second.output, Not(HasSubstr("Hello Knight, you are new here...")));
    // Still zero bytes: the refused start must not have written a new identifier into the file.
    EXPECT_EQ(fs::file_size(folder / "data" / "device-id"), 0u);
}

TEST_F(OrrindaleRunTest, ASecondDeviceTakesTheAccountOverThroughASharedSandbox) {
    // Both runs get this sandbox folder but differ in data folder and device id, so the account
    // registered by the first can be found by the second only through the sandbox.
    const std::string sandbox = "--sandbox-dir " + (folder / "shared-sandbox").string();
    RunResult first = Run("tap Accept\ntap Register\ntype \"New user name\" knight9\ntype \"New password\" "
                          "secret12\ntype E-mail knight9@example.com\ntap Create account\nwait 1\nquit\n",
                          sandbox + " --device-id first-phone");
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_THAT(first.output, HasSubstr("Hello Knight, you are new here..."));
    EXPECT_THAT(first.output, Not(HasSubstr("secret12"))); // the password field is masked

    // A new data folder has no stored consent, which is why the second script taps Accept again.
    const fs::path secondData = folder / "second";
    RunResult second =
        Run("tap Accept\ntap Log in with account\ntype \"User name or e-mail\" knight9\ntype Password "
            "secret12\ntap Log in\nwait 1\nquit\n",
            sandbox + " --device-id second-phone", secondData);
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_THAT(second.output, HasSubstr("You were logged on another device"));
    EXPECT_THAT(second.output, HasSubstr("Welcome back Knight..."));
}

// The sandbox's demo account has played the tutorials: its login ends in the town, through the start-up's
// calls in their order.
TEST_F(OrrindaleRunTest, AReturningPlayerReachesTheTown) {
    const fs::path trace = folder / "trace.jsonl";
    RunResult run =
        Run("tap Accept\ntap Log in with account\ntype \"User name or e-mail\" demo\ntype Password "
            "orrindale\ntap Log in\nwait 10\nscreen\nquit\n",
            "--trace " + trace.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("== Town =="));
    EXPECT_THAT(run.output, HasSubstr("Demo Knight"));
    std::ifstream lines(trace);
    std::vector<std::string> calls;
    for (std::string line; std::getline(lines, line);)
        if (line.find(R"("kind":"backend.call")") != std::string::npos) {
            // The searched text is 8 characters long, so the name starts at at + 8 and runs to the
            // next quote. With at = 23 and LoginWithPlayFab, the quote is at 47 and the length is
            // 47 - 23 - 8 = 16.
            const auto at = line.find(R"("name":")");
            if (at != std::string::npos)
                calls.push_back(line.substr(at + 8, line.find('"', at + 8) - at - 8));
        }
    auto at = calls.begin();
    for (const char* call : {"LoginWithPlayFab", "GrantAccess", "GetAllWalletNFTs", "GetTitleData",
                             "GetUserData", "GetPlayerStatistics", "ConvertParty", "GetUserReadOnlyData"}) {
        // Each search starts where the last one matched, so the calls must come in this order,
        // though others may lie between them. Once one is missing, at stays at the end and the
        // later names fail too: the first failure reported is the one to look at.
        at = std::find(at, calls.end(), call);
        EXPECT_NE(at, calls.end()) << call << " in its place";
    }
}

TEST_F(OrrindaleRunTest, HelpListsTheOptions) {
    // Started directly because Run always adds a script and a data folder. Standard error is not
    // joined in, so the options must be listed on standard output.
    std::FILE* pipe = popen((std::string(ORRINDALE_BINARY) + " --help").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 4096> buffer{};
    while (std::size_t count = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), count);
    EXPECT_EQ(pclose(pipe), 0);
    for (const char* option : {"--data-dir", "--script", "--fast", "--trace", "--device-id"})
        EXPECT_THAT(output, HasSubstr(option));
}

// The seeded player pays real money twice, with the journal: the knight deal from the town's hot deals
// (its receipt, the grant, the three analytics events, the reward lines, the card gone) and the mythic
// skin from the skin shop (its stock lowered), which the skins panel then lists as owned. With the
// sandbox set to decline every purchase, the deal fails with the store's reason and nothing is granted.
TEST_F(OrrindaleRunTest, TheDemoPlayerBuysAHotDealAndAMythicSkinWithRealMoney) {
    // Ends with a line break so that further commands can be appended; both runs below start with
    // it.
    const std::string logIn =
        "tap Accept\ntap Log in with account\ntype 5 demo\ntype 6 orrindale\ntap Log in\nwait 3\n";
    const fs::path trace = folder / "trace.jsonl";
    RunResult run =
        Run(logIn + "tap Hot Deals\nwait 2\ntap Buy\nwait 8\ntap Next\nwait 1\ntap Next\nwait 1\n"
                    "tap Skin Shop\nwait 2\ntap Mythic Tamberlow\nwait 1\ntap Buy\nwait 4\ntap Next\n"
                    "wait 1\ntap Close\nwait 1\ntap Skins\nwait 2\nquit\n",
            "--trace " + trace.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* shown :
         {"] Hot Deals", "Count: 1", "Knight Deal", "PackagePrice: 5$", "PackageValue: 200%", "Remain ",
          "Common Sword", "x100", "Price: 10$", "Mythic Tamberlow", "ItemIcon: skin.tamberlow.mythic"})
        EXPECT_THAT(run.output, HasSubstr(shown)) << shown;
    std::vector<nlohmann::ordered_json> lines;
    std::ifstream in(trace);
    // Parsing without exceptions turns a malformed line into a discarded value, which still takes
    // its place, so an index here matches the line's position in the trace.
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::ordered_json::parse(line, nullptr, false));
    // Returns the index of the first matching line, or the number of lines if none matches.
    const auto find = [&](const std::function<bool(const nlohmann::ordered_json&)>& test) {
        return std::find_if(lines.begin(), lines.end(), test) - lines.begin();
    };
    // The object check comes first because value() throws on anything else, such as a discarded
    // line. A missing key reads as an empty string and simply doesn't match.
    const auto is = [](const nlohmann::ordered_json& line, const char* kind, const char* key,
                       const char* value) {
        return line.is_object() && line.value("kind", "") == kind && line.value(key, "") == value;
    };
    const auto receipt =
        find([&](const auto& line) { return is(line, "receipt", "productId", "knight.deal"); });
    // The kind and name are tested first, so the argument is read as a string only on this call's
    // lines; value() would throw where it holds another type. The argument is compared exactly,
    // key order included.
    const auto grant = find([&](const auto& line) {
        return is(line, "backend.call", "name", "GrantExtraJsonItems") &&
               line.value("argument", "") == R"({"itemId":"knight.deal","catalog":"Hot Deals","amount":0})";
    });
    const auto granted = find([&](const auto& line) {
        return is(line, "backend.reply", "name", "GrantExtraJsonItems") &&
               line.value("result", "").find(R"("error":false)") != std::string::npos;
    });
    const auto report =
        find([&](const auto& line) { return is(line, "analytics", "name", "in_app-purchase"); });
    const auto business = find([&](const auto& line) { return is(line, "analytics", "type", "business"); });
    const auto stock =
        find([&](const auto& line) { return is(line, "docdb.merge", "id", "skin.tamberlow.mythic"); });
    const auto size = static_cast<long>(lines.size());
    // The chain proves both order and presence. With 40 lines and no grant, grant is 40 and can't
    // be less than granted. The last link, business below size, rules out that the final event is
    // missing.
    EXPECT_LT(receipt, grant);
    EXPECT_LT(grant, granted);
    EXPECT_LT(granted, report);
    EXPECT_LT(report, business);
    EXPECT_LT(business, size);
    // Only the presence of the stock change is checked, not its place among the deal's events.
    EXPECT_LT(stock, size);

    // Every purchase declined: the player is told why and nothing is granted.
    nlohmann::ordered_json seed = nlohmann::ordered_json::object();
    // Builds one seed object from the sandbox files, each under its file name without the
    // extension, so the run differs from the usual data only in the setting changed below.
    for (const auto& file : fs::directory_iterator(fs::path(ORRINDALE_ASSETS_DIR) / "sandbox"))
        seed[file.path().stem().string()] = nlohmann::ordered_json::parse(std::ifstream(file.path()));
    seed["appStore"]["declineEveryPurchase"] = "PaymentDeclined";
    std::ofstream(folder / "seed.json") << seed.dump();
    // Uses its own data folder, so nothing stored by the successful purchases can affect this run.
    RunResult declined = Run(logIn + "tap Hot Deals\nwait 1\ntap Buy\nwait 2\nquit\n",
                             "--sandbox " + (folder / "seed.json").string(), folder / "declined");
    ASSERT_EQ(declined.exitCode, 0) << declined.output;
    EXPECT_THAT(declined.output, HasSubstr("Purchase Failed: PaymentDeclined"));
    // The first run had to show this reward, so its absence here shows that the declined deal led
    // to no reward display.
    EXPECT_THAT(declined.output, Not(HasSubstr("Common Sword")));
}

} // namespace
