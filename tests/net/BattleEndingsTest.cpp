// One battle of each game mode with a result panel, played through the text front end against the
// sandbox game server to its end: the mode's panel, its buttons, the advert offer of a won stage and the
// way back to the town.
#include "FrontEndBattle.h"
#include "sandbox/backend/SandboxStore.h"

#include "battle/DropInfo.h"
#include "community/RoomView.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "missions/MissionTracker.h"
#include "missions/MissionsUpdateHandler.h"
#include "protocol/EnumNames.h"
#include "world/CampaignManager.h"

#include <gmock/gmock.h>

namespace battle_test {
namespace {

using protocol::GameMode;
using ::testing::AnyOf;
using ::testing::HasSubstr;

struct ModeCase {
    GameMode mode;
    int level;
    std::string task; // the campaign task the panel raises on a win, "key value"
};

std::ostream& operator<<(std::ostream& out, const ModeCase& c) {
    return out << protocol::GameModeName(c.mode);
}

class BattleEndingsTest : public FrontEndBattle, public ::testing::WithParamInterface<ModeCase> {
protected:
    void SetUp() override {
        FrontEndBattle::SetUp();
        taskToken = game::CampaignManager::taskEndedEvent().Add([this](const auto& table) {
            for (const auto& [key, value] : table)
                tasks.push_back(key + " " + value);
        });
    }
    void TearDown() override { game::CampaignManager::taskEndedEvent().Remove(taskToken); }

    // From the request to the first turn, through the search or the lobby and the pick where there are.
    void Open(const ModeCase& c) {
        // The underworld admits a level the player has bought.
        if (c.mode == GameMode::Underworld)
            world.sandbox().store().SetData(playerId, sandbox::DataKind::User, "PuzzleUnlock", "true",
                                            "Private", {});
        // An event stage is played once unlocked, with an entry left.
        if (c.mode == GameMode::Event)
            world.sandbox().store().SetData(
                playerId, sandbox::DataKind::ReadOnly, "EventPersonalData",
                R"({"currentEntries":5,"resetTime":"1/1/2099 12:00:00 AM","eventStages":[{"unlocked":true}]})",
                "Private", {});
        StartBattle(c.mode, c.level);
        if (c.mode == GameMode::Lobby) {
            ASSERT_TRUE(Step(
                [&] { return game::UIManager::Instance() && Arena().roomsParent->childCount() > 0; }, 1200));
            const engine::Object& room = Arena().roomsParent->child(0);
            ASSERT_EQ(room.GetComponent<game::RoomView>()->RoomName(), "Mira");
            for (std::size_t i = 0; i < room.childCount(); ++i)
                if (const auto* select = room.child(i).GetComponent<engine::Button>())
                    ASSERT_TRUE(Tap(*select));
            ASSERT_TRUE(Tap(*Arena().joinRoom));
        }
        if (c.mode == GameMode::Arena || c.mode == GameMode::Lobby)
            PickTheFirstTurn();
    }
    // Plays by the board until a result shows or the game ends without one.
    bool PlayToTheEnd() {
        for (int step = 0; step < 400; ++step) {
            if (ResultShown())
                return true;
            PlayStep();
        }
        return ResultShown();
    }

    std::vector<std::string> tasks;
    engine::EventToken taskToken;
};

TEST_P(BattleEndingsTest, TheBattleEndsOnItsModesPanelAndLeadsBackToTheTown) {
    const ModeCase& c = GetParam();
    Open(c);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(PlayToTheEnd()) << Screen();
    const std::string result = Screen();
    EXPECT_THAT(result, AnyOf(HasSubstr("Victory!"), HasSubstr("Defeat")));
    EXPECT_TRUE(*game::MainNetworkManager::gameEnded);
    const bool won = result.find("Victory!") != std::string::npos;
    if (won && !c.task.empty())
        EXPECT_THAT(tasks, ::testing::Contains(c.task));
    // What each mode's panel says and offers.
    if (c.mode == GameMode::Arena || c.mode == GameMode::Lobby)
        EXPECT_THAT(result, HasSubstr(won ? "Trophies: +30" : "Trophies: -20"));
    if (won && (c.mode == GameMode::Mine || c.mode == GameMode::SanctumOfMysteries)) {
        // The next level follows in the same scene: the server resets the battle and sets it up again.
        ASSERT_TRUE(Run("tap Next level").ok) << out.str();
        ASSERT_TRUE(
            Step([&] { return Received("ServerNextLevel") == 1 && Ui().Level() == c.level + 1; }, 600))
            << Screen();
        EXPECT_FALSE(ResultShown());
        ASSERT_TRUE(PlayToTheEnd()) << Screen();
    }
    // A won stage or event offers to double its gold and experience for a rewarded advert.
    if (won && (c.mode == GameMode::Stage || c.mode == GameMode::Event)) {
        const game::ResultPanels& results = Ui().view.results;
        ASSERT_TRUE(Step([&] { return results.adPanel->activeInHierarchy(); }));
        EXPECT_THAT(Screen(), HasSubstr("Watch an advert to double these rewards"));
        const auto counters = Ui().DropInfosEndGame();
        ASSERT_FALSE(counters.empty());
        const int before = counters[0].info->GetDropInfoTotal();
        ASSERT_TRUE(Run("tap Watch advert").ok) << out.str();
        ASSERT_TRUE(Step([&] { return !results.adPanel->activeInHierarchy(); }, 900)) << Screen();
        EXPECT_EQ(Received("WatchAD"), 1u);
        EXPECT_EQ(Received("FinishAD"), 1u);
        EXPECT_EQ(counters[0].info->GetDropInfoTotal(), 2 * before);
        // The doubled rewards are read back with the loading overlay up.
        ASSERT_TRUE(Step([&] { return !game::PlayfabManager::Instance()->IsLoading(); }));
    }
    // Leaving goes back to the town, with no reconnection offered; the sanctum's town button asks first
    // after a win.
    if (c.mode == GameMode::SanctumOfMysteries)
        ASSERT_TRUE(Run("tap Town").ok) << out.str();
    if (ActiveScene() != kTown)
        ASSERT_TRUE(Run("tap Leave the battle").ok) << out.str();
    ASSERT_TRUE(Step([&] { return ActiveScene() == kTown; }, 1200));
    EXPECT_FALSE(loading->IsReconnectShown());
}

// Mission reports raised in a battle wait for its end and reach the backend as one batch.
TEST_F(BattleEndingsTest, MissionReportsOfTheBattleReachTheBackendAsOneBatchAfterIt) {
    auto* playfab = game::PlayfabManager::Instance();
    playfab->CreateMissions("Daily");
    ASSERT_TRUE(Step([&] { return Lines("backend.reply").size() > 0; }));
    playfab->UpdateMissionsData();
    ASSERT_TRUE(Step([&] { return !game::MissionsUpdateHandler::triggersFilter().empty(); }));
    const auto batches = [&] {
        std::size_t count = 0;
        for (const engine::Json& line : Lines("backend.call"))
            count += line.value("name", "") == game::PlayfabManager::kMissionsHandler;
        return count;
    };
    Open({GameMode::Stage, 1, ""});
    ASSERT_TRUE(Step([&] { return Marked(protocol::CellHighlight::Select).has_value(); }, 1200));
    game::MissionTracker(game::TaskType::Stage).UpdateMission("Win", "1");
    game::MissionTracker(game::TaskType::Stage).UpdateMission("Win", "1");
    ASSERT_TRUE(PlayToTheEnd()) << Screen();
    EXPECT_EQ(batches(), 0u);
    if (Ui().view.results.adPanel->activeInHierarchy())
        ASSERT_TRUE(Run("tap No thanks").ok);
    ASSERT_TRUE(Run("tap Leave the battle").ok) << out.str();
    ASSERT_TRUE(Step([&] { return ActiveScene() == kTown && batches() == 1; }, 1200));
    std::string batch;
    for (const engine::Json& line : Lines("backend.call"))
        if (line.value("name", "") == game::PlayfabManager::kMissionsHandler)
            batch = line["argument"].get<std::string>();
    EXPECT_EQ(batch, R"({"Items":[{"missionKey":"Win","missionValue":1,"taskType":0},)"
                     R"({"missionKey":"Win","missionValue":1,"taskType":0}]})");
}

INSTANTIATE_TEST_SUITE_P(EveryModeWithAPanel, BattleEndingsTest,
                         ::testing::Values(ModeCase{GameMode::Stage, 1, ""}, ModeCase{GameMode::Event, 1, ""},
                                           ModeCase{GameMode::Boss, 1, "Boss Finish"},
                                           ModeCase{GameMode::Underworld, 1, "Underworld Finish"},
                                           ModeCase{GameMode::Mine, 1, "Mines 1"},
                                           ModeCase{GameMode::SanctumOfMysteries, 1, "Mines 1"},
                                           ModeCase{GameMode::Arena, 1, "Arena Finish"},
                                           ModeCase{GameMode::Lobby, 1, "Arena Finish"}),
                         [](const auto& info) { return protocol::GameModeName(info.param.mode); });

} // namespace
} // namespace battle_test
