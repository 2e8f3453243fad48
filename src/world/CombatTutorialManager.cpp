/*
 * Shows a set of tutorial lines when a stage is set up, once per stage. The setup event leads to
 * CheckCombatTutorials, which looks for a set for that level, checks it against the player's
 * tutorial record and starts it. From then on each tap on the view's screen button calls
 * NextDialog, which shows the line at the counter and moves the counter on. The lines' own actions
 * go through TutorialsManager; without it the lines still show, but no action runs and nothing is
 * recorded.
 */
#include "world/CombatTutorialManager.h"

#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/UiBuild.h"
#include "net/NetworkHub.h"
#include "world/SpeakerUIHandler.h"
#include "world/TutorialViewHandler.h"
#include "world/TutorialsManager.h"

#include <algorithm>

namespace game {

void CombatTutorialManager::Start() {
    setupToken_ = NetworkHub::OnSetupGame().Add(
        [handle = engine::Handle<CombatTutorialManager>(this)](protocol::GameMode mode, int level) {
            if (CombatTutorialManager* manager = handle.Get())
                manager->CheckCombatTutorials(mode, level);
        });
}

void CombatTutorialManager::OnDestroy() {
    if (setupToken_)
        NetworkHub::OnSetupGame().Remove(*setupToken_);
    setupToken_.reset();
}

void CombatTutorialManager::CheckCombatTutorials(protocol::GameMode gameMode, std::int32_t level) {
    if (gameMode != protocol::GameMode::Stage)
        return;
    // Sets are keyed by text: level 3 looks for the levelIndex "3" and is recorded as "Stage3".
    const std::string index = std::to_string(level);
    const auto set = std::find_if(combatTutorials.begin(), combatTutorials.end(),
                                  [&](const LevelTutorials& each) { return each.levelIndex == index; });
    if (set == combatTutorials.end())
        return;
    TutorialsProgress& record = TutorialsManager::Progress();
    // Nothing shows once the tutorials are completed, or while the record has no list of combat
    // tutorials to check against.
    if (record.isCompleted || !record.combatTutorials)
        return;
    const std::string name = "Stage" + index;
    const auto& seen = *record.combatTutorials;
    if (std::find(seen.begin(), seen.end(), name) != seen.end())
        return;
    StartCombatTutorial(*set);
    // Recorded as soon as the set starts, not when its last line is left, so a set broken off
    // halfway counts as seen.
    if (TutorialsManager* manager = TutorialsManager::Instance())
        manager->UpdateCombatTutorialProgress(name);
    else
        engine::Log::Error("The stage-start set {} was shown but cannot be recorded: no tutorial service",
                           name);
}

void CombatTutorialManager::StartCombatTutorial(const LevelTutorials& set) {
    currentLevelTutorials_ = set;
    dialogCounter_ = 0;
    TutorialViewHandler* view = tutorialViewHandler.Get();
    if (view)
        if (engine::Button* button = view->screenButton.Get()) {
            // The same view serves every set, so the listener of an earlier set is removed first;
            // otherwise one tap would skip lines.
            button->onClick.RemoveAllListeners();
            button->onClick.AddListener(this, &CombatTutorialManager::NextDialog);
        }
    // The first line is filled in before the view is shown, so the view does not appear with old
    // content.
    NextDialog();
    if (view)
        engine::Show(view->tutorialsUI, true);
}

void CombatTutorialManager::NextDialog() {
    DisplayDialog();
    ++dialogCounter_;
}

void CombatTutorialManager::DisplayDialog() {
    if (!currentLevelTutorials_)
        return;
    // Copied: a line's action may replace the set.
    const LevelTutorials set = *currentLevelTutorials_;
    TutorialsManager* manager = TutorialsManager::Instance();
    const auto index = static_cast<std::size_t>(std::max(0, dialogCounter_));
    if (index > 0 && index - 1 < set.dialogs.size() && manager)
        manager->RunActions(set.dialogs[index - 1].endAction);
    TutorialViewHandler* view = tutorialViewHandler.Get();
    if (index >= set.dialogs.size()) {
        if (view)
            engine::Show(view->tutorialsUI, false);
        return;
    }
    const TutorialDialog& line = set.dialogs[index];
    if (manager)
        manager->RunActions(line.startAction);
    if (!view)
        return;
    if (SpeakerUIHandler* speaker = view->speakerUI.Get())
        speaker->SetDialog(line);
    // A portrait is matched by its object's name; if none bears the speaker's name, all are
    // hidden.
    for (const auto& portrait : view->speakersImages)
        if (engine::Object* object = portrait.Get())
            object->SetActive(object->name() == line.speakerCharacter);
}

CombatTutorialManager& CombatTutorialManager::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("CombatTutorialManager");
    auto& manager = root.AddComponent<CombatTutorialManager>();
    manager.tutorialViewHandler = &TutorialViewHandler::Build(root);
    // On a failed load the list stays empty, so CheckCombatTutorials finds no set and the stage
    // starts without lines.
    auto sets = engine::Engine::Current().resources().Load<TutorialSets>(kPath);
    if (sets)
        manager.combatTutorials = std::move(sets).value().sets;
    else
        engine::Log::Error("The stage-start sets do not load ({}); none will show", sets.error());
    return manager;
}

} // namespace game
