/*
 * Opens the Stage battle scene in a test world, sets up its board and gives tests short ways to
 * spawn heroes, read their health and advance time. Tests send calls to the controller or the
 * registry, then step the engine, because queued results play only as frames run. SetUp must have
 * finished before the pointers or helpers are used.
 */
#pragma once

// A battle scene with a 5 by 9 board set up for a Stage battle, and helpers that spawn units and step
// the virtual clock while watching the controller's queues.
#include "battle/BattleScene.h"
#include "battle/Cell.h"
#include "battle/EffectView.h"
#include "battle/GameController.h"
#include "battle/GridController.h"
#include "battle/StatNumber.h"
#include "battle/UIManager.h"
#include "battle/UnitView.h"
#include "battle/ViewManager.h"
#include "engine/Engine.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace playback_test {

using game::GameController;
using game::UnitView;
using game::ViewManager;
using protocol::Source;
using protocol::Vector2;

class PlaybackTest : public ::testing::Test {
protected:
    PlaybackTest() : PlaybackTest(ORRINDALE_ASSETS_DIR) {}
    // Lets a derived fixture use another asset directory; world has to be built before engine,
    // which is a reference into it.
    explicit PlaybackTest(const std::string& assetsDir)
        : world{{.gameScreens = true, .assetsDir = assetsDir}} {}

    testing_support::TestWorld world;
    engine::Engine& engine = world.engine();
    GameController* controller = nullptr;
    ViewManager* registry = nullptr;
    game::UIManager* ui = nullptr;

    void SetUp() override {
        world.Open(std::string(game::kStageBattleScene));
        controller = GameController::Instance();
        registry = ViewManager::Instance();
        ui = game::UIManager::Instance();
        // The instances are looked up after the scene is open, and a null one stops here, before
        // controller is used below.
        ASSERT_TRUE(controller && registry && ui);
        // The size {9, 5} gives columns first, while cells are addressed by row and then column.
        controller->ClientSetupGame({{0, 0}, {1, 1}, {9, 5}, {0, 0}}, protocol::GameMode::Stage, 3, {});
        engine.RunFrames(1);
    }

    static protocol::CharacterData Record(const std::string& name, int hp = 1000, int maxHP = 1000) {
        protocol::CharacterData record;
        record.name = name;
        record.hp = hp;
        record.maxHP = maxHP;
        return record;
    }

    // A record named "Hero" takes the guid as its name, so Hero("t1", 2, 3) spawns a unit named
    // "t1". The returned view is the last in the registry's list, which relies on a spawn being
    // appended there.
    UnitView& Hero(const std::string& guid, int row, int column, protocol::CharacterData record = {}) {
        if (record.name == "Hero")
            record.name = guid;
        controller->ClientSpawnCharacterView("Units", guid, record, row, column, protocol::Direction::Right,
                                             "");
        return *registry->UnitsViews().back();
    }

    // Gives -1 when no view has the guid, which tells a removed unit from one at 0 health.
    int Hp(const std::string& guid) const {
        const UnitView* view = registry->GetUnitView(guid);
        return view ? view->Data().hp : -1;
    }

    // Runs frames for the given game time, calling each() after every frame.
    void Watch(double seconds, const std::function<void()>& each) {
        const double until = engine.clock().time() + seconds;
        while (engine.clock().time() + engine::kTimeEpsilon < until) {
            engine.RunFrames(1);
            each();
        }
    }
};

} // namespace playback_test
