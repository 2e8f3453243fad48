#pragma once

// A signed-in client with the sandbox game server, played through the text front end: the battle is
// asked for as a launcher screen would, and played by commands and taps on what the screen shows.
#include "BattleLinkWorld.h"

#include "app/frontend/BoardReader.h"
#include "app/frontend/FrontEnd.h"
#include "battle/Cell.h"
#include "battle/GridController.h"
#include "battle/UIManager.h"
#include "community/ArenaView.h"
#include "community/PickOrderView.h"
#include "engine/Button.h"
#include "engine/InputField.h"
#include "engine/Object.h"
#include "sandbox/gameserver/SandboxGameServer.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <optional>
#include <sstream>
#include <string>
#include <utility>

namespace battle_test {

class FrontEndBattle : public ClientWorld {
protected:
    FrontEndBattle() : ClientWorld({.gameScreens = true, .gameServer = true}) {}

    std::ostringstream out;
    frontend::FrontEnd frontEnd{engine(), out};

    std::string Board() { return frontend::ReadBoard(); }
    std::string Screen() {
        frontEnd.Refresh();
        return frontEnd.screen().text;
    }
    frontend::Outcome Run(const std::string& command) {
        auto outcome = frontEnd.Execute(command);
        engine().RunFrames(2);
        frontEnd.Refresh();
        return outcome;
    }
    // How many commands of that name the game server has received.
    std::size_t Received(const std::string& name) {
        std::size_t count = 0;
        for (const auto& message : world.gameServer().received())
            count += message.name == name;
        return count;
    }
    game::UIManager& Ui() { return *game::UIManager::Instance(); }
    // Whether any mode's result panel shows.
    bool ResultShown() {
        if (!game::UIManager::Instance())
            return false;
        const game::ResultPanels& results = Ui().view.results;
        for (const auto* panel : {&results.arena.panel, &results.stage.panel, &results.boss.panel,
                                  &results.mine.panel, &results.som.panel, &results.underworld.panel})
            if (panel->Get() && (*panel)->activeInHierarchy())
                return true;
        return false;
    }

    game::ArenaView& Arena() { return *Ui().view.arenaView; }
    game::PickOrderView& Pick() { return *Ui().view.pickOrderView; }

    // Taps a button through the front end by the number the screen gives it.
    bool Tap(const engine::Button& button) {
        frontEnd.Refresh();
        for (const frontend::Item& item : frontEnd.screen().items)
            if (item.widget.Get() == &button)
                return Run(fmt::format("tap {}", item.number)).ok;
        ADD_FAILURE() << "no such button on the screen:\n" << Screen();
        return false;
    }
    // Types into a field through the front end by its number.
    bool TypeInto(const engine::InputField& field, const std::string& text) {
        frontEnd.Refresh();
        for (const frontend::Item& item : frontEnd.screen().items)
            if (item.widget.Get() == &field)
                return Run(fmt::format("type {} {}", item.number, text)).ok;
        ADD_FAILURE() << "no such field on the screen:\n" << Screen();
        return false;
    }
    bool PickShown() {
        return game::UIManager::Instance() && Pick().rockPaperScissorsView->activeInHierarchy();
    }
    bool PickingNow() { return PickShown() && Pick().rockPaperScissorsPickView->activeInHierarchy(); }

    // The pick in two rounds: Rock meets the rival's Rock, then Scissors beat its Paper.
    void PickTheFirstTurn() {
        ASSERT_TRUE(Step([&] { return PickingNow(); }, 1200)) << Screen();
        EXPECT_THAT(Screen(), ::testing::HasSubstr("Pick to decide who moves first"));
        ASSERT_TRUE(Run("tap Rock").ok);
        ASSERT_TRUE(Step([&] { return Pick().ResultTerm() == game::PickOrderView::kDraw; }));
        EXPECT_THAT(Screen(), ::testing::HasSubstr("Draw! Pick again."));
        EXPECT_THAT(Screen(), ::testing::HasSubstr("Slot1: Rock\n  Slot2: Rock"));
        ASSERT_TRUE(Step([&] { return PickingNow(); }, 1200));
        ASSERT_TRUE(Run("tap Scissors").ok);
        ASSERT_TRUE(Step([&] { return Pick().ResultTerm() == game::PickOrderView::kFirstTurn; }));
        EXPECT_THAT(Screen(), ::testing::HasSubstr("You move first!"));
        EXPECT_EQ(Received("ChooseRockPaperScissors"), 2u);
    }

    // The battle session as a launcher screen asks for it, for the player's default heroes.
    void StartBattle(protocol::GameMode mode, int level = 1) {
        game::PlayfabManager::Instance()->SetDefaultHeroData();
        engine().RunFrames(5);
        game::PlayfabManager::Instance()->StartGame(
            {level, mode, protocol::MineType::Gold, protocol::StageType::Normal});
    }

    // The first cell, row by row, that shows this highlight.
    static std::optional<std::pair<int, int>> Marked(protocol::CellHighlight highlight) {
        const auto& size = game::GridController::gridDetails().gridSize;
        for (int row = 0; row < static_cast<int>(size.y); ++row)
            for (int column = 0; column < static_cast<int>(size.x); ++column)
                if (auto* cell = game::GridController::GetCell(row, column);
                    cell && cell->CurrentHighlight() == highlight)
                    return std::pair{row, column};
        return std::nullopt;
    }

    // One step of play through the board alone: strike when a target is offered, else choose the hero,
    // else walk toward the enemies; then let the second go by.
    void PlayStep(double seconds = 1.0) {
        using protocol::CellHighlight;
        std::optional<std::pair<int, int>> target;
        for (auto highlight : {CellHighlight::Attack, CellHighlight::Select, CellHighlight::Move})
            if ((target = Marked(highlight)))
                break;
        if (target)
            Run(fmt::format("cell {} {}", target->first, target->second));
        engine().RunFor(seconds);
    }
};

} // namespace battle_test
