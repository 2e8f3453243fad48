// The first battle's guided layer on the tutorial battle scene: the opening delay, the sections and
// their battle-event triggers, the end-turn button and the board block between them, the scripted
// highlights and the finish that raises the progress and opens the town, on the virtual clock.
#include "battle/BattleScene.h"
#include "battle/Cell.h"
#include "battle/GridController.h"
#include "battle/UIManager.h"
#include "battle/ViewManager.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "missions/MissionsUpdateHandler.h"
#include "support/TestWorld.h"
#include "world/GameplayTutorialManager.h"
#include "world/SpeakerUIHandler.h"
#include "world/StoredTutorials.h"
#include "world/TutorialsManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using game::GameplayTutorialManager;
using game::GridController;
using game::StepAction;
using game::TutorialsProgress;
using game::UIManager;
using protocol::CellHighlight;
using testing::ElementsAre;
using testing::IsEmpty;

game::TutorialSection Section(std::vector<std::string> texts, std::string speaker = "Tamberlow") {
    game::TutorialSection section;
    for (std::string& text : texts) {
        game::TutorialDialog line;
        line.speakerCharacter = speaker;
        line.dialogText = std::move(text);
        section.dialogs.push_back(std::move(line));
    }
    return section;
}

// A new player in the tutorial battle scene, with eleven short sections: section n says "n.1" (and the
// sections 0 and 10 also "n.2").
class GameplayTutorialTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(world.SignInAsGuest().empty());
        world.Open("Login");
        game::TutorialsManager::Progress() = TutorialsProgress{0, false, false, std::vector<std::string>{}};
        world.Open(std::string(game::kTutorialBattleScene));
        ui = UIManager::Instance();
        tutorial = FindTutorial();
        ASSERT_TRUE(ui && tutorial);
        tutorial->tutorialSections.clear();
        for (int i = 0; i <= 10; ++i) {
            std::vector<std::string> texts{std::to_string(i) + ".1"};
            if (i == 0 || i == 10)
                texts.push_back(std::to_string(i) + ".2");
            tutorial->tutorialSections.push_back(Section(texts, i == 1 ? "Paladin" : "Tamberlow"));
        }
        engine.RunFrames(1); // Start
    }

    static game::TutorialsManager& Tutorials() { return *game::TutorialsManager::Instance(); }

    GameplayTutorialManager* FindTutorial() {
        engine::Scene& scene = engine.scenes().activeScene();
        for (std::size_t i = 0; i < scene.rootCount(); ++i)
            if (auto* found = scene.root(i).GetComponent<GameplayTutorialManager>())
                return found;
        return nullptr;
    }

    bool Shown() const { return tutorial->tutorialsUI->activeSelf(); }
    std::string Line() const { return tutorial->speakerUI->dialogText->text; }
    bool EndTurnClickable() const { return ui->view.endTurnButton->interactable; }
    void Next() { ASSERT_TRUE(tutorial->screenButton->Click()); }
    // Taps until the shown section ends.
    void ReadThrough() {
        for (int taps = 0; taps < 5 && tutorial->SectionShown(); ++taps)
            Next();
        ASSERT_FALSE(tutorial->SectionShown());
    }
    // The battle event a section waits for.
    void Raise(int section) {
        switch (section) {
        case 2:
            game::ViewManager::OnUnitMove().Raise();
            break;
        case 3:
        case 6:
        case 7:
            game::ViewManager::OnUnitAttack().Raise();
            break;
        case 4:
            ui->SetEndTurnButtonState(true, 30);
            break;
        case 9:
            game::ViewManager::OnUnitCastSkill().Raise();
            break;
        case 10:
            ui->StartRoutine(ui->DisplayGameEnd("", protocol::GameMode::Tutorial, true));
            engine.RunFor(1);
            break;
        default:
            FAIL() << "section " << section << " has no trigger";
        }
    }
    std::optional<TutorialsProgress> Stored() { return testing_support::StoredTutorials(world); }

    testing_support::TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    UIManager* ui = nullptr;
    GameplayTutorialManager* tutorial = nullptr;
};

// The comic plays for the opening delay with the board blocked; then the sections run in order, each
// on its event, with the end-turn button on only while the next section waits for the end of a turn or
// of the game; after the last one the progress is stored, the mission reported and the town opened.
TEST_F(GameplayTutorialTest, TheSectionsRunOnTheirEventsAndTheLastOneLeadsToTheTown) {
    std::vector<std::string> reports;
    game::MissionsUpdateHandler::missionsEvents(game::TaskType::Profile).Add([&](const auto& table) {
        for (const auto& [key, value] : table)
            reports.push_back(key + "=" + value);
    });
    EXPECT_TRUE(tutorial->comic->activeSelf());
    engine.RunFor(GameplayTutorialManager::kOpeningDelay - 0.5);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(ui->BlockingInput());
    EXPECT_FALSE(EndTurnClickable());

    engine.RunFor(1);
    ASSERT_TRUE(Shown());
    EXPECT_FALSE(tutorial->comic->activeSelf()) << "the sections take over from the comic";
    EXPECT_EQ(Line(), "0.1");
    EXPECT_TRUE(tutorial->speakersImages[0]->activeSelf());
    Next();
    EXPECT_EQ(Line(), "0.2");
    Next(); // section 1 has no trigger: it follows at once
    EXPECT_EQ(tutorial->currentSection(), 1);
    EXPECT_EQ(Line(), "1.1");
    EXPECT_TRUE(tutorial->speakersImages[1]->activeSelf()) << "the Paladin has the second portrait";
    EXPECT_FALSE(tutorial->speakersImages[0]->activeSelf());

    const std::map<int, bool> clickableWhileWaiting{{2, false}, {3, false}, {4, true}, {6, false},
                                                    {7, true},  {9, false}, {10, true}};
    for (const auto& [section, clickable] : clickableWhileWaiting) {
        SCOPED_TRACE("waiting for section " + std::to_string(section));
        ReadThrough();
        if (section == 6 || section == 9)
            ReadThrough(); // sections 5 and 8 opened as the one before ended
        EXPECT_EQ(tutorial->currentSection(), section);
        EXPECT_FALSE(Shown());
        EXPECT_FALSE(ui->BlockingInput());
        EXPECT_EQ(EndTurnClickable(), clickable);
        Raise(section);
        ASSERT_TRUE(Shown());
        EXPECT_EQ(Line(), std::to_string(section) + ".1");
        EXPECT_TRUE(ui->BlockingInput());
        if (section != 4) // the turn's own start switches the button on after the section did
            EXPECT_FALSE(EndTurnClickable());
    }
    EXPECT_THAT(reports, IsEmpty());
    ReadThrough();
    EXPECT_THAT(reports, ElementsAre("PassTutorial=1"));
    engine.RunFor(2);
    EXPECT_EQ(engine.scenes().activeScene().name(), "Town");
    EXPECT_EQ(game::TutorialsManager::Progress().progress, 1);
    ASSERT_TRUE(Stored());
    EXPECT_EQ(Stored()->progress, 1);
    EXPECT_THAT(Tutorials().RequestedTutorials(), ElementsAre("Town_1", "Map_1"));
}

// A section opens on the first of its events only, and events before the section before it ended are
// nobody's: they neither open a section early nor count later.
TEST_F(GameplayTutorialTest, ASectionOpensOnceOnTheFirstOfItsEventsAfterTheOneBeforeEnded) {
    engine.RunFor(GameplayTutorialManager::kOpeningDelay);
    game::ViewManager::OnUnitMove().Raise(); // while section 0 is shown
    ReadThrough();
    ReadThrough();
    EXPECT_EQ(tutorial->currentSection(), 2);
    EXPECT_FALSE(Shown());

    game::ViewManager::OnUnitMove().Raise();
    ReadThrough();
    game::ViewManager::OnUnitAttack().Raise();
    game::ViewManager::OnUnitAttack().Raise();
    EXPECT_EQ(tutorial->currentSection(), 3);
    EXPECT_EQ(Line(), "3.1");
    ReadThrough();
    game::ViewManager::OnUnitAttack().Raise(); // section 4 waits for a turn, not a blow
    EXPECT_EQ(tutorial->currentSection(), 4);
    EXPECT_FALSE(Shown());
}

// The scripted steps replace the server's highlight events they name with their one cell; the others
// keep the server's cells; every event counts, and a step off the board is logged and changes nothing.
TEST_F(GameplayTutorialTest, ScriptedStepsReplaceTheirHighlightEventsAndTheOthersKeepTheServersCells) {
    GridController::GenerateGrid({{-2.5f, -3.5f}, {1, 1}, {6, 8}, {0.1f, 0.1f}});
    auto& steps = const_cast<std::vector<StepAction>&>(tutorial->stepActions());
    ASSERT_FALSE(steps.empty()) << "the \"Actions\" resource reads";
    steps = {{1, {2, 3}, CellHighlight::Move}, {2, {9, 9}, CellHighlight::Attack}};
    const auto marks = [] {
        std::vector<std::string> marked;
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 6; ++column)
                if (game::Cell* cell = GridController::GetCell(row, column);
                    cell->CurrentHighlight() != CellHighlight::Idle)
                    marked.push_back(std::to_string(row) + "," + std::to_string(column) + ":" +
                                     std::to_string(static_cast<int>(cell->CurrentHighlight())));
        return marked;
    };
    const int before = tutorial->currentStep();

    GridController::HighlightCells({{3, 0}, {4, 1}}, CellHighlight::Select); // event 0: no step
    EXPECT_THAT(marks(), ElementsAre("3,0:1", "4,1:1"));
    GridController::HighlightCells({{3, 1}, {3, 2}, {2, 0}}, CellHighlight::Move); // event 1: one cell
    EXPECT_THAT(marks(), ElementsAre("3,2:3"));
    GridController::HighlightCells({{3, 3}}, CellHighlight::Attack); // event 2: its cell is off the board
    EXPECT_THAT(marks(), ElementsAre("3,2:3", "3,3:4"));
    EXPECT_EQ(tutorial->currentStep(), before + 3);
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "does not have").size(), 1u);
}

// The first selection of a unit moves the hint from the first finger to the second.
TEST_F(GameplayTutorialTest, TheFirstUnitSelectionSwapsTheFingers) {
    EXPECT_TRUE(tutorial->highlightFingers[0]->activeSelf());
    EXPECT_FALSE(tutorial->highlightFingers[1]->activeSelf());
    ui->UpdateSkillButton(nullptr);
    EXPECT_FALSE(tutorial->highlightFingers[0]->activeSelf());
    EXPECT_TRUE(tutorial->highlightFingers[1]->activeSelf());
    tutorial->highlightFingers[1]->SetActive(false);
    ui->UpdateSkillButton(nullptr);
    EXPECT_FALSE(tutorial->highlightFingers[1]->activeSelf()) << "only the first selection swaps them";
}

// When the progress cannot be stored the player stays in the battle with the time-out pop-up.
TEST_F(GameplayTutorialTest, AFailedProgressWriteKeepsThePlayerInTheBattle) {
    tutorial->tutorialSections.resize(1);
    engine.RunFor(GameplayTutorialManager::kOpeningDelay);
    world.backend().FailNext("UpdateUserData");
    ReadThrough();
    engine.RunFor(2);
    EXPECT_EQ(engine.scenes().activeScene().name(), game::kTutorialBattleScene);
    EXPECT_TRUE(world.log().Contains("Tutorial progress not saved"));
    EXPECT_FALSE(Stored());
}

// The shipped sections and steps read, and every line's text has its term.
TEST(GameplayTutorialContentTest, TheSectionsAndTheStepsOfTheAssetsRead) {
    testing_support::TestWorld world{{.gameScreens = true}};
    world.Open(std::string(game::kTutorialBattleScene));
    world.engine().RunFrames(1);
    engine::Scene& scene = world.engine().scenes().activeScene();
    GameplayTutorialManager* tutorial = nullptr;
    for (std::size_t i = 0; i < scene.rootCount() && !tutorial; ++i)
        tutorial = scene.root(i).GetComponent<GameplayTutorialManager>();
    ASSERT_TRUE(tutorial);
    EXPECT_EQ(tutorial->tutorialSections.size(), 11u);
    EXPECT_FALSE(tutorial->stepActions().empty());
    for (const auto& section : tutorial->tutorialSections)
        for (const auto& line : section.dialogs)
            EXPECT_NE(world.engine().localization().Translate(line.dialogText), line.dialogText);
}

} // namespace
