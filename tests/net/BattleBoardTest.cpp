// The battle board through the text front end: a Stage battle against the sandbox game server, drawn as
// text, with cells tapped by `cell ROW COL`.
#include "FrontEndBattle.h"

#include "app/frontend/BoardReader.h"
#include "app/frontend/FrontEnd.h"
#include "battle/Cell.h"
#include "battle/GridController.h"
#include "battle/UIManager.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "sandbox/gameserver/SandboxGameServer.h"

#include <gmock/gmock.h>

#include <fmt/format.h>

#include <optional>
#include <sstream>

namespace battle_test {
namespace {

using game::PlayfabManager;
using protocol::GameMode;
using protocol::GameServerRequest;
using ::testing::HasSubstr;

using BattleBoardTest = FrontEndBattle;

TEST_F(BattleBoardTest, AStageBattleIsDrawnAndPlayedThroughTheFrontEnd) {
    StartBattle(GameMode::Stage);
    // The opening: the board, the player's hero, the stage's enemies and obstacles, then the first turn's
    // choice of hero.
    using protocol::CellHighlight;
    ASSERT_TRUE(Step([&] { return Marked(CellHighlight::Select).has_value(); }, 1200)) << Board();
    frontEnd.Refresh();
    const std::string screen = frontEnd.screen().text;
    EXPECT_THAT(screen, HasSubstr("board 8 rows x 6 columns"));
    EXPECT_THAT(screen, HasSubstr("A Tamberlow (ally) at 3 0: health 551/551, energy 0"));
    EXPECT_THAT(screen, HasSubstr("(enemy)"));
    EXPECT_THAT(screen, HasSubstr("(obstacle)"));
    EXPECT_THAT(screen, ::testing::Not(HasSubstr("HealthBar"))); // units are drawn with the board only

    // A cell the server did not highlight takes no tap: nothing reaches the server.
    const auto hero = *Marked(CellHighlight::Select);
    const int heroRow = hero.first;
    const int heroColumn = hero.second;
    const auto received = world.gameServer().received().size();
    EXPECT_TRUE(Run("cell 7 5").ok);
    engine().RunFrames(10);
    EXPECT_EQ(world.gameServer().received().size(), received);
    EXPECT_FALSE(Run("cell 9 9").ok);
    EXPECT_FALSE(Run("cell two 1").ok);

    // Choosing the hero shows where it may go; moving it there moves it on the board.
    EXPECT_TRUE(Run(fmt::format("cell {} {}", heroRow, heroColumn)).ok);
    ASSERT_TRUE(Step([&] { return Marked(CellHighlight::Move).has_value(); })) << Board();
    EXPECT_THAT(Board(), HasSubstr("A@"));
    EXPECT_THAT(Board(), HasSubstr(" .~"));
    const auto move = *Marked(CellHighlight::Move);
    const int moveRow = move.first;
    const int moveColumn = move.second;
    EXPECT_TRUE(Run(fmt::format("cell {} {}", moveRow, moveColumn)).ok);
    ASSERT_TRUE(Step([&] {
        const auto* cell = game::GridController::GetCell(moveRow, moveColumn);
        return cell && cell->CurrentUnit();
    })) << Board();
    EXPECT_EQ(game::GridController::GetCell(heroRow, heroColumn)->CurrentUnit(), nullptr);

    // Played on through the board alone, the battle ends with the stage's result on screen: strike when
    // a target is offered, else choose the hero, else walk toward the enemies.
    auto* ui = game::UIManager::Instance();
    ASSERT_NE(ui, nullptr);
    auto ended = [&] { return ResultShown(); };
    for (int step = 0; step < 200 && !ended(); ++step)
        PlayStep();
    ASSERT_TRUE(ended()) << Board();
    frontEnd.Refresh();
    EXPECT_THAT(frontEnd.screen().text, ::testing::AnyOf(HasSubstr("Victory!"), HasSubstr("Defeat")));
    EXPECT_TRUE(world.log().Faults().empty());
}

} // namespace
} // namespace battle_test
