/*
 * Runs the first battle's tutorial as a chain of callbacks. Start shows the comic, blocks the
 * board and, after a delay, opens section 0; each tap on the screen button then moves one line
 * forward until the section runs out. EndSection unblocks the board and either waits for the
 * battle event tied to the next section number or opens that section directly. When no section is
 * left, the progress is saved and the town is loaded. Separately, a counter of highlight events
 * decides when a scripted cell replaces the highlighted ones.
 */
#include "world/GameplayTutorialManager.h"

#include "battle/Cell.h"
#include "battle/GridController.h"
#include "battle/UIManager.h"
#include "core/LoadingManager.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/JsonHelper.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/UiBuild.h"
#include "missions/MissionTracker.h"
#include "world/PointingArrowController.h"
#include "world/SpeakerUIHandler.h"
#include "world/TutorialViewHandler.h"

#include <algorithm>
#include <memory>

namespace game {

namespace {

constexpr const char* kTownScene = "Town";

} // namespace

// ---- Life cycle ----

void GameplayTutorialManager::OnEnable() {
    // The event is reached without a grid object and the listener captures this manager, so the
    // token is kept for OnDisable to remove it; otherwise the event could call a manager that is
    // gone.
    highlightToken_ = GridController::OnCellsHighlight().Add(
        [this](const std::vector<Cell*>& cells) { OnCellsHighlight(cells); });
    // Scripted steps are matched by this count, so enabling the manager again replays the script
    // from step 0.
    currentStep_ = 0;
}

void GameplayTutorialManager::OnDisable() {
    // The exchange empties the member before the token is used, so a second call finds nothing to
    // remove.
    if (highlightToken_)
        GridController::OnCellsHighlight().Remove(*std::exchange(highlightToken_, std::nullopt));
}

void GameplayTutorialManager::Start() {
    UIManager* ui = UIManager::Instance();
    // Without the interface nothing below runs: no comic, no triggers and no opening routine, so
    // no section opens.
    if (!ui) {
        engine::Log::Error("First-battle tutorial: there is no battle interface to guide");
        return;
    }
    ui_ = engine::Handle<UIManager>(ui);
    // Build leaves this handle unset. It has to be filled before SetEndTurnClickable below, which
    // does nothing without a button.
    if (!endTurnButton.Get())
        endTurnButton = ui->view.endTurnButton;
    engine::Show(comic, true);
    SetEndTurnClickable(false);
    // The board stays blocked through the whole opening; the first release comes from EndSection
    // of section 0.
    SetBlockingInput(true);
    unitSelectedToken_ = ui->AddOnUnitSelected([this] { OnUnitSelected(); });
    BuildTriggers(*ui);
    LoadStepActions();
    StartRoutine(OpenAfterDelay());
}

void GameplayTutorialManager::OnDestroy() {
    StopListening();
}

// Takes back the listeners still registered on the interface: the one for the first selected unit
// and the one the next section waits on. Both capture this manager, so they must not outlive it.
// When the interface no longer resolves there is nothing to remove them from.
void GameplayTutorialManager::StopListening() {
    UIManager* ui = ui_.Get();
    if (!ui)
        return;
    if (unitSelectedToken_)
        ui->RemoveOnUnitSelected(*std::exchange(unitSelectedToken_, std::nullopt));
    if (waiting_) {
        const auto [section, token] = *std::exchange(waiting_, std::nullopt);
        if (auto trigger = sectionsStartTriggers_.find(section); trigger != sectionsStartTriggers_.end())
            trigger->second.remove(token);
    }
}

// Wraps each add and remove method of the interface as a pair of plain functions, so
// ListenForNextSection can subscribe by section number alone. The pairs hold a handle, not a
// pointer: once the interface is gone, adding returns an empty token and removing does nothing.
void GameplayTutorialManager::BuildTriggers(UIManager& ui) {
    const engine::Handle<UIManager> held(&ui);
    const auto list = [held](auto add, auto remove) {
        return TriggerPair{[held, add](std::function<void()> listener) {
                               UIManager* target = held.Get();
                               return target ? (target->*add)(std::move(listener)) : engine::EventToken{};
                           },
                           [held, remove](engine::EventToken token) {
                               if (UIManager* target = held.Get())
                                   (target->*remove)(token);
                           }};
    };
    const TriggerPair moved = list(&UIManager::AddOnUnitMoved, &UIManager::RemoveOnUnitMoved);
    const TriggerPair attacked = list(&UIManager::AddOnUnitAttacked, &UIManager::RemoveOnUnitAttacked);
    const TriggerPair endTurn =
        list(&UIManager::AddOnLocalPlayerEndTurn, &UIManager::RemoveOnLocalPlayerEndTurn);
    const TriggerPair castSkill = list(&UIManager::AddOnUnitCastSkill, &UIManager::RemoveOnUnitCastSkill);
    const TriggerPair gameEnd = list(&UIManager::AddOnGameEnd, &UIManager::RemoveOnGameEnd);
    // The key is the section to be opened, not the one that has just ended. Sections 1, 5 and 8
    // have no entry and so follow the previous one directly, while section 0 is opened by
    // OpenAfterDelay. Attack is listed three times, for 3, 6 and 7, and each wait takes one fresh
    // event.
    sectionsStartTriggers_ = {{2, moved},    {3, attacked},  {4, endTurn}, {6, attacked},
                              {7, attacked}, {9, castSkill}, {10, gameEnd}};
}

// Either failure leaves the list empty; OnCellsHighlight then finds no action for any step, and
// the sections run as usual.
void GameplayTutorialManager::LoadStepActions() {
    auto text = engine::Engine::Current().resources().LoadText(kActionsResource);
    if (!text) {
        engine::Log::Error("First-battle tutorial: the scripted highlights do not load ({}); the server's "
                           "highlights stay",
                           text.error());
        return;
    }
    auto steps = engine::JsonHelper::FromJson<StepAction>(*text);
    if (!steps) {
        engine::Log::Error("First-battle tutorial: the scripted highlights do not read ({}); the server's "
                           "highlights stay",
                           steps.error());
        return;
    }
    stepActions_ = std::move(steps).value();
}

// ---- The board ----

void GameplayTutorialManager::OnCellsHighlight(const std::vector<Cell*>&) {
    // Every event advances the count, even one without a scripted action. With actions for steps 0
    // and 2, the second event is left alone and the third is replaced.
    const std::int32_t step = currentStep_++;
    const auto found = std::find_if(stepActions_.begin(), stepActions_.end(),
                                    [step](const StepAction& action) { return action.step == step; });
    if (found == stepActions_.end())
        return;
    // GetCell takes the row first, so y goes before x.
    Cell* cell = GridController::GetCell(found->cell.y, found->cell.x);
    if (!cell) {
        engine::Log::Error(
            "First-battle tutorial: step {} names cell ({}, {}), which the board does not have; "
            "the server's highlights stay",
            step, found->cell.y, found->cell.x);
        return;
    }
    // The reset comes after the cell is found, so a wrong cell in the script does not leave the
    // board with no highlight at all.
    GridController::ResetHighlight();
    GridController::HighlightCell(*cell, found->cellHighlight);
}

// Swaps the pointing fingers on the first selected unit, then unsubscribes, so later selections do
// not come here.
void GameplayTutorialManager::OnUnitSelected() {
    engine::Show(highlightFingers[0], false);
    engine::Show(highlightFingers[1], true);
    if (UIManager* ui = ui_.Get(); ui && unitSelectedToken_)
        ui->RemoveOnUnitSelected(*std::exchange(unitSelectedToken_, std::nullopt));
}

// ---- Sections ----

engine::Routine GameplayTutorialManager::OpenAfterDelay() {
    co_await engine::WaitForSeconds{kOpeningDelay};
    // The comic tells the story for as long as the opening lasts; the sections take over from it.
    engine::Show(comic, false);
    StartSection();
}

void GameplayTutorialManager::StartSection() {
    // Reached with an empty list when Build could not load the sections, and also when a trigger
    // exists for a number past the last section. With ten sections, 0 to 9, the game-end trigger
    // of 10 still fires, and 10 >= 10 leads to the save.
    if (currentSection_ < 0 || static_cast<std::size_t>(currentSection_) >= tutorialSections.size()) {
        SaveToServer();
        return;
    }
    currentDialog_ = 0;
    currentTutorialSection_ = tutorialSections[static_cast<std::size_t>(currentSection_)];
    // Has to be set before the NextDialog call below, which ignores calls while no section is
    // shown.
    sectionShown_ = true;
    if (engine::Button* button = screenButton.Get()) {
        // The same button serves every section; without clearing it, the second section would
        // advance two lines on one tap.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener(this, &GameplayTutorialManager::NextDialog);
    }
    NextDialog();
    SetBlockingInput(true);
    SetEndTurnClickable(false);
    engine::Show(tutorialsUI, true);
}

void GameplayTutorialManager::NextDialog() {
    if (!sectionShown_)
        return;
    if (DisplayDialog())
        ++currentDialog_;
}

bool GameplayTutorialManager::DisplayDialog() {
    if (PointingArrowController* pointer = arrow.Get())
        pointer->ResetArrow();
    const std::vector<TutorialDialog>& lines = currentTutorialSection_.dialogs;
    const auto index = static_cast<std::size_t>(currentDialog_);
    if (index > 0 && index - 1 < lines.size())
        RunActions(lines[index - 1].endAction);
    if (index >= lines.size()) {
        EndSection();
        return false;
    }
    const TutorialDialog line = lines[index];
    RunActions(line.startAction);
    if (SpeakerUIHandler* speaker = speakerUI.Get())
        speaker->SetDialog(line);
    // Set after the start actions, so the line's own target is the last one the arrow is given in
    // this step.
    if (PointingArrowController* pointer = arrow.Get())
        pointer->UpdateArrowTarget(line.arrowTarget, line.up);
    const bool paladin = line.speakerCharacter == kPaladin;
    engine::Show(speakersImages[0], !paladin);
    engine::Show(speakersImages[1], paladin);
    return true;
}

// Hands the board back to the player. The end-turn button is switched on before
// ListenForNextSection, which may switch it off again for the coming wait; in the other order the
// player could end the turn too early. The section number also has to be raised first, because the
// trigger is looked up by it.
void GameplayTutorialManager::EndSection() {
    if (PointingArrowController* pointer = arrow.Get())
        pointer->ResetArrow();
    sectionShown_ = false;
    SetBlockingInput(false);
    SetEndTurnClickable(true);
    engine::Show(tutorialsUI, false);
    ++currentSection_;
    ListenForNextSection();
}

void GameplayTutorialManager::ListenForNextSection() {
    const auto trigger = sectionsStartTriggers_.find(currentSection_);
    if (trigger != sectionsStartTriggers_.end()) {
        const std::int32_t section = currentSection_;
        // The button stays on only while waiting for 4, which opens on the end of the turn, and
        // for 7 and 10. After section 1, for example, the wait for 2 needs a move, so the button
        // goes off.
        if (section != 4 && section != 7 && section != 10)
            SetEndTurnClickable(false);
        // One listener that removes itself: the section opens on the first such event only.
        auto token = std::make_shared<engine::EventToken>();
        *token = trigger->second.add([this, token, section] {
            if (auto found = sectionsStartTriggers_.find(section); found != sectionsStartTriggers_.end())
                found->second.remove(*token);
            waiting_.reset();
            StartSection();
        });
        // Remembered so that StopListening can withdraw the listener if the manager is destroyed
        // while waiting; the listener clears it when it fires.
        waiting_ = std::make_pair(section, *token);
        return;
    }
    // No event is tied to this number: an existing section opens at once, and past the last one
    // the tutorial is saved.
    if (static_cast<std::size_t>(currentSection_) < tutorialSections.size()) {
        StartSection();
        return;
    }
    SaveToServer();
}

// Runs a line's actions in their listed order. Names must match exactly; an unknown one is logged
// and the rest still run.
void GameplayTutorialManager::RunActions(const std::vector<LineAction>& actions) {
    for (const LineAction& action : actions) {
        if (action.action == "NextDialog") {
            NextDialog();
        } else if (action.action == "HighlightTarget") {
            if (PointingArrowController* pointer = arrow.Get())
                pointer->UpdateArrowTarget(action.argument, false);
        } else if (action.action == "EndHighlight") {
            if (PointingArrowController* pointer = arrow.Get())
                pointer->ResetArrow();
        } else {
            engine::Log::Warning("First-battle tutorial: line action \"{}\" does nothing here; skipped",
                                 action.action);
        }
    }
}

// ---- The end ----

void GameplayTutorialManager::SaveToServer() {
    // Reported before the service check, so the mission update is made even when the progress
    // cannot be raised.
    MissionTracker(TaskType::Profile).UpdateMission(kMissionKey, "1");
    TutorialsManager* tutorials = TutorialsManager::Instance();
    if (!tutorials) {
        engine::Log::Error("First-battle tutorial: no tutorial service to raise the progress; the player "
                           "stays in the battle");
        return;
    }
    // The callback captures nothing and looks both services up again when it runs, so it does not
    // depend on this manager still existing by then.
    tutorials->UpdateTutorialProgress(std::function<void()>([] {
        if (LoadingManager* loading = LoadingManager::Instance())
            loading->LoadScene(kTownScene, true);
        else
            engine::Log::Error("First-battle tutorial: no loading service to open the town");
        if (TutorialsManager* service = TutorialsManager::Instance())
            service->SetupTutorials();
    }));
}

void GameplayTutorialManager::SetEndTurnClickable(bool clickable) {
    if (engine::Button* button = endTurnButton.Get())
        button->interactable = clickable;
}

void GameplayTutorialManager::SetBlockingInput(bool block) {
    if (UIManager* ui = ui_.Get())
        ui->SetBlockingInput(block);
}

// ---- Building ----

GameplayTutorialManager& GameplayTutorialManager::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("GameplayTutorial");
    // Over the battle interface, so the comic and the sections cover its buttons.
    root.AddComponent<engine::Canvas>().sortingOrder = kSortingOrder;
    auto& manager = root.AddComponent<GameplayTutorialManager>();
    if (auto content =
            engine::Engine::Current().resources().Load<FirstBattleTutorial>(FirstBattleTutorial::kPath))
        manager.tutorialSections = std::move(content).value().sections;
    else
        engine::Log::Error("First-battle tutorial: the sections do not load ({}); it finishes at once",
                           content.error());

    // Only the first finger starts visible; OnUnitSelected later hides it and shows the second.
    for (std::size_t i = 0; i < manager.highlightFingers.size(); ++i) {
        engine::Image& finger = engine::MakeImage(root, i == 0 ? "SelectFinger" : "MoveFinger", "Finger");
        finger.described = true;
        finger.gameObject().SetActive(i == 0);
        manager.highlightFingers[i] = &finger.gameObject();
    }

    engine::Object& comic = engine::MakePanel(root, "Comic");
    comic.SetActive(false);
    engine::MakeImage(comic, "Page", "Comic_FirstBattle").described = true;
    engine::Button& close = engine::MakeButton(comic, "Continue", "Continue");
    // Lets the player close the comic early. This only hides it: the opening delay keeps running,
    // and the first section still waits for its end.
    close.onClick.AddListener([held = engine::Handle<engine::Object>(&comic)] { engine::Show(held, false); });
    manager.comic = &comic;

    TutorialViewHandler& view = TutorialViewHandler::Build(root);
    manager.tutorialsUI = view.tutorialsUI;
    manager.speakerUI = view.speakerUI;
    manager.screenButton = view.screenButton;
    manager.arrow = view.arrow;
    // The portraits are children of the conversation overlay, so hiding that hides them too. Both
    // start off until DisplayDialog picks one for the line.
    if (engine::Object* ui = view.tutorialsUI.Get()) {
        engine::Image& speaker = engine::MakeImage(*ui, "SpeakerPortrait", "Characters/Tamberlow");
        engine::Image& paladin = engine::MakeImage(*ui, "PaladinPortrait", "Characters/Paladin");
        speaker.gameObject().SetActive(false);
        paladin.gameObject().SetActive(false);
        manager.speakersImages = {engine::Handle<engine::Object>(&speaker.gameObject()),
                                  engine::Handle<engine::Object>(&paladin.gameObject())};
    }
    return manager;
}

} // namespace game
