// The whole main road in one process: the real client composed as the executable composes it, with the
// sandbox backend and the sandbox game server on loopback, driven through the text front end on the
// fast clock. A new player plays the first battle to the town, the town tutorial to the map, the map's
// tutorial to the first stage and back to the town; the same player's next start goes straight to the
// town. The journal shows the calls in their order.
#include "RoadFolderTest.h"
#include "app/Client.h"
#include "app/Runner.h"
#include "app/frontend/FrontEnd.h"
#include "engine/DateText.h"
#include "engine/Json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing::IsEmpty;

// The main road as a new player plays it (scripts/main-road.txt): the first battle, the comic, then each
// section read and the step it asks for (the board's cells are "cell ROW COLUMN"); in the town the name,
// the formation the tutorial opens, and the map it leaves highlighted; on the map the first stage the
// tutorial opens, started and given up, and the town's barracks after it.
std::string MainRoadScript() {
    std::ifstream in(fs::path(ORRINDALE_ASSETS_DIR).parent_path() / "scripts" / "main-road.txt");
    std::ostringstream script;
    script << in.rdbuf();
    return script.str();
}

// What differs from one run to the next, masked: the identifiers the sandbox draws at random (words of
// 16 or more upper-case hexadecimal digits), numbered by first appearance so that one identifier reads
// the same everywhere, and the wall-clock times the sandbox stamps and the game server's port.
// The moment every run starts at.
constexpr const char* kRoadStart = "12/27/2026 12:00:00 PM";

class RunMask {
public:
    std::string operator()(const std::string& text) {
        std::string masked;
        masked.reserve(text.size());
        for (std::size_t at = 0; at < text.size();) {
            if (!IsWordChar(text[at]) || (at > 0 && (IsWordChar(text[at - 1]) || text[at - 1] == '.'))) {
                masked += text[at++];
                continue;
            }
            std::size_t end = at;
            while (end < text.size() && IsWordChar(text[end]))
                ++end;
            const std::string word = text.substr(at, end - at);
            const bool id = word.size() >= 16 && std::all_of(word.begin(), word.end(), [](char c) {
                                return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F');
                            });
            if (id)
                masked += "<id" + std::to_string(ids_.emplace(word, ids_.size() + 1).first->second) + ">";
            else
                masked += word;
            at = end;
        }
        static const std::regex kIsoTime(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?Z)");
        static const std::regex kInvariantTime(R"(\d{1,2}/\d{1,2}/\d{4} \d{1,2}:\d{2}:\d{2} [AP]M)");
        // The game server listens on a free port of its own choice.
        static const std::regex kPort(R"((\\"Num\\":)\d+)");
        masked = std::regex_replace(masked, kIsoTime, "<time>");
        masked = std::regex_replace(masked, kInvariantTime, "<time>");
        return std::regex_replace(masked, kPort, "$1<port>");
    }

private:
    static bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
    std::map<std::string, int> ids_;
};

// Compares text with the file kept in tests/data, naming the first line that differs; with
// ORRINDALE_UPDATE_GOLDEN set it writes the file instead (after a change meant to alter what is shown).
void ExpectSameAsKept(const std::string& text, const std::string& fileName) {
    const fs::path kept = fs::path(ORRINDALE_TEST_DATA_DIR) / fileName;
    if (std::getenv("ORRINDALE_UPDATE_GOLDEN")) {
        fs::create_directories(kept.parent_path());
        std::ofstream(kept, std::ios::binary) << text;
        return;
    }
    std::ifstream in(kept, std::ios::binary);
    ASSERT_TRUE(in) << kept << " is missing; run with ORRINDALE_UPDATE_GOLDEN=1 to write it";
    std::ostringstream expected;
    expected << in.rdbuf();
    if (expected.str() == text)
        return;
    const fs::path actual = fs::path(testing::TempDir()) / fileName;
    std::ofstream(actual, std::ios::binary) << text;
    std::istringstream want(expected.str());
    std::istringstream got(text);
    std::string wantLine;
    std::string gotLine;
    for (int line = 1;; ++line) {
        const bool moreWanted = static_cast<bool>(std::getline(want, wantLine));
        const bool moreGot = static_cast<bool>(std::getline(got, gotLine));
        if (!moreWanted && !moreGot)
            break;
        if (moreWanted != moreGot || wantLine != gotLine) {
            ADD_FAILURE() << fileName << " differs at line " << line
                          << ":\n  kept: " << (moreWanted ? wantLine : "(end)")
                          << "\n  now:  " << (moreGot ? gotLine : "(end)") << "\nthis run's text is in "
                          << actual;
            return;
        }
    }
    ADD_FAILURE() << fileName << " differs in its line ends; this run's text is in " << actual;
}

struct RoadRun {
    std::string output;
    // The journal's steps: "call NAME" for backend calls, "scene NAME", "send NAME" for what the
    // client sent the game server and "server NAME" for what the game server sent.
    std::vector<std::string> steps;
    std::vector<engine::Json> lines;
    std::string journal; // the whole journal as written
};

class MainRoadTest : public app_test::RoadFolderTest {
protected:

    RoadRun Play(const std::string& script, const std::string& name, const std::string& deviceId = "") {
        const fs::path trace = folder / (name + ".jsonl");
        app::ClientOptions options;
        options.dataDir = folder / "data";
        options.assetsDir = ORRINDALE_ASSETS_DIR;
        options.tracePath = trace.string();
        options.version = ORRINDALE_VERSION;
        options.deviceId = deviceId;
        RoadRun run;
        {
            std::ostringstream out;
            app::Client client(options);
            // One calendar for every run, so that what counts down to a fixed date (the live event's
            // banners) reads the same each time.
            client.engine().clock().system().SetUtcNow(engine::FromInvariantText(kRoadStart).value());
            frontend::FrontEnd frontEnd(client.engine(), out);
            client.Start();
            app::RunnerOptions runOptions;
            runOptions.fast = true;
            app::Runner runner(client.engine(), frontEnd, out, runOptions);
            std::istringstream in(script);
            EXPECT_EQ(runner.Run(in, false), 0);
            run.output = out.str();
        }
        std::ifstream lines(trace);
        for (std::string line; std::getline(lines, line);) {
            run.journal += line + "\n";
            engine::Json json = engine::Json::parse(line, nullptr, false);
            if (json.is_discarded())
                continue;
            const std::string kind = json.value("kind", "");
            if (kind == "backend.call")
                run.steps.push_back("call " + json.value("name", ""));
            else if (kind == "scene")
                run.steps.push_back("scene " + json.value("name", ""));
            else if (kind == "gameclient.send")
                run.steps.push_back("send " + json.value("name", ""));
            else if (kind == "gameserver.out")
                run.steps.push_back("server " + json.value("message", ""));
            run.lines.push_back(std::move(json));
        }
        return run;
    }

    // Each step found after the one before it.
    static void ExpectInOrder(const std::vector<std::string>& steps,
                              const std::vector<std::string>& expected) {
        auto at = steps.begin();
        for (const std::string& step : expected) {
            auto found = std::find(at, steps.end(), step);
            EXPECT_NE(found, steps.end()) << "\"" << step << "\" after the steps before it";
            if (found != steps.end())
                at = found + 1;
        }
    }

    // The front end's answers to commands it could not carry out.
    static std::vector<std::string> Errors(const std::string& output) {
        std::vector<std::string> errors;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("error:", 0) == 0)
                errors.push_back(line);
        return errors;
    }

    // The progress of each "TutorialsProgress" the client stored, in order.
    static std::vector<int> TutorialProgressWrites(const RoadRun& run) {
        std::vector<int> writes;
        for (const engine::Json& line : run.lines) {
            if (line.value("kind", "") != "backend.call" || line.value("name", "") != "UpdateUserData")
                continue;
            const engine::Json data = line["argument"].value("Data", engine::Json::object());
            if (data.contains("TutorialsProgress"))
                writes.push_back(
                    engine::Json::parse(data["TutorialsProgress"].get<std::string>()).value("progress", -1));
        }
        return writes;
    }

    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The screens the front end printed, each with the time it printed it at.
    static std::vector<std::pair<double, std::string>> Screens(const std::string& output) {
        std::vector<std::pair<double, std::string>> screens;
        for (const std::string& line : Lines(output)) {
            double at = 0;
            if (std::sscanf(line.c_str(), "-- screen at %lf s --", &at) == 1)
                screens.push_back({at, ""});
            else if (!screens.empty() && line.rfind("> ", 0) != 0)
                screens.back().second += line + "\n";
        }
        return screens;
    }

    static std::string LastScreen(const std::string& output) {
        const auto screens = Screens(output);
        return screens.empty() ? std::string() : screens.back().second;
    }

    static std::size_t Count(const std::vector<std::string>& steps, const std::string& step) {
        return static_cast<std::size_t>(std::count(steps.begin(), steps.end(), step));
    }
};

TEST_F(MainRoadTest, ANewPlayerPlaysTheFirstBattleToTheTownAndTheNextStartGoesStraightThere) {
    const RoadRun first = Play(MainRoadScript(), "first");
    EXPECT_THAT(Errors(first.output), IsEmpty());
    for (const char* line : {"Goblins have crossed the river", "Tap Tamberlow to select him", "Well walked",
                             "press End turn", "The goblin struck back", "Strike the goblin once more",
                             "End the turn and watch", "It keeps hitting me", "press the skill button twice",
                             "Select me, walk me up to it", "Victory! The river is safe again"})
        EXPECT_NE(first.output.find(line), std::string::npos) << line;
    EXPECT_NE(first.output.find("== Town =="), std::string::npos);

    ExpectInOrder(first.steps, {"scene Login",
                                "call LoginWithAndroidDeviceID",
                                "call GrantAccess",
                                "call GetTitleData",
                                "call GetUserData",
                                "call StartGameDev",
                                "send AuthRequestMessage",
                                "scene Tutorial Phase 1",
                                "send PlayerReady",
                                "server ClientSetupGame",
                                "send PlayerLoaded",
                                "server ClientStartTurn",
                                "send ServerCellClicked",
                                "server ClientMove",
                                "server ClientOnDealDamage",
                                "send ServerEndTurn",
                                "server ClientStartTurn",
                                "send ServerHighlightSkill",
                                "send ServerActivateSkill",
                                "server ClientOnUnitCastSkill",
                                "server ClientOnUnitDeath",
                                "server ClientWinEndGame",
                                "call UpdateUserData",
                                "scene Town",
                                "call UpdateUserTitleDisplayName",
                                "call SaveFormation"});
    EXPECT_EQ(Count(first.steps, "call StartGameDev"), 2u);
    // The town tutorial: the name, the formation the tutorial opens and saves, then the map; the map's
    // tutorial opens the first stage, whose battle (given up here) leads back to the town and the
    // barracks.
    for (const char* line :
         {"Welcome to Orrindale, Knight! Tell us your name.", "Percival, a knight never marches alone.",
          "Open the formation, place your heroes", "A fine company! The campaign map awaits you",
          "This is the campaign map.", "A stage costs 5 food.", "Let us head back to the town",
          "Heroes grow stronger in the barracks."})
        EXPECT_NE(first.output.find(line), std::string::npos) << line;
    EXPECT_EQ(TutorialProgressWrites(first), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    ExpectInOrder(first.steps, {"call SaveFormation", "scene Map", "call StartGameDev", "scene Stage",
                                "server ClientSetupGame", "server ClientLoseEndGame", "scene Town"});
    // The last screen: the tutorial is past the map, every building is tappable, and each locked one
    // says when it opens; the stage took its food.
    const std::string last = LastScreen(first.output);
    std::size_t buildings = 0;
    for (const std::string& line : Lines(last)) {
        if (line.find("] ") == std::string::npos || line.find("  [") != 0)
            continue;
        // The VIP entry and the profile's button are no buildings: they stand beside the town, outside
        // the tutorial's dark panel.
        if (line.find("] VIP 1") != std::string::npos || line.find("] Profile") != std::string::npos)
            continue;
        ++buildings;
        EXPECT_EQ(line.find("(blocked)"), std::string::npos) << line;
    }
    EXPECT_EQ(buildings, 29u) << last; // twenty buildings, the boss's tag, the three reward buttons, the
                                       // campaign's entry and the live event's four entries
    for (int level = 4; level <= 9; ++level)
        EXPECT_NE(last.find("Unlocks at level " + std::to_string(level)), std::string::npos) << level;
    EXPECT_NE(last.find("Food: 25/30"), std::string::npos) << last;
    // The battles' requests, exactly: the first battle, then the map's first stage.
    std::vector<engine::Json> requests;
    for (const engine::Json& line : first.lines)
        if (line.value("kind", "") == "backend.call" && line.value("name", "") == "StartGameDev")
            requests.push_back(engine::Json::parse(line["argument"].get<std::string>()));
    EXPECT_EQ(requests, (std::vector<engine::Json>{
                            engine::Json::parse(R"({"level":1,"gameMode":5,"mineType":0,"stageType":0})"),
                            engine::Json::parse(R"({"level":1,"gameMode":1,"mineType":0,"stageType":0})")}));

    const RoadRun second = Play("tap Play as guest\nwait 5\nscreen\nquit\n", "second");
    EXPECT_NE(second.output.find("== Town =="), std::string::npos);
    EXPECT_EQ(Count(second.steps, "call StartGameDev"), 0u);
    EXPECT_EQ(Count(second.steps, "scene Tutorial Phase 1"), 0u);
    ExpectInOrder(second.steps,
                  {"scene Login", "call LoginWithAndroidDeviceID", "call GetUserData", "scene Town"});
}

// Work done to make the client cheaper must not change what a player sees or what crosses a seam: the
// main road's printed screens and its journal stay as they were kept, up to what differs by run.
TEST_F(MainRoadTest, TheMainRoadPrintsTheKeptScreensAndJournal) {
    const RoadRun run = Play(MainRoadScript(), "kept", "main-road-device");
    RunMask mask;
    ExpectSameAsKept(mask(run.output), "main-road.screens.txt");
    ExpectSameAsKept(mask(run.journal), "main-road.journal.jsonl");
}

// The sandbox's demo player redeems a code in the settings: the mission it completes shows its banner
// for two seconds.
TEST_F(MainRoadTest, RedeemingACodeShowsTheBannerOfTheMissionItCompletes) {
    const RoadRun run = Play(R"(tap Accept
tap Log in with account
type "User name or e-mail" demo
type Password orrindale
tap Log in
wait 5
tap Settings
wait 1
type "Redeem code" WELCOME500
tap Redeem
wait 4
quit
)",
                             "redeem");
    EXPECT_THAT(Errors(run.output), IsEmpty());
    ExpectInOrder(run.steps, {"scene Town", "call RedeemCode"});
    double shown = -1;
    double gone = -1;
    for (const auto& [at, screen] : Screens(run.output)) {
        const bool banner = screen.find("Code Breaker: 1/1\n  Checkmark: Checkmark") != std::string::npos;
        if (banner && shown < 0)
            shown = at;
        if (!banner && shown >= 0 && gone < 0)
            gone = at;
    }
    ASSERT_GE(shown, 0) << run.output;
    ASSERT_GE(gone, 0);
    EXPECT_NEAR(gone - shown, 2.0, 0.05);
}

} // namespace
