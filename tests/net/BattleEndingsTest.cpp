// One battle of each game mode with a result panel, played through the text front end against the
// sandbox game server to its end: the mode's panel, its buttons, the advert offer of a won stage and the
// way back to the town.
#include "FrontEndBattle.h"

#include "community/RoomView.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Text.h"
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
    // Leaving goes back to the town, with no reconnection offered; the sanctum's town button asks first
    // after a win.
    if (c.mode == GameMode::SanctumOfMysteries)
        ASSERT_TRUE(Run("tap Town").ok) << out.str();
    if (ActiveScene() != kTown)
        ASSERT_TRUE(Run("tap Leave the battle").ok) << out.str();
    ASSERT_TRUE(Step([&] { return ActiveScene() == kTown; }, 1200));
    EXPECT_FALSE(loading->IsReconnectShown());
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
