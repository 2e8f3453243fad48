// The town's buildings: built from the one table, locked below their level once per town load, and what
// their taps open.
#include "TownWorld.h"

#include "core/LoadingManager.h"
#include "engine/Log.h"
#include "world/TownBuildingLockManager.h"
#include "world/TownBuildings.h"

#include <gmock/gmock.h>

#include <map>
#include <set>

namespace world_test {
namespace {

using game::TownBuildingController;
using game::TownBuildingLockManager;

struct TownBuildingsTest : ::testing::Test, TownWorld {
    bool Shown(const std::string& building, const char* child) {
        engine::Object* object = Building(building).Find(child);
        return object && object->activeSelf();
    }
    std::string TagText(const std::string& building, const char* tag) {
        engine::Object* object = Building(building).Find(tag);
        engine::Text* text = object ? object->GetComponentInChildren<engine::Text>(true) : nullptr;
        return text ? text->text : "(none)";
    }
    bool Loaded(const char* scene) { return engine.scenes().GetSceneByName(scene) != nullptr; }
};

struct LockCase {
    std::int32_t level;
    std::set<std::string> open; // of the six locked buildings
};

std::ostream& operator<<(std::ostream& out, const LockCase& c) {
    return out << "level " << c.level;
}

struct TownLockTableTest : TownBuildingsTest, ::testing::WithParamInterface<LockCase> {};

// Worked out by hand from the lock rules: the building, its unlock level, its tag and lock, and what
// else a lock switches off.
struct Expected {
    const char* building;
    const char* label;
    int unlockLevel;
    const char* tag;
    const char* lock;
    bool buttonOff;
    bool tagButtonOff;
};
const Expected kLocked[] = {
    {"Mine", "Mine", 4, "MineTag", "MineLock", true, false},
    {"TownShop", "Town shop", 5, "ArmoryTag", "ArmoryLock", true, false},
    {"Arena", "Arena", 6, "ArenaTag", "ArenaLock", true, false},
    {"Boss", "World boss", 7, "BossTag", "BossLock", false, true},
    {"Underworld", "Underworld", 8, "UnderworldTag", "UnderworldLock", false, false},
    {"Guild", "Guild", 9, "GuildTag", "GuildLock", false, false},
};

TEST_P(TownLockTableTest, LockedBuildingsShowTheirLevelAndTakeNoTap) {
    const LockCase& c = GetParam();
    SetLevel(c.level);
    OpenTown();
    for (const Expected& e : kLocked) {
        SCOPED_TRACE(e.building);
        const bool open = c.open.count(e.building) > 0;
        engine::Button& button = ButtonOf(e.building);
        EXPECT_EQ(button.IsInteractable(), open);
        EXPECT_EQ(button.interactable, open);
        EXPECT_EQ(button.enabled(), open || !e.buttonOff);
        EXPECT_EQ(Shown(e.building, e.lock), !open);
        if (!open) {
            EXPECT_TRUE(Shown(e.building, e.tag));
            EXPECT_EQ(TagText(e.building, e.tag), "Unlocks at level " + std::to_string(e.unlockLevel));
            EXPECT_EQ(ItemLine(e.label), std::string(e.label) + " (off)");
            const auto lines = ScreenLines();
            EXPECT_THAT(lines, testing::Contains(std::string(e.lock) + ": Lock"));
        } else {
            // The boss and the guild hide the tag the scene shows; the others never showed theirs.
            EXPECT_FALSE(Shown(e.building, e.tag));
            EXPECT_EQ(ItemLine(e.label), e.label);
        }
        if (e.tagButtonOff) {
            auto* tagButton = Building(e.building).Find(e.tag)->GetComponent<engine::Button>();
            ASSERT_NE(tagButton, nullptr);
            EXPECT_EQ(tagButton->enabled(), open);
        }
    }
    // The buildings without a lock are always open.
    for (const char* building :
         {"Map", "Barracks", "Formation", "Skins", "Armory", "Forge", "Crafting", "Quests", "Settings"})
        EXPECT_TRUE(ButtonOf(building).IsInteractable()) << building;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, TownLockTableTest,
    ::testing::Values(LockCase{1, {}}, LockCase{3, {}}, LockCase{6, {"Mine", "TownShop", "Arena"}},
                      LockCase{9, {"Mine", "TownShop", "Arena", "Boss", "Underworld", "Guild"}},
                      LockCase{12, {"Mine", "TownShop", "Arena", "Boss", "Underworld", "Guild"}}),
    [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(TownBuildingsTest, TheTownHoldsOneBuildingPerRowInTheTablesOrder) {
    SetLevel(1);
    OpenTown();
    const auto& rows = game::TownBuildings();
    TownBuildingController* controller = Controller();
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->buildings.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        engine::Object* building = controller->buildings[i].Get();
        ASSERT_NE(building, nullptr);
        EXPECT_EQ(building->name(), rows[i].name);
        EXPECT_EQ(game::FindTownBuilding(rows[i].name), &rows[i]);
        EXPECT_NE(building->Find("Button"), nullptr);
        // The content scrolls along the buildings: no two stand on one spot.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(controller->buildings[j].Get()->transform().localPosition,
                      building->transform().localPosition);
    }
    EXPECT_EQ(game::FindTownBuilding("Castle"), nullptr);
}

// The check runs once, when the town starts: a level reached with the town open shows at the next load.
TEST_F(TownBuildingsTest, ALevelUpOpensTheLocksAtTheNextTownLoad) {
    SetLevel(5);
    OpenTown();
    ASSERT_FALSE(ButtonOf("Arena").IsInteractable());
    // The town's start-up refresh sets the stored profile again; the level-up comes after it.
    engine.RunFor(1);
    SetLevel(6);
    engine.RunFor(2);
    EXPECT_FALSE(ButtonOf("Arena").IsInteractable());
    OpenTown();
    EXPECT_TRUE(ButtonOf("Arena").IsInteractable());
    EXPECT_EQ(TownBuildingLockManager::Instance()->controller->level, 6);
}

// A level of 0 at a building's check is read again from the player's profile.
TEST_F(TownBuildingsTest, ALevelOfZeroIsReadAgainForEachBuilding) {
    SetLevel(2);
    OpenTown();
    auto& lockController = *TownBuildingLockManager::Instance()->controller;
    SetLevel(9);
    lockController.level = 0;
    lockController.CheckLockStatus(*game::FindTownBuilding("Guild"), Building("Guild"));
    EXPECT_EQ(lockController.level, 9);
    EXPECT_TRUE(ButtonOf("Guild").IsInteractable());
    EXPECT_FALSE(Shown("Guild", "GuildLock"));
    EXPECT_FALSE(Shown("Guild", "GuildTag"));
}

TEST_F(TownBuildingsTest, TapsOpenTheirPanelsAndTellTheirListeners) {
    SetLevel(9);
    OpenTown();
    int guild = 0;
    int barracks = 0;
    const auto guildToken = TownBuildingController::AddOnGuildOpened([&] { ++guild; });
    const auto barracksToken = TownBuildingController::AddOnBarracksOpened([&] { ++barracks; });

    ASSERT_TRUE(ButtonOf("Formation").Click());
    engine.RunFrames(5);
    EXPECT_TRUE(Loaded("Formation"));
    ASSERT_TRUE(ButtonOf("Barracks").Click());
    engine.RunFrames(5);
    EXPECT_TRUE(Loaded("HeroPanel"));
    EXPECT_EQ(barracks, 1);
    ASSERT_TRUE(ButtonOf("Underworld").Click());
    engine.RunFrames(5);
    EXPECT_TRUE(Loaded("UnderworldPanel"));

    // The guild's tap is heard, and its entry opens the guild panel.
    ASSERT_TRUE(ButtonOf("Guild").Click());
    engine.RunFrames(5);
    EXPECT_EQ(guild, 1);
    EXPECT_TRUE(Loaded("GuildPanel"));

    ASSERT_TRUE(ButtonOf("Map").Click());
    engine.RunFrames(10);
    EXPECT_EQ(engine.scenes().activeScene().name(), "Map");
    TownBuildingController::RemoveOnGuildOpened(guildToken);
    TownBuildingController::RemoveOnBarracksOpened(barracksToken);
    EXPECT_TRUE(world.log().Faults().empty());
}

// A locked building does nothing; an open one shows its screen.
TEST_F(TownBuildingsTest, LockedBuildingsOpenNothingAndOpenOnesShowTheirScreens) {
    SetLevel(3);
    OpenTown();
    const std::size_t scenesBefore = engine.scenes().sceneCount();
    EXPECT_FALSE(ButtonOf("Arena").Click());
    EXPECT_FALSE(ButtonOf("Guild").Click());

    SetLevel(9);
    OpenTown();
    // The mine and the boss open their panels.
    for (const auto& [building, panel] : {std::pair{"Mine", "MinePanel"}, std::pair{"Boss", "BossPanel"}}) {
        SCOPED_TRACE(building);
        ASSERT_TRUE(ButtonOf(building).Click());
        engine.RunFrames(5);
        EXPECT_TRUE(engine.scenes().GetSceneByName(panel));
        engine.scenes().UnloadScene(panel);
        engine.RunFrames(2);
        EXPECT_EQ(engine.scenes().sceneCount(), scenesBefore);
    }
    // The town shop's building shows the town's own shop panel.
    ASSERT_TRUE(ButtonOf("TownShop").Click());
    engine::Scene& town = engine.scenes().activeScene();
    engine::Object* shop = nullptr;
    for (std::size_t i = 0; i < town.rootCount(); ++i)
        if (town.root(i).name() == "MainCanvas")
            shop = town.root(i).Find("Shop Panel");
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->activeSelf());
    // The quests building opens its screen.
    ASSERT_TRUE(ButtonOf("Quests").Click());
    engine.RunFrames(5);
    EXPECT_TRUE(engine.scenes().GetSceneByName("QuestsPanel"));
}

} // namespace
} // namespace world_test
