/*
 * Drives the tutorial service through small hand-made scenes, from the request for a set by name
 * to the progress record in the backend. A requested set waits for its gate, a level or an event,
 * and for its start delay; a level's set also holds back for open reward panels and for the town.
 * After that, each tap on the screen button moves it on by a line. Tests that need known lines
 * swap the manager's list before asking for a set, and the delays pass only while the engine runs.
 */
#include "backend/UpdatePlayerName.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "missions/ProgressiveRewards.h"
#include "missions/RewardUIEffectManager.h"
#include "support/TestWorld.h"
#include "world/PointingArrowController.h"
#include "world/SpeakerUIHandler.h"
#include "world/StoredTutorials.h"
#include "world/TutorialViewHandler.h"
#include "world/TutorialsManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using game::LevelTutorials;
using game::LineAction;
using game::TutorialDialog;
using game::TutorialsManager;
using game::TutorialsProgress;
using testing_support::TestWorld;

TutorialDialog Line(std::string speaker, std::string text, std::string target = "",
                    std::vector<LineAction> start = {}, std::vector<LineAction> end = {}) {
    TutorialDialog line;
    line.speakerCharacter = std::move(speaker);
    line.dialogText = std::move(text);
    line.arrowTarget = std::move(target);
    line.startAction = std::move(start);
    line.endAction = std::move(end);
    return line;
}

// With a delay of 1 s the first line comes after 1.5 s, one and a half delays; tests therefore run
// 1.6 s or more to see a line, and 5 s to show that one is held back.
LevelTutorials Set(std::string name, std::vector<TutorialDialog> lines) {
    return LevelTutorials{std::move(name), 1.0f, std::move(lines)};
}

// The tutorial service built in the login scene; the town holds a name entry and a "Forge" building
// under "Buildings" for the arrow.
struct TutorialSetsTest : ::testing::Test {
    TestWorld world;
    // Bound to the world declared above it: members are built in order of declaration, so world
    // has to stay first.
    engine::Engine& engine = world.engine();
    TutorialsManager* manager = nullptr;

    void SetUp() override {
        ASSERT_FALSE(world.SignInAsGuest().empty());
        auto& scenes = engine.scenes();
        // Both services are built by the login scene and stay reachable once another scene has
        // opened, so Login has to be registered and opened before Instance() is asked for.
        scenes.Register("Login", [](engine::Scene& scene) {
            TutorialsManager::Build(scene);
            game::RewardUIEffectManager::Build(scene);
        });
        scenes.Register("Town", [](engine::Scene& scene) {
            engine::Object& buildings = scene.CreateObject("Buildings");
            buildings.AddChild("Forge");
            engine::Object& entry = scene.CreateObject("NameEntry");
            auto& name = entry.AddComponent<game::UpdatePlayerName>();
            name.nameInputPanel = &entry.AddChild("Panel");
        });
        scenes.Register("Map", [](engine::Scene&) {});
        world.Open("Login");
        manager = TutorialsManager::Instance();
        ASSERT_NE(manager, nullptr);
        // Progress() is reached through the class and not through one manager, so each test is
        // given a known start: step 1 and no combat tutorial done.
        TutorialsManager::Progress() = TutorialsProgress{1, false, false, std::vector<std::string>{}};
    }

    game::TutorialViewHandler& View() { return *manager->tutorialViewHandler.Get(); }
    bool Shown() { return View().tutorialsUI.Get()->activeSelf(); }
    std::string ShownText() { return View().speakerUI.Get()->dialogText.Get()->text; }
    void Tap() { ASSERT_TRUE(View().screenButton.Get()->Click()); }

    std::optional<TutorialsProgress> Stored() { return testing_support::StoredTutorials(world); }
};

TEST_F(TutorialSetsTest, TheTownSetFromTheAssetsAsksTheNewPlayerForANameAndStartsTheNextSet) {
    manager->StartTutorials("Town_1");
    engine.RunFor(3);
    EXPECT_FALSE(Shown()) << "Town_1 waits for the entry into the town";

    world.Open("Town");
    engine.RunFor(3.1); // the set's start delay of 2 s, then half of it again
    ASSERT_TRUE(Shown());
    auto* entry = game::UpdatePlayerName::instance();
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->onNameUpdate);
    EXPECT_FALSE(entry->isPackageItem);
    EXPECT_TRUE(entry->nameInputPanel.Get()->activeSelf());

    // Called as if the player had given a name: the callback the set left on the entry moves
    // progress from 1 to 2, writes it and asks for "Town_2".
    entry->onNameUpdate();
    EXPECT_EQ(TutorialsManager::Progress().progress, 2);
    const auto stored = Stored();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->progress, 2);
    EXPECT_EQ(manager->RequestedTutorials().back(), "Town_2");
}

struct GateCase {
    const char* name;
    const char* set;
    std::int32_t levelKnown;
    std::vector<std::int32_t> levelUps; // raised in order before the scene change
    bool enterTown;                     // the scene changes to the town after the level-ups
    int raises;                         // further raises of the entry into the town
    bool shown;
};

std::ostream& operator<<(std::ostream& out, const GateCase& c) {
    return out << c.name;
}

struct TutorialGateTest : TutorialSetsTest, ::testing::WithParamInterface<GateCase> {};

TEST_P(TutorialGateTest, StartsTheSetOnlyWhenItsGateOpens) {
    const GateCase& c = GetParam();
    // This entry comes before the request and so must not count: in "EventNotRaised" the player
    // already stands in the town and "Town_1" still waits.
    world.Open("Town");
    manager->levelsTutorials = {Set(c.set, {Line("Paladin", "one"), Line("Paladin", "two")})};
    TutorialsManager::SetCurrentLevel(c.levelKnown);
    manager->StartTutorials(c.set);
    for (std::int32_t level : c.levelUps)
        manager->onLevelUp.Raise(level);
    if (c.enterTown)
        world.Open("Town");
    for (int i = 0; i < c.raises; ++i)
        manager->onSceneChangedToTown.Raise();
    engine.RunFor(2);
    EXPECT_EQ(Shown(), c.shown);
    // Shown once: the first line, however often the event was raised.
    EXPECT_EQ(manager->dialogCounter(), c.shown ? 1u : 0u);
}

// "Town_8" belongs to level 3. A known level of 3 lets it start at once and a level-up to 3 opens
// it later, but a jump from 2 to 4 leaves it waiting, since the event has to carry that very
// level. "Town_3" waits for a saved formation, so entries into the town do not start it.
INSTANTIATE_TEST_SUITE_P(
    Gates, TutorialGateTest,
    ::testing::Values(GateCase{"UngatedStartsAtOnce", "Town_99", 1, {}, false, 0, true},
                      GateCase{"LevelAlreadyReached", "Town_8", 3, {}, false, 0, true},
                      GateCase{"LevelNotReached", "Town_8", 2, {}, false, 0, false},
                      GateCase{"LevelUpToTheLevel", "Town_8", 2, {3}, false, 0, true},
                      GateCase{"LevelUpJumpsOverTheLevel", "Town_8", 2, {4}, false, 0, false},
                      GateCase{"EventNotRaised", "Town_1", 1, {}, false, 0, false},
                      GateCase{"EventRaisedTwiceStartsOnce", "Town_1", 1, {}, false, 2, true},
                      GateCase{"OtherEventLeavesItWaiting", "Town_3", 1, {}, true, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TutorialSetsTest, RunsTheSetLineByLineWithTheScreenButtonAndItsActions) {
    world.Open("Town");
    manager->levelsTutorials = {Set(
        "Town_99", {Line("Paladin", "first", "Forge/Buildings"),
                    Line("Rogue", "second", "", {{"HighlightTarget", "Forge"}}, {{"EndHighlight", ""}})})};
    engine::Object& view = View().gameObject();
    // The speakers' pictures are matched by object name: the one named like the line's speaker is
    // switched on and the other off.
    engine::Object& paladin = view.AddChild("Paladin");
    engine::Object& rogue = view.AddChild("Rogue");
    View().speakersImages = {&paladin, &rogue};

    manager->StartTutorials("Town_99");
    EXPECT_TRUE(manager->TutorialInProgress());
    engine.RunFor(1.4);
    EXPECT_FALSE(Shown()) << "the lines wait one and a half start delays";
    engine.RunFor(0.2);
    ASSERT_TRUE(Shown());
    EXPECT_EQ(ShownText(), "first");
    EXPECT_EQ(View().speakerUI.Get()->characterPicture.Get()->sprite, "Characters/Paladin");
    auto* arrow = View().arrow.Get();
    EXPECT_EQ(arrow->target(), "Forge/Buildings");
    // A target names the object first and its parent second, so "Forge/Buildings" is the Forge
    // under Buildings, and the arrow is hung below it.
    EXPECT_EQ(arrow->gameObject().parent()->name(), "Forge");
    EXPECT_TRUE(paladin.activeSelf());
    EXPECT_FALSE(rogue.activeSelf());

    Tap();
    EXPECT_EQ(ShownText(), "second");
    EXPECT_EQ(arrow->target(), "") << "the line's own empty target wins over the start action";
    EXPECT_TRUE(rogue.activeSelf());
    EXPECT_FALSE(paladin.activeSelf());

    Tap();
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(manager->TutorialInProgress());
    // The arrow must go home when the set ends; left under the Forge, it would be lost with the
    // town scene.
    EXPECT_EQ(arrow->gameObject().parent(), View().arrow.Get()->defaultParent.Get());
}

TEST_F(TutorialSetsTest, AnArrowLeftInAClosedSceneIsBuiltAnewForTheNextSet) {
    world.Open("Town");
    manager->levelsTutorials = {Set("Town_98", {Line("Paladin", "here", "Forge")}),
                                Set("Town_99", {Line("Paladin", "again", "Forge")})};
    manager->StartTutorials("Town_98");
    engine.RunFor(1.6);
    ASSERT_EQ(View().arrow.Get()->target(), "Forge");

    // The first set is still on its line, so the arrow hangs under the Forge and goes away with
    // the closed town. The view's arrow is fetched again below because the old object is gone.
    world.Open("Map");
    world.Open("Town");
    manager->StartTutorials("Town_99");
    engine.RunFor(1.6);
    EXPECT_EQ(ShownText(), "again");
    ASSERT_NE(View().arrow.Get(), nullptr);
    EXPECT_EQ(View().arrow.Get()->target(), "Forge");
}

TEST_F(TutorialSetsTest, AMissingSetDoesNothing) {
    world.Open("Town");
    manager->StartTutorials("Town_42");
    engine.RunFor(5);
    EXPECT_EQ(manager->currentLevelTutorials(), nullptr);
    EXPECT_FALSE(manager->TutorialInProgress());
    EXPECT_FALSE(Shown());
}

TEST_F(TutorialSetsTest, TheLevelSetWaitsForThePrizeAndLevelUpPanelsAndForTheTown) {
    world.Open("Map");
    engine::Object& gifts = engine::Object::Create("ProgressiveRewards");
    auto& rewards = gifts.AddComponent<game::ProgressiveRewards>();
    rewards.prizePanel = &gifts.AddChild("PrizePanel");
    auto* effects = game::RewardUIEffectManager::Instance();
    ASSERT_NE(effects, nullptr);
    effects->ShowLevelUpanel(3, std::nullopt);
    manager->levelsTutorials = {Set("Town_8", {Line("Paladin", "one")})};
    // Level 3 opens the gate at once, which leaves three holds to be lifted one by one: the prize
    // panel, the level-up panel and the scene. The runs of 5 s are far past the 1.5 s the line
    // would need, so a counter of 0 comes from a hold.
    TutorialsManager::SetCurrentLevel(3);
    manager->StartTutorials("Town_8");
    engine.RunFor(5);
    EXPECT_TRUE(manager->TutorialInProgress());
    EXPECT_EQ(manager->dialogCounter(), 0u);

    rewards.prizePanel.Get()->SetActive(false);
    engine.RunFor(5);
    EXPECT_EQ(manager->dialogCounter(), 0u) << "the level-up panel is still open";
    ASSERT_TRUE(effects->levelUpPanelOpened());

    effects->CloseLevelUpPanel();
    engine.RunFor(5);
    EXPECT_EQ(manager->dialogCounter(), 0u) << "not in the town: waits for the next entry";

    world.Open("Town");
    engine.RunFor(1.6);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(ShownText(), "one");
}

TEST_F(TutorialSetsTest, ProgressWritesReachTheStore) {
    int completed = 0;
    manager->UpdateTutorialProgress(std::function<void()>([&] { ++completed; }));
    EXPECT_EQ(TutorialsManager::Progress().progress, 2);
    engine.RunFor(1);
    EXPECT_EQ(completed, 1);

    // Progress and combat tutorials share one record, so adding a stage must keep the 2 written
    // before.
    manager->UpdateCombatTutorialProgress("Stage3");
    auto stored = Stored();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->progress, 2);
    EXPECT_EQ(stored->combatTutorials, std::vector<std::string>{"Stage3"});

    manager->levelsTutorials = {Set("Map_3", {Line("Paladin", "map")})};
    // The string form also asks for the next set: the count goes from 2 to 3 and is joined to the
    // scene name, which gives "Map_3".
    manager->UpdateTutorialProgress(std::string("Map"));
    EXPECT_EQ(manager->RequestedTutorials().back(), "Map_3");
    stored = Stored();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->progress, 3);
}

} // namespace
