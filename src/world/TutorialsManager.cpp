/*
 * Carries the player through the tutorials, from the record read at login to the dialog lines on
 * screen. CalibrateTutorialProgress fills the static state and picks where the player goes;
 * StartTutorials then makes a dialog set current and holds it behind a level gate, an event gate
 * or none. Once the way is free, StartDialogs begins the delays and DisplayDialog steps through
 * the lines, whose actions can raise the stored progress and start the next set. There is one
 * current set, one line counter and one routine, so starting another set replaces the one before.
 * Awake has to load the sets first, or no name is found.
 */
#include "world/TutorialsManager.h"

#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "backend/UpdatePlayerName.h"
#include "battle/GameController.h"
#include "core/LoadingManager.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Numbers.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Statics.h"
#include "engine/UiBuild.h"
#include "heroes/TeamSelection.h"
#include "missions/ProgressiveRewards.h"
#include "missions/RewardUIEffectManager.h"
#include "platform/backend/BackendClient.h"
#include "world/HighlightHandler.h"
#include "world/LevelPanel.h"
#include "world/PointingArrowController.h"
#include "world/SpeakerUIHandler.h"
#include "world/TownBuildingController.h"
#include "world/TutorialViewHandler.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

namespace game {

namespace {

constexpr const char* kTownScene = "Town";
constexpr const char* kMapScene = "Map";

struct State {
    TutorialsProgress tutorialsProgress;
    std::int32_t currentLevel = 0;
    std::int32_t tutorialProgress = 0;
};

engine::Static<State> state;

// The legacy step, 0 when absent or unreadable.
std::int32_t ReadLegacyStep(const platform::backend::UserData& answer) {
    const std::string* text = platform::backend::FindValue(answer, TutorialsProgress::kLegacyKey);
    if (!text)
        return 0;
    if (auto step = engine::ParseInt32(*text))
        return *step;
    engine::Log::Error("Player data \"{}\" is no whole number; read as 0", TutorialsProgress::kLegacyKey);
    return 0;
}

// The stored record, or a fresh one when absent or unreadable.
TutorialsProgress ReadStoredRecord(const platform::backend::UserData& answer) {
    const std::string* text = platform::backend::FindValue(answer, TutorialsProgress::kKey);
    if (!text)
        return {};
    auto read = engine::ReadRecord<TutorialsProgress>(*text);
    if (!read) {
        engine::Log::Error("Player data \"{}\" does not read ({}); read as absent", TutorialsProgress::kKey,
                           read.error());
        return {};
    }
    TutorialsProgress record = std::move(read).value();
    // A negative counter would skip the first battle and ask for sets that cannot exist.
    if (record.progress < 0) {
        engine::Log::Error("Player data \"{}\" has progress {}; read as 0", TutorialsProgress::kKey,
                           record.progress);
        record.progress = 0;
    }
    return record;
}

// The login-time completion write: its outcome only reaches the log, the login goes on either way.
void StoreRecord(const TutorialsProgress& record) {
    auto* backend = platform::backend::CurrentBackend();
    if (!backend) {
        engine::Log::Error("Tutorial progress not saved: no backend");
        return;
    }
    backend->UpdateUserData({{TutorialsProgress::kKey, engine::WriteRecord(record)}}, {},
                            [](const platform::backend::BackendError& error) {
                                engine::Log::Warning("Tutorial progress not saved: {}", error.name);
                            });
}

// Calling an empty std::function throws, so callers may leave an action out and pass it through
// here.
void Run(const std::function<void()>& action) {
    if (action)
        action();
}

} // namespace

TutorialsProgress& TutorialsManager::Progress() {
    return state->tutorialsProgress;
}

std::int32_t TutorialsManager::LegacyTutorialProgress() {
    return state->tutorialProgress;
}

std::int32_t TutorialsManager::CurrentLevel() {
    return state->currentLevel;
}

bool TutorialsManager::TutorialsOver() {
    const TutorialsProgress& record = state->tutorialsProgress;
    // The comparison is strict: with kLastProgress at 6, progress 6 still counts as running and 7
    // as over.
    return record.isCompleted || record.progress > kLastProgress;
}

void TutorialsManager::CalibrateTutorialProgress(const platform::backend::UserData& answer,
                                                 std::function<void()> loadGameplayTutorial,
                                                 std::function<void()> loadTownScene) {
    State& s = *state;
    s.tutorialProgress = ReadLegacyStep(answer);
    s.tutorialsProgress = ReadStoredRecord(answer);

    TutorialsProgress& record = s.tutorialsProgress;
    // The legacy step counts only while the new record has no progress. Step 3 with progress 0
    // completes the record, but step 3 with progress 2 does not, and the player goes on with the
    // town sets. The level test ignores both values, and it reads the profile, so the profile has
    // to be filled before this call.
    const bool legacyDone = s.tutorialProgress >= kLegacyCompletedStep && record.progress < 1;
    if (legacyDone || Profile::GetProfileData().level >= kCompletedLevel) {
        record.isCompleted = true;
        StoreRecord(record);
    }

    if (record.isCompleted) {
        Run(loadTownScene);
    } else if (record.progress != 0) {
        Run(loadTownScene);
        // Looked up after the action, which may have replaced the scene the service was built in.
        if (TutorialsManager* manager = Instance())
            manager->SetupTutorials();
        else
            engine::Log::Error("No tutorial service: the town tutorials of progress {} do not start",
                               record.progress);
    } else {
        Run(loadGameplayTutorial);
    }
}

void TutorialsManager::SetCurrentLevel(std::int32_t level) {
    state->currentLevel = level;
}

void TutorialsManager::SetupTutorials() {
    const std::int32_t progress = state->tutorialsProgress.progress;
    // Progress 0 and 1 both give set 1, while progress 3 gives "Town_3" and "Map_3". Only the name
    // is raised to 1; the record keeps its own value.
    const std::int32_t set = progress < 2 ? 1 : progress;
    StartTutorials(fmt::format("Town_{}", set));
    StartTutorials(fmt::format("Map_{}", set));
}

// The name is noted before the lookup, so RequestedTutorials also lists names that have no set. A
// set that is found becomes current, with its counter at 0, even while its gate is still shut; the
// gates decide only when its lines begin.
void TutorialsManager::StartTutorials(const std::string& name) {
    requestedTutorials_.push_back(name);
    auto found = std::find_if(levelsTutorials.begin(), levelsTutorials.end(),
                              [&](const LevelTutorials& set) { return set.levelIndex == name; });
    if (found == levelsTutorials.end())
        return;
    currentLevelTutorials_ = *found;
    dialogCounter_ = 0;
    // Without this, a tap on the button could step through the new set before its gate opens.
    // ShowAfterDelay binds the button again.
    if (TutorialViewHandler* view = tutorialViewHandler.Get())
        if (engine::Button* button = view->screenButton.Get())
            button->onClick.RemoveAllListeners();

    // The level table is asked first, so a name found in it never reaches the event triggers. For
    // "Town_10", which needs level 4, a player at level 4 or above goes straight to the panel
    // wait, while one at level 3 gets a listener for level-ups. A listener that is already waiting
    // is reused, because CheckRequiredLevel looks at whichever set is current when the event
    // arrives.
    if (auto level = townProgressLevels.find(name); level != townProgressLevels.end()) {
        if (state->currentLevel >= level->second) {
            StartPanelWait();
        } else if (!levelGateToken_) {
            levelGateToken_ = onLevelUp.Add(this, &TutorialsManager::CheckRequiredLevel);
        }
    } else if (auto trigger = townTutorialsTriggers.find(name); trigger != townTutorialsTriggers.end()) {
        // One listener that removes itself: raising the event twice starts the set once.
        auto token = std::make_shared<engine::EventToken>();
        // The token is shared because the listener exists before add returns the token it must
        // remove itself with. The remove function is copied into the listener, so the listener
        // does not depend on the map entry.
        TriggerPair pair = trigger->second;
        *token = pair.add([this, token, remove = pair.remove] {
            remove(*token);
            StartDialogs();
        });
    } else {
        StartDialogs();
    }
}

void TutorialsManager::CheckRequiredLevel(std::int32_t level) {
    if (!currentLevelTutorials_)
        return;
    auto required = townProgressLevels.find(currentLevelTutorials_->levelIndex);
    // Equal, not at least: a level-up that jumps over the level leaves the set to the next login.
    if (required == townProgressLevels.end() || level != required->second)
        return;
    // The exchange empties the member before Remove runs, so a later StartTutorials sees no
    // waiting gate and can add a new one.
    if (levelGateToken_)
        onLevelUp.Remove(*std::exchange(levelGateToken_, std::nullopt));
    StartPanelWait();
}

// Gives null when there is no overlay, or when the arrow is gone and the panel to rebuild it under
// is gone too.
PointingArrowController* TutorialsManager::Arrow() {
    TutorialViewHandler* view = tutorialViewHandler.Get();
    if (!view)
        return nullptr;
    // The arrow lives under the control it points at, so a scene change can take it away: build anew.
    if (!view->arrow.Get())
        if (engine::Object* ui = view->tutorialsUI.Get())
            view->arrow = &PointingArrowController::Build(*ui);
    return view->arrow.Get();
}

bool TutorialsManager::LevelUpPanelOpen() {
    const RewardUIEffectManager* effects = RewardUIEffectManager::Instance();
    return effects && effects->levelUpPanelOpened();
}

void TutorialsManager::StartPanelWait() {
    tutorialInProgress_ = true;
    // The panel wait and the delay before the lines share routine_, so whichever starts stops the
    // other and two sets cannot count down side by side.
    StopRoutine(routine_);
    routine_ = StartRoutine(WaitOpenPanels());
}

// The prize panel is waited for first and the level-up panel second; the prize panel is not
// checked again after that. In the town the lines then start at once. In another scene a listener
// that removes itself starts them on the next entry to the town.
engine::Routine TutorialsManager::WaitOpenPanels() {
    co_await engine::WaitWhile{[] { return ProgressiveRewards::PrizePanelShown(); }};
    co_await engine::WaitWhile{[] { return LevelUpPanelOpen(); }};
    if (engine::Engine::Current().scenes().activeScene().name() == kTownScene) {
        StartDialogs();
        co_return;
    }
    auto token = std::make_shared<engine::EventToken>();
    *token = onSceneChangedToTown.Add([this, token] {
        onSceneChangedToTown.Remove(*token);
        StartDialogs();
    });
}

void TutorialsManager::StartDialogs() {
    if (!currentLevelTutorials_)
        return;
    TutorialViewHandler* view = tutorialViewHandler.Get();
    // Reset before the delay begins, so the arrow of an earlier line is not left in place through
    // the wait. Arrow() may build a new one here.
    if (view)
        if (PointingArrowController* arrow = Arrow())
            arrow->ResetArrow();
    tutorialInProgress_ = true;
    StopRoutine(routine_);
    routine_ = StartRoutine(ShowAfterDelay(currentLevelTutorials_->startDelay));
}

// The level-up panel is checked after the first delay, since it can open during that time, and
// half the delay follows once it is closed. A startDelay of 2 gives 2 seconds, then the wait for
// the panel, then 1 more second.
engine::Routine TutorialsManager::ShowAfterDelay(float startDelay) {
    co_await engine::WaitForSeconds{startDelay};
    co_await engine::WaitWhile{[] { return LevelUpPanelOpen(); }};
    co_await engine::WaitForSeconds{startDelay * 0.5};
    TutorialViewHandler* view = tutorialViewHandler.Get();
    if (view)
        if (engine::Button* button = view->screenButton.Get()) {
            // Cleared first so that DisplayDialog is bound once; a second listener would move two
            // lines forward on one tap.
            button->onClick.RemoveAllListeners();
            button->onClick.AddListener(this, &TutorialsManager::DisplayDialog);
        }
    // The first step is made here and not by a tap, so the first line is filled in before the
    // overlay is shown.
    DisplayDialog();
    if (view)
        engine::Show(view->tutorialsUI, true);
}

void TutorialsManager::DisplayDialog() {
    if (!currentLevelTutorials_)
        return;
    // Copied: a line's action may start another set, which replaces the current one.
    const LevelTutorials set = *currentLevelTutorials_;
    // Raised before any action runs, because a "NextDialog" action calls this method again from
    // inside it and must get the following line, not the same one.
    const std::size_t index = dialogCounter_++;
    if (index > 0 && index - 1 < set.dialogs.size())
        RunActions(set.dialogs[index - 1].endAction);
    TutorialViewHandler* view = tutorialViewHandler.Get();
    PointingArrowController* arrow = Arrow();
    if (index >= set.dialogs.size()) {
        if (arrow)
            arrow->ResetArrow();
        if (view)
            engine::Show(view->tutorialsUI, false);
        tutorialInProgress_ = false;
        return;
    }
    const TutorialDialog& line = set.dialogs[index];
    // Runs ahead of the overlay check, so a line's actions, such as a progress update, take effect
    // even when there is nothing to draw on.
    RunActions(line.startAction);
    if (!view)
        return;
    if (SpeakerUIHandler* speaker = view->speakerUI.Get())
        speaker->SetDialog(line);
    if (arrow)
        arrow->UpdateArrowTarget(line.arrowTarget, line.up);
    // Portraits are matched by object name, so at a speaker without a portrait of that name they
    // are all switched off.
    for (const auto& portrait : view->speakersImages)
        if (engine::Object* object = portrait.Get())
            object->SetActive(object->name() == line.speakerCharacter);
}

// Actions are matched by exact text. One that lacks its service, or has an unknown name, is logged
// and the loop goes on with the next. The list is taken by reference and has to outlive the run
// even if an action replaces the current set; DisplayDialog ensures this by passing lists from its
// own copy.
void TutorialsManager::RunActions(const std::vector<LineAction>& actions) {
    for (const LineAction& line : actions) {
        if (line.action == "NextDialog") {
            DisplayDialog();
        } else if (line.action == "UpdateTutorialProgress") {
            UpdateTutorialProgress(line.argument);
        } else if (line.action == "DisplayNameCanvas") {
            UpdatePlayerName* entry = UpdatePlayerName::instance();
            if (!entry) {
                engine::Log::Error("Tutorial line asks for the player's name, but there is no name entry");
                continue;
            }
            entry->DisplayNameCanvas(
                [this] {
                    // The next set starts from the completion callback, so it waits for a
                    // successful write. The progress read there already includes the step: going
                    // from 1 to 2 starts "Town_2".
                    UpdateTutorialProgress(std::function<void()>([this] {
                        StartTutorials(fmt::format("Town_{}", state->tutorialsProgress.progress));
                    }));
                },
                false, "");
        } else if (line.action == "HighlightTarget") {
            if (HighlightHandler* highlight = Highlight(line.action))
                highlight->HighlightBuilding(line.argument);
        } else if (line.action == "EndHighlight") {
            if (HighlightHandler* highlight = Highlight(line.action))
                highlight->HideHighlight();
        } else if (line.action == "OpenFormationPanel") {
            if (HighlightHandler* highlight = Highlight(line.action))
                highlight->OpenFormationPanel();
        } else if (line.action == "HeadToTown") {
            if (LoadingManager* loading = LoadingManager::Instance())
                loading->LoadScene(kTownScene, true);
            else
                engine::Log::Error("Tutorial line asks for the town, but there is no loading service");
        } else if (line.action == "OpenLevelPanel") {
            OpenLevelPanel();
        } else {
            engine::Log::Error("Tutorial line names the unknown action \"{}\"; skipped", line.action);
        }
    }
}

HighlightHandler* TutorialsManager::Highlight(const std::string& action) {
    HighlightHandler* highlight = HighlightHandler::Instance();
    if (!highlight)
        engine::Log::Error("Tutorial action \"{}\" needs the town's highlight, and there is none", action);
    return highlight;
}

void TutorialsManager::OpenLevelPanel() {
    auto& scenes = engine::Engine::Current().scenes();
    LevelPanel* panel = nullptr;
    // Walks the loaded scenes root by root. Both loop conditions test panel, so the first
    // LevelPanel found ends the whole search.
    for (std::size_t i = 0; !panel && i < scenes.sceneCount(); ++i) {
        const engine::Scene& scene = scenes.sceneAt(i);
        for (std::size_t root = 0; !panel && root < scene.rootCount(); ++root)
            panel = scene.root(root).GetComponentInChildren<LevelPanel>(true);
    }
    if (!panel) {
        engine::Log::Error("Tutorial line asks for the stage panel, but the scene has none");
        return;
    }
    // The first stage, as a first visit sees it; the tutorial leaves no way to close it.
    panel->OpenSelectedLevelPanel(1, false, false);
    engine::Show(panel->closeButton, false);
}

// Writes the whole record under its one key, not just the changed field. The text is made during
// this call, so changes to the record after it need a write of their own. With no backend,
// onComplete is dropped and the player sees the time-out pop-up.
void TutorialsManager::StoreProgress(std::function<void()> onComplete, bool withLoading) {
    auto* backend = platform::backend::CurrentBackend();
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!backend) {
        engine::Log::Error("Tutorial progress not saved: no backend");
        PlayfabManager::ShowPopup(PlayfabManager::kConnectionTimeOut);
        return;
    }
    if (withLoading && playfab)
        playfab->DisplayLoading(true);
    // Both outcomes have to call this, or the loading display switched on above would stay up. The
    // manager is looked up again instead of being captured, because it may no longer exist when
    // the answer arrives.
    auto hide = [withLoading] {
        if (PlayfabManager* manager = PlayfabManager::Instance(); withLoading && manager)
            manager->DisplayLoading(false);
    };
    backend->UpdateUserData(
        {{TutorialsProgress::kKey, engine::WriteRecord(state->tutorialsProgress)}},
        [hide, onComplete = std::move(onComplete)] {
            hide();
            if (onComplete)
                onComplete();
        },
        [hide](const platform::backend::BackendError& error) {
            hide();
            engine::Log::Warning("Tutorial progress not saved: {}", error.name);
            PlayfabManager::ShowPopup(PlayfabManager::kConnectionTimeOut);
        });
}

void TutorialsManager::UpdateTutorialProgress(std::function<void()> onComplete) {
    ++state->tutorialsProgress.progress;
    StoreProgress(std::move(onComplete), true);
}

void TutorialsManager::UpdateTutorialProgress(const std::string& sceneName) {
    UpdateTutorialProgress(std::function<void()>());
    // Does not wait for the write: the step is already counted in memory. With sceneName "Map" and
    // progress going from 3 to 4, this starts "Map_4".
    StartTutorials(fmt::format("{}_{}", sceneName, state->tutorialsProgress.progress));
}

void TutorialsManager::UpdateCombatTutorialProgress(const std::string& name) {
    TutorialsProgress& record = state->tutorialsProgress;
    // The list is optional and is created on first use. Names are appended without a check, so
    // passing the same one twice stores it twice.
    if (!record.combatTutorials)
        record.combatTutorials.emplace();
    record.combatTutorials->push_back(name);
    StoreProgress({}, false);
}

// Fills the two tables StartTutorials consults; a set named in neither starts without a gate. A
// key must equal the set's levelIndex exactly. The two scene events belong to this service, so
// their gates capture it, while the formation, stage and guild gates go through static functions
// of other classes.
void TutorialsManager::BuildGates() {
    const auto town = [this](std::function<void()> listener) {
        return onSceneChangedToTown.Add(std::move(listener));
    };
    const auto map = [this](std::function<void()> listener) {
        return onSceneChangedToMap.Add(std::move(listener));
    };
    townTutorialsTriggers["Town_1"] = {town,
                                       [this](engine::EventToken t) { onSceneChangedToTown.Remove(t); }};
    townTutorialsTriggers["Map_4"] = {map, [this](engine::EventToken t) { onSceneChangedToMap.Remove(t); }};
    townTutorialsTriggers["Town_3"] = {&TeamSelection::AddOnFormationSaved,
                                       &TeamSelection::RemoveOnFormationSaved};
    townTutorialsTriggers["Map_5"] = {&GameController::AddOnStagePassed,
                                      [](engine::EventToken t) { GameController::RemoveOnStagePassed(t); }};
    townTutorialsTriggers["Town_7"] = {&TownBuildingController::AddOnGuildOpened,
                                       &TownBuildingController::RemoveOnGuildOpened};
    townProgressLevels = {{"Town_8", 3},  {"Town_10", 4}, {"Town_11", 5},
                          {"Town_12", 6}, {"Town_13", 7}, {"Town_14", 8}};
}

void TutorialsManager::LoadSets() {
    auto sets = engine::Engine::Current().resources().Load<TutorialSets>(TutorialSets::kPath);
    if (!sets) {
        engine::Log::Error("Tutorial sets do not load ({}); no tutorial sets", sets.error());
        return;
    }
    // Reached only when the asset loads. Otherwise the list stays as it was, and a name without a
    // set is noted by StartTutorials and goes no further.
    levelsTutorials = std::move(sets).value().sets;
}

void TutorialsManager::Awake() {
    // A later copy stops here, before it subscribes to anything or builds an overlay, so its
    // tokens stay empty and OnDestroy has no subscription to remove.
    if (!ClaimInstance(engine::InstancePolicy::KeepFirst, true))
        return;
    sceneChangedToken_ =
        engine::Engine::Current().scenes().activeSceneChanged.Add(this, &TutorialsManager::OnSceneChanged);
    levelChangedToken_ = Profile::SubscribeToLevelUpdate([this] { OnLevelUp(); });
    BuildGates();
    LoadSets();
    tutorialViewHandler = &TutorialViewHandler::Build(gameObject());
}

void TutorialsManager::OnDestroy() {
    // The engine may already be gone when the object is destroyed, so it is asked for in the form
    // that can give null.
    if (sceneChangedToken_)
        if (engine::Engine* engine = engine::Engine::CurrentOrNull())
            engine->scenes().activeSceneChanged.Remove(*sceneChangedToken_);
    if (levelChangedToken_)
        Profile::UnsubscribeFromLevelUpdate(*levelChangedToken_);
    ReleaseInstance();
}

// Entering a scene other than these two raises nothing, so sets gated on a scene keep waiting.
void TutorialsManager::OnSceneChanged(const std::string&, const std::string& next) {
    if (next == kTownScene)
        onSceneChangedToTown.Raise();
    else if (next == kMapScene)
        onSceneChangedToMap.Raise();
}

void TutorialsManager::OnLevelUp() {
    const std::int32_t level = Profile::GetProfileData().level;
    // A jump from level 3 to 5 raises the event once, with 5 and not with 4. From 0, where no
    // level is known yet, the new level is only recorded, so loading the player data does not look
    // like a level-up. Listeners run before currentLevel changes and still read the old level
    // there.
    if (state->currentLevel > 0 && level > state->currentLevel)
        onLevelUp.Raise(level);
    state->currentLevel = level;
}

TutorialsManager& TutorialsManager::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("TutorialsManager");
    return root.AddComponent<TutorialsManager>();
}

} // namespace game
