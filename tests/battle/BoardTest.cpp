// The board as the player's agent uses it: its layout, the cells it finds, the highlights, the cell
// effects and the fog, and which taps reach the battle controller.
#include "backend/LoginManager.h"
#include "battle/BattleScene.h"
#include "battle/Cell.h"
#include "battle/GameController.h"
#include "battle/GridController.h"
#include "battle/UIManager.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "net/MainNetworkManager.h"
#include "support/TestWorld.h"

#include "PlaybackFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using game::Cell;
using game::GameController;
using game::GridController;
using protocol::CellHighlight;
using protocol::GameMode;
using protocol::Vector2;
using testing::ElementsAre;
using testing_support::TestWorld;

// Opens the stage battle scene and lays a known board in it for each test, so the expected
// positions and edge cells below all follow from the one GenerateGrid call.
struct BoardTest : ::testing::Test {
    TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();

    void SetUp() override {
        // The scene must be open first, because the cells are placed under the grid object of its
        // GameController. The distance between cells is size plus gap: 1 + 0.5 = 1.5 across and 1
        // + 0.25 = 1.25 up.
        world.Open(std::string(game::kStageBattleScene));
        // gridSize (9, 5): 5 rows of 9 columns.
        GridController::GenerateGrid({{-4, -2}, {1, 1}, {9, 5}, {0.5f, 0.25f}});
    }
    // Turns cells into (row, column) pairs, which gtest can compare and print. The order of the
    // cells is kept.
    std::vector<std::pair<int, int>> Positions(const std::vector<Cell*>& cells) {
        std::vector<std::pair<int, int>> positions;
        for (const Cell* cell : cells)
            positions.emplace_back(cell->Row(), cell->Column());
        return positions;
    }
};

TEST_F(BoardTest, TheBoardHasGridSizeYRowsOfGridSizeXColumnsLaidOutFromTheStartPoint) {
    // GetCell takes the row first, while the grid size above gives the columns first.
    Cell* cell = GridController::GetCell(2, 7);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Row(), 2);
    EXPECT_EQ(cell->Column(), 7);
    const engine::Vector3 at = cell->transform().position();
    // The column moves the cell along x and the row along y: -4 + 10.5 = 6.5 and -2 + 2.5 = 0.5.
    EXPECT_FLOAT_EQ(at.x, -4 + 7 * 1.5f);
    EXPECT_FLOAT_EQ(at.y, -2 + 2 * 1.25f);
    EXPECT_EQ(cell->gameObject().parent(), GameController::Instance()->grid.Get());
    // (4, 8) is the last cell of 5 rows and 9 columns. The pairs that follow lie one step beyond
    // each of the four edges and must give null.
    EXPECT_NE(GridController::GetCell(4, 8), nullptr);
    for (auto [row, column] : {std::pair{5, 0}, std::pair{0, 9}, std::pair{-1, 0}, std::pair{0, -1}})
        EXPECT_EQ(GridController::GetCell(row, column), nullptr) << row << "," << column;

    GridController::Reset();
    // The lookup is empty straight after the reset, whereas the cell objects are counted only
    // after a frame, when their removal is complete.
    EXPECT_EQ(GridController::GetCell(0, 0), nullptr);
    engine.RunFrames(1);
    EXPECT_EQ(GameController::Instance()->grid->childCount(), 0u);
}

TEST_F(BoardTest, HighlightsSkipWhatIsOffTheBoardAndAResetClearsEveryMark) {
    std::vector<std::size_t> raised;
    // The event passes on the cells that were really marked, so its size shows how many positions
    // survived the checks.
    GridController::OnCellsHighlight().Add(
        [&](const std::vector<Cell*>& cells) { raised.push_back(cells.size()); });
    // Neither NaN nor 3e9 can be converted to an int with a defined result in C++, so such
    // positions have to be turned away before the conversion and not after it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 3e9f;
    // In these positions x is the row and y the column. Of seven, {0.9, 8.99} becomes (0, 8),
    // {-0.5, 1} becomes (0, 1) and {4, 0} stays; row 5 and the four that are not usable numbers
    // drop out.
    const auto marked = GridController::HighlightCells(
        {{0.9f, 8.99f}, {-0.5f, 1}, {5, 0}, {nan, 1}, {huge, 1}, {1, -huge}, {4, 0}}, CellHighlight::Skill);
    // Truncated toward zero: -0.5 is row 0.
    EXPECT_THAT(Positions(marked), ElementsAre(std::pair{0, 8}, std::pair{0, 1}, std::pair{4, 0}));
    EXPECT_THAT(raised, ElementsAre(3u));
    EXPECT_EQ(marked[0]->CurrentHighlight(), CellHighlight::Skill);
    EXPECT_EQ(marked[0]->cellState->sprite, "Cell State/Skill");
    // Marking nothing still raises the event, with an empty list, so listeners hear of each call.
    GridController::HighlightCells({}, CellHighlight::Move);
    EXPECT_THAT(raised, ElementsAre(3u, 0u));

    GridController::ResetHighlight();
    for (Cell* cell : marked) {
        EXPECT_EQ(cell->CurrentHighlight(), CellHighlight::Idle);
        EXPECT_FALSE(cell->cellState->gameObject().activeSelf());
    }
}

TEST_F(BoardTest, AnEffectShowsOncePerPlayerWithTheLookOfItsSide) {
    // Each look has a child with a name of its own, which is how the test later tells which
    // template was used.
    engine.resources().RegisterTemplate("Effects/OwnShield",
                                        [](engine::Object& root) { root.AddChild("Own"); });
    engine.resources().RegisterTemplate("Effects/OtherShield",
                                        [](engine::Object& root) { root.AddChild("Other"); });
    // The login service in this scene says who the local player is. Without it there would be no
    // id to compare "P-me" with when a side is chosen.
    engine.scenes().Register("Player", [](engine::Scene& scene) {
        game::LoginManager::Build(scene, scene.CreateObject("LoginCanvas")).accountInfo.PlayFabId = "P-me";
    });
    // Loaded additively, so the battle scene and its board stay. The frame lets the load finish
    // before a cell asks for the local player.
    engine.scenes().LoadSceneAdditive("Player");
    engine.RunFrames(1);

    Cell* cell = GridController::GetCell(1, 1);
    // Two looks share the name "Shield"; the flag marks the one for the local player's own
    // effects, and the other is for everyone else's.
    cell->cellEffects.push_back({"Shield", true, "Effects/OwnShield"});
    cell->cellEffects.push_back({"Shield", false, "Effects/OtherShield"});
    // Effects are kept by name and player together, so a shield from each player can stand on the
    // cell at once. Five adding and look-up steps end with two children: one own, one foreign.
    cell->AddEffect("Shield", "P-me");
    cell->AddEffect("Shield", "P-foe");
    cell->AddEffect("Shield", "P-foe"); // a repeat from the same player shows nothing more
    cell->AddEffect("Poison", "P-foe"); // no look of that name
    EXPECT_EQ(cell->effectParent->childCount(), 2u);
    EXPECT_NE(cell->EffectObject("Shield", "P-me")->Find("Own"), nullptr);
    EXPECT_NE(cell->EffectObject("Shield", "P-foe")->Find("Other"), nullptr);
    EXPECT_EQ(cell->EffectObject("Poison", "P-foe"), nullptr);

    cell->RemoveEffect("Shield", "P-foe");
    // Removing an effect that this player never placed must leave the others alone, which the
    // single child left below confirms.
    cell->RemoveEffect("Shield", "P-nobody");
    engine.RunFrames(1);
    EXPECT_EQ(cell->effectParent->childCount(), 1u);
    EXPECT_EQ(cell->EffectObject("Shield", "P-foe"), nullptr);
}

TEST_F(BoardTest, TheFogIsDrawnUnderTheUnitsInsideAndAMoveIntoItWithIt) {
    Cell* foggy = GridController::GetCell(3, 3);
    Cell* clear = GridController::GetCell(3, 4);
    // Fog belongs to no player, so it is added and looked up with an empty player id.
    foggy->AddEffect(Cell::kFog, "");
    auto* fog = foggy->EffectObject(Cell::kFog, "")->GetComponent<engine::MeshRenderer>();
    // True puts the fog on the "Default" layer, and false lifts it back to "Fog".
    GridController::OnFogUpdate(true);
    EXPECT_EQ(fog->sortingLayerName, "Default");
    GridController::OnFogUpdate(false);
    EXPECT_EQ(fog->sortingLayerName, "Fog");
    // Move comes first and Attack second on the same cell, so the mark has to return to "Default"
    // by itself. The clear neighbour shows that only a cell with fog has its Move mark lifted.
    for (CellHighlight highlight : {CellHighlight::Move, CellHighlight::Attack}) {
        GridController::HighlightCells({{3, 3}, {3, 4}}, highlight);
        EXPECT_EQ(foggy->cellState->sortingLayerName, highlight == CellHighlight::Move ? "Fog" : "Default");
        EXPECT_EQ(clear->cellState->sortingLayerName, "Default");
    }
}

TEST_F(BoardTest, ATapReachesTheControllersActionUnlessTheInterfaceBlocksInput) {
    std::vector<std::pair<int, int>> taps;
    GameController::Instance()->AssignCellClickAction(
        [&](Cell& cell) { taps.emplace_back(cell.Row(), cell.Column()); });
    GridController::GetCell(0, 0)->ClickAction(); // outside a tutorial even an unmarked cell
    game::UIManager::Instance()->SetBlockingInput(true);
    // This tap is dropped and not kept for later: after the block is lifted, only the taps on (0,
    // 0) and (2, 0) have arrived.
    GridController::GetCell(1, 0)->ClickAction();
    game::UIManager::Instance()->SetBlockingInput(false);
    GridController::GetCell(2, 0)->ClickAction();
    EXPECT_THAT(taps, ElementsAre(std::pair{0, 0}, std::pair{2, 0}));
}

// Taps on a board with units: the skill panel follows the tapped cell's highlight, and a tutorial lets
// only the cells it marked reach the player's agent.
class CellTapTest : public playback_test::PlaybackTest {
protected:
    void SetUp() override {
        world.Open("Login"); // the login service, which knows the local player, stays for the run
        PlaybackTest::SetUp();
        game::LoginManager* login = game::LoginManager::Instance();
        ASSERT_TRUE(login);
        login->accountInfo.PlayFabId = "P-LOCAL";
        // Counts each time the panel reports its unit, even when the unit is the same as before.
        ui->AddOnUnitSelected([this] { ++refreshes; });
        controller->AssignCellClickAction(
            [this](Cell& cell) { taps.emplace_back(cell.Row(), cell.Column()); });
    }
    // Places a hero whose record names `owner`, since whose unit it is decides whether some taps
    // move the panel.
    game::UnitView& Unit(const std::string& guid, int row, int column, const std::string& owner) {
        protocol::CharacterData record = Record(guid);
        record.ownerPlayfabId = owner;
        return Hero(guid, row, column, record);
    }
    // Marks the cell directly, without GridController, so no other cell changes. The ASSERT leaves
    // only this helper, not the test that calls it.
    void Tap(int row, int column, CellHighlight highlight) {
        Cell* cell = GridController::GetCell(row, column);
        ASSERT_TRUE(cell);
        cell->Highlight(highlight);
        cell->ClickAction();
    }

    int refreshes = 0;
    std::vector<std::pair<int, int>> taps;
};

TEST_F(CellTapTest, TheSkillPanelFollowsTheHighlightOfTheTappedCell) {
    game::UnitView& own = Unit("own", 1, 1, "P-LOCAL");
    game::UnitView& foe = Unit("foe", 1, 5, "P-FOE");
    struct Case {
        const char* what;
        int row;
        int column;
        CellHighlight highlight;
        bool refreshed;
        game::UnitView* selected; // the panel's unit after the tap
    };
    // The cases run in this order on one board, and each `selected` builds on the taps before it:
    // the foe chosen first stays through the Move and Attack taps, and the own unit stays from the
    // fourth case on. Reordering them changes the expected results.
    const Case cases[] = {
        {"Select shows the unit on the cell, whoever owns it", 1, 5, CellHighlight::Select, true, &foe},
        {"Move refreshes the unit shown", 2, 2, CellHighlight::Move, true, &foe},
        {"Attack refreshes the unit shown", 2, 3, CellHighlight::Attack, true, &foe},
        {"another mark on the player's own unit shows it", 1, 1, CellHighlight::Skill, true, &own},
        {"another mark on a foe changes nothing", 1, 5, CellHighlight::Buff, false, &own},
        {"an unmarked own unit changes nothing", 1, 1, CellHighlight::Idle, false, &own},
        {"another mark on an empty cell changes nothing", 3, 3, CellHighlight::Skill, false, &own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = refreshes;
        Tap(c.row, c.column, c.highlight);
        // The difference is compared, not the running total, so each case is judged alone.
        EXPECT_EQ(refreshes - before, c.refreshed ? 1 : 0);
        EXPECT_EQ(ui->SelectedUnit(), c.selected);
    }
    // The cases that leave the panel unchanged still reach the agent: the panel and the tap are
    // decided separately.
    EXPECT_EQ(taps.size(), std::size(cases)); // outside a tutorial every tap reaches the agent
    // While the interface blocks input, not even the panel moves.
    ui->SetBlockingInput(true);
    const int before = refreshes;
    // Select on the foe would otherwise switch the panel, as the first case showed, so an
    // unchanged panel here is due to the block.
    Tap(1, 5, CellHighlight::Select);
    EXPECT_EQ(refreshes, before);
    EXPECT_EQ(ui->SelectedUnit(), &own);
    EXPECT_EQ(taps.size(), std::size(cases));
}

TEST_F(CellTapTest, ATutorialLetsOnlyTheCellsItMarkedReachTheAgent) {
    // The mode is given to the controller together with a new board of the same 9 by 5 size. The
    // click action assigned in SetUp stays in place, so taps go on being recorded.
    controller->ClientSetupGame({{0, 0}, {1, 1}, {9, 5}, {0, 0}}, GameMode::Tutorial, 1, {});
    engine.RunFrames(1);
    const CellHighlight highlights[] = {CellHighlight::Idle, CellHighlight::Select, CellHighlight::Selected,
                                        CellHighlight::Move, CellHighlight::Attack, CellHighlight::Skill,
                                        CellHighlight::Buff};
    // One cell of row 0 for each highlight, so the column in a recorded tap tells which highlight
    // let it through. Column 0 has Idle and is the one that must be missing.
    for (int column = 0; column < static_cast<int>(std::size(highlights)); ++column)
        Tap(0, column, highlights[column]);
    // Every cell but the unmarked one.
    EXPECT_THAT(taps, ElementsAre(std::pair{0, 1}, std::pair{0, 2}, std::pair{0, 3}, std::pair{0, 4},
                                  std::pair{0, 5}, std::pair{0, 6}));
    // The filter is the tutorial's alone: an unmarked cell reaches the agent in any other mode.
    controller->ClientSetupGame({{0, 0}, {1, 1}, {9, 5}, {0, 0}}, GameMode::Stage, 1, {});
    engine.RunFrames(1);
    // Forgets the six tutorial taps, so the list below can hold only the tap made in the stage
    // mode.
    taps.clear();
    Tap(0, 0, CellHighlight::Idle);
    EXPECT_THAT(taps, ElementsAre(std::pair{0, 0}));
}

} // namespace
