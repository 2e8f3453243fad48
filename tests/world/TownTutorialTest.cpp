// The town tutorial over the real town: the event gates of the formation, the stage and the guild, the
// lines' actions, and the sets of the assets walked against the town they point at.
#include "TownWorld.h"

#include "battle/GameController.h"
#include "core/LoadingManager.h"
#include "engine/UiBuild.h"
#include "heroes/TeamSelection.h"
#include "world/HighlightHandler.h"
#include "world/LevelPanel.h"
#include "world/TownBuildings.h"
#include "world/TutorialViewHandler.h"
#include "world/TutorialsManager.h"

#include <gmock/gmock.h>

#include <functional>
#include <map>

namespace world_test {
namespace {

using game::LevelTutorials;
using game::LineAction;
using game::TutorialDialog;
using game::TutorialsManager;

// Each line is spoken by "Paladin" and gets no arrowTarget, so a test built on these lines sees
// only the effect of the actions it passes.
TutorialDialog Line(std::string text, std::vector<LineAction> start = {}, std::vector<LineAction> end = {}) {
    TutorialDialog line;
    line.speakerCharacter = "Paladin";
    line.dialogText = std::move(text);
    line.startAction = std::move(start);
    line.endAction = std::move(end);
    return line;
}

struct TownTutorialTest : ::testing::Test, TownWorld {
    TutorialsManager* manager = nullptr;

    // The level is set before the town loads, because the building locks are checked once per
    // load. Level 1 leaves the guild locked, so a test that taps it has to raise the level and
    // open the town again.
    void SetUp() override {
        SetLevel(1);
        OpenTown();
        manager = TutorialsManager::Instance();
        ASSERT_NE(manager, nullptr);
    }
    bool Shown() { return manager->tutorialViewHandler.Get()->tutorialsUI.Get()->activeSelf(); }
    void Tap() { ASSERT_TRUE(manager->tutorialViewHandler.Get()->screenButton.Get()->Click()); }
    // Starts a one-line set with these actions and shows its line.
    void RunLine(std::vector<LineAction> start, std::vector<LineAction> end = {}) {
        // The manager's whole list is replaced, so the sets of the assets are gone after this.
        // "Town_99" waits for no event, and with a delay of 0.1 s its line comes after about 0.15
        // s, well inside the limit of 1 s below.
        manager->levelsTutorials = {
            LevelTutorials{"Town_99", 0.1f, {Line("line", std::move(start), std::move(end))}}};
        manager->StartTutorials("Town_99");
        ASSERT_TRUE(engine.RunUntil([&] { return manager->dialogCounter() == 1; }, 1.0));
    }
};

struct GateCase {
    const char* set;
    std::function<void(TownTutorialTest&)> raise;
};

std::ostream& operator<<(std::ostream& out, const GateCase& c) {
    return out << c.set;
}

struct TownTutorialGateTest : TownTutorialTest, ::testing::WithParamInterface<GateCase> {};

TEST_P(TownTutorialGateTest, TheSetStartsOnItsEventOnceHoweverOftenItIsRaised) {
    const GateCase& c = GetParam();
    SetLevel(9); // the guild is open
    // The locks follow the level only when the town loads, so the guild that SetUp left shut opens
    // with this second load. The manager found in SetUp stays in use across it.
    OpenTown();
    manager->levelsTutorials = {LevelTutorials{c.set, 0.5f, {Line("one"), Line("two")}}};
    manager->StartTutorials(c.set);
    // The lines would come 0.75 s after the start, one and a half times the 0.5 s delay, so a view
    // still hidden after 2 s is held by the gate and not by the delay.
    engine.RunFor(2);
    ASSERT_FALSE(Shown()) << "waits for its event";

    c.raise(*this);
    c.raise(*this);
    engine.RunFor(2);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(manager->dialogCounter(), 1u);
    // Raised once more with the first line on screen. The set has a second line so that a wrong
    // step forward would show as a counter of 2.
    c.raise(*this);
    engine.RunFor(2);
    EXPECT_EQ(manager->dialogCounter(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Gates, TownTutorialGateTest,
    ::testing::Values(GateCase{"Town_3",
                               [](TownTutorialTest& t) {
                                   // The formation as the screen saves it, through the backend.
                                   engine::Object& screen = engine::Object::Create("FormationScreen");
                                   // Saving goes through the backend, whose answer needs engine
                                   // time; the half second lets it arrive before the raise
                                   // returns.
                                   screen.AddComponent<game::TeamSelection>().SaveFormation();
                                   t.engine.RunFor(0.5);
                               }},
                      GateCase{"Map_5",
                               [](TownTutorialTest& t) {
                                   engine::Object& root = engine::Object::Create("Stage");
                                   root.AddComponent<game::GameController>().ClientLoseEndGame(
                                       protocol::GameMode::Stage);
                                   t.engine.RunFrames(1);
                               }},
                      GateCase{"Town_7",
                               [](TownTutorialTest& t) {
                                   // Click gives false on a locked building, so this works only
                                   // with the level 9 and the reload the test makes first.
                                   ASSERT_TRUE(t.ButtonOf("Guild").Click());
                                   t.engine.RunFrames(1);
                               }}),
    [](const auto& info) { return std::string(info.param.set); });

TEST_F(TownTutorialTest, TheBarracksTellTheirListeners) {
    int opened = 0;
    const auto token = game::TownBuildingController::AddOnBarracksOpened([&] { ++opened; });
    ASSERT_TRUE(ButtonOf("Barracks").Click());
    // The listener holds a reference to the local counter, so it has to go before the test ends.
    // Removing it between two taps also proves the token: the second tap leaves the count at 1.
    game::TownBuildingController::RemoveOnBarracksOpened(token);
    ASSERT_TRUE(ButtonOf("Barracks").Click());
    EXPECT_EQ(opened, 1);
}

TEST_F(TownTutorialTest, TheHighlightActionsDimTheTownAroundTheBuildingAndLiftTheDimAgain) {
    RunLine({{"HighlightTarget", "Map"}}, {{"EndHighlight", ""}});
    game::HighlightHandler* highlight = game::HighlightHandler::Instance();
    ASSERT_TRUE(highlight->blackPanel.Get()->activeSelf());
    engine::Object& content = *highlight->townContentPanel.Get();
    EXPECT_EQ(&content.child(content.childCount() - 1), &Building("Map"));
    // The set has one line, so this tap both runs its end action and closes the tutorial.
    Tap();
    EXPECT_FALSE(highlight->blackPanel.Get()->activeSelf());
    EXPECT_FALSE(Shown());
}

TEST_F(TownTutorialTest, TheFormationAndTheTownAreOpenedByTheirActions) {
    RunLine({{"OpenFormationPanel", ""}});
    engine.RunFrames(5);
    EXPECT_NE(engine.scenes().GetSceneByName("Formation"), nullptr);

    // Leaves the town first; otherwise the Town scene expected below would be active whatever the
    // action did.
    engine.scenes().LoadScene("Map");
    engine.RunFrames(2);
    RunLine({{"HeadToTown", ""}});
    // Checked straight after the line is shown, while the change of scene is still under way; the
    // ten frames that follow let it finish.
    EXPECT_TRUE(game::LoadingManager::Instance()->IsLoadingShown()) << "with the loading screen";
    engine.RunFrames(10);
    EXPECT_EQ(engine.scenes().activeScene().name(), "Town");
}

TEST_F(TownTutorialTest, TheLevelPanelActionOpensTheFirstStageWithoutAWayToCloseIt) {
    world.log().Clear();
    RunLine({{"OpenLevelPanel", ""}});
    EXPECT_TRUE(world.log().Contains("asks for the stage panel, but the scene has none"));

    engine::Object& root = engine::Object::Create("LevelPanel");
    auto& panel = root.AddComponent<game::LevelPanel>();
    panel.panel = &root.AddChild("Panel");
    panel.panel.Get()->SetActive(false);
    panel.closeButton = &engine::MakeButton(*panel.panel.Get(), "CloseButton", "Close");
    // Starting values the action has to overwrite: stage 7 must become 1 and both flags must drop
    // to false. Default values could match the expected ones by themselves and prove nothing.
    panel.selectedLevel = 7;
    panel.hardModeAvailable = true;
    panel.isFinished = true;
    RunLine({{"OpenLevelPanel", ""}});
    EXPECT_TRUE(panel.panel.Get()->activeSelf());
    EXPECT_EQ(panel.selectedLevel, 1);
    EXPECT_FALSE(panel.hardModeAvailable);
    EXPECT_FALSE(panel.isFinished);
    EXPECT_FALSE(panel.closeButton.Get()->gameObject().activeSelf());
}

TEST_F(TownTutorialTest, ActionsWithoutTheirScreenAreLoggedAndSkipped) {
    engine.scenes().LoadScene("Map");
    engine.RunFrames(2);
    world.log().Clear();
    // The highlight and the formation actions both need the town's highlight, which gives the two
    // errors counted below, while "Dance" matches no action. None of them may keep the line from
    // showing.
    RunLine({{"HighlightTarget", "Map"}, {"OpenFormationPanel", ""}, {"Dance", ""}});
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "needs the town's highlight").size(), 2u);
    EXPECT_TRUE(world.log().Contains("unknown action \"Dance\""));
    EXPECT_TRUE(Shown()) << "the line is shown all the same";
    EXPECT_TRUE(world.log().Faults().empty());
}

// What each set of the assets points at and where it leads, worked out from the tutorial's plan; every
// target must stand in the town, and from "Town_6" on each set leads on to the next town set.
struct SetCase {
    const char* set;
    const char* building; // the HighlightTarget of its first line
    // It is also the first part of the next set's name: a step from progress 2 with "Town" asks
    // for "Town_3", one with "Map" for "Map_3".
    const char* next;     // the scene of its final progress step
};
const SetCase kSets[] = {
    {"Town_2", "Formation", "Town"}, {"Town_3", "Map", "Map"},          {"Town_6", "Barracks", "Town"},
    {"Town_7", "Guild", "Town"},     {"Town_8", "Barracks", "Town"},    {"Town_9", "Armory", "Town"},
    {"Town_10", "Mine", "Town"},     {"Town_11", "TownShop", "Town"},   {"Town_12", "Arena", "Town"},
    {"Town_13", "Boss", "Town"},     {"Town_14", "Underworld", "Town"},
};

TEST_F(TownTutorialTest, EverySetOfTheAssetsPointsAtTheTownAndEndsWithAProgressStep) {
    const std::vector<LevelTutorials>& sets = manager->levelsTutorials;
    world.log().Clear();
    for (const SetCase& c : kSets) {
        SCOPED_TRACE(c.set);
        auto found = std::find_if(sets.begin(), sets.end(),
                                  [&](const LevelTutorials& set) { return set.levelIndex == c.set; });
        ASSERT_NE(found, sets.end());
        ASSERT_FALSE(found->dialogs.empty());
        std::vector<LineAction> highlights;
        for (const TutorialDialog& line : found->dialogs) {
            if (!line.arrowTarget.empty())
                EXPECT_NE(game::HighlightHandler::GetSceneTarget(line.arrowTarget), nullptr)
                    << line.arrowTarget;
            // Start actions before end actions, line after line, is the order of play, so the
            // first entry gathered is the first building the set highlights.
            for (const auto* actions : {&line.startAction, &line.endAction})
                for (const LineAction& action : *actions)
                    if (action.action == "HighlightTarget") {
                        highlights.push_back(action);
                        EXPECT_NE(game::HighlightHandler::GetSceneTarget(action.argument), nullptr);
                    }
        }
        ASSERT_FALSE(highlights.empty());
        EXPECT_EQ(highlights.front().argument, c.building);
        // The progress step must be the very last end action: it asks for the next set, so nothing
        // of this one may follow it.
        const std::vector<LineAction>& last = found->dialogs.back().endAction;
        ASSERT_FALSE(last.empty());
        EXPECT_EQ(last.back(), (LineAction{"UpdateTutorialProgress", c.next}));
        // A set the player's level starts points at what that level opens.
        if (auto level = manager->townProgressLevels.find(c.set); level != manager->townProgressLevels.end())
            if (const game::TownBuildingRow* row = game::FindTownBuilding(c.building);
                row && row->lock.unlockLevel)
                EXPECT_EQ(row->lock.unlockLevel, level->second);
    }
    EXPECT_TRUE(world.log().Of(engine::LogType::Error).empty());
}

} // namespace
} // namespace world_test
