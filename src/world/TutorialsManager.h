#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/SingleInstance.h"
#include "platform/backend/BackendTypes.h"
#include "world/Dialog.h"
#include "world/TutorialsRecords.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Scene;
} // namespace engine

namespace game {

class HighlightHandler;
class PointingArrowController;
class TutorialViewHandler;

// A gate's event by another part: the first adds a listener, the second removes it.
struct TriggerPair {
    std::function<engine::EventToken(std::function<void()>)> add;
    std::function<void(engine::EventToken)> remove;
};

// The tutorial service. It keeps the player's tutorial record, decides after login whether the player
// goes to the first battle or to the town, and notes which town and map dialog sets ("Town_{0}",
// "Map_{0}") and runs them through their gates on its own overlay, kept with it across scenes. It also
// tells the sets' gates when the player enters the town or the map and when the player's level goes up.
//
// The record, the player's level as last seen and the legacy step are static: the login reads and
// writes them before any town exists. The service itself is a scene object built in the login scene
// (Build) and kept across scene loads; the first instance is kept and later copies destroy themselves.
class TutorialsManager : public engine::Behaviour, public engine::SingleInstance<TutorialsManager> {
public:
    // The player level from which every tutorial counts as done.
    static constexpr std::int32_t kCompletedLevel = 6;
    // The legacy step from which the first battle counts as done.
    static constexpr std::int32_t kLegacyCompletedStep = 3;
    // Past this progress the other screens treat the tutorials as over.
    static constexpr std::int32_t kLastProgress = 6;

    static TutorialsManager* Instance() { return SingleInstance::Instance(); }

    // The player's tutorial record as the login read it (defaults before).
    static TutorialsProgress& Progress();
    // The legacy step read at login; 0 when the data had none or it was no number.
    static std::int32_t LegacyTutorialProgress();
    // The player's level as last seen; 0 until the player data was loaded.
    static std::int32_t CurrentLevel();
    // Whether the screens that wait for the tutorials may run: completed, or progress past the last set.
    static bool TutorialsOver();

    // Reads the tutorial keys of the player data the login fetched and routes the player: a completed
    // record runs loadTownScene, a record with progress runs loadTownScene and then asks for the town
    // and map sets of that progress, else loadGameplayTutorial runs. Exactly one action runs; an empty
    // one is skipped. A legacy step of 3 or more without progress, or a player level of 6 or more, marks
    // the record completed and stores it (the write's outcome does not hold the login up).
    static void CalibrateTutorialProgress(const platform::backend::UserData& answer,
                                          std::function<void()> loadGameplayTutorial,
                                          std::function<void()> loadTownScene);
    // The base against which later level-ups are detected; nothing else.
    static void SetCurrentLevel(std::int32_t level);

    // Asks for the town set and the map set of the current progress (at least 1).
    void SetupTutorials();
    // Starts the dialog set of that name through its gate: a level set once the player has its level,
    // an event set on the first raise of its event, any other set at once. The lines are shown after
    // the panels that cover the town are closed, in the town. A name without a set does nothing.
    void StartTutorials(const std::string& name);
    // The set names asked for, oldest first.
    const std::vector<std::string>& RequestedTutorials() const { return requestedTutorials_; }

    // Adds one to the progress and stores the record; onComplete runs once it is stored. On a failed
    // write the time-out pop-up shows, onComplete does not run and the progress stays ahead.
    void UpdateTutorialProgress(std::function<void()> onComplete);
    // As above, then starts the set "{sceneName}_{new progress}".
    void UpdateTutorialProgress(const std::string& sceneName);
    // Records a stage-start tutorial as seen and stores the record.
    void UpdateCombatTutorialProgress(const std::string& name);

    // The screen button's step: leaves the shown line and shows the next, or ends the set.
    void DisplayDialog();
    // Runs a line's bound actions in order (the stage-start sets' lines run theirs here too).
    void RunActions(const std::vector<LineAction>& actions);

    // True from the panel wait (or the start of the lines) until the set ends.
    bool TutorialInProgress() const { return tutorialInProgress_; }
    const LevelTutorials* currentLevelTutorials() const {
        return currentLevelTutorials_ ? &*currentLevelTutorials_ : nullptr;
    }
    std::size_t dialogCounter() const { return dialogCounter_; }

    // The sets, read from the "tutorials/sets" asset when the service is created.
    std::vector<LevelTutorials> levelsTutorials;
    engine::Handle<TutorialViewHandler> tutorialViewHandler;
    // The sets started by an event, and those started by the player's level.
    std::map<std::string, TriggerPair> townTutorialsTriggers;
    std::map<std::string, std::int32_t> townProgressLevels;

    // Raised when the active scene becomes "Town" or "Map".
    engine::Event<> onSceneChangedToTown;
    engine::Event<> onSceneChangedToMap;
    // Raised with the new level when the player's level rises above a known level.
    engine::Event<std::int32_t> onLevelUp;

    void Awake() override;
    void OnDestroy() override;

    // The service's object, in the scene that runs first (the login scene).
    static TutorialsManager& Build(engine::Scene& scene);

private:
    void OnSceneChanged(const std::string& previous, const std::string& next);
    void OnLevelUp();
    void BuildGates();
    void LoadSets();
    void CheckRequiredLevel(std::int32_t level);
    void StartPanelWait();
    void StartDialogs();
    engine::Routine WaitOpenPanels();
    engine::Routine ShowAfterDelay(float startDelay);
    static bool LevelUpPanelOpen();
    // The town's highlight for a line's action; null, logged, outside the town.
    static HighlightHandler* Highlight(const std::string& action);
    // Opens the scene's stage panel on the first stage and hides its close button; logged without one.
    static void OpenLevelPanel();
    PointingArrowController* Arrow();
    void StoreProgress(std::function<void()> onComplete, bool withLoading);

    std::vector<std::string> requestedTutorials_;
    std::optional<LevelTutorials> currentLevelTutorials_;
    std::size_t dialogCounter_ = 0;
    bool tutorialInProgress_ = false;
    engine::RoutineHandle routine_;
    std::optional<engine::EventToken> levelGateToken_;
    std::optional<engine::EventToken> sceneChangedToken_;
    std::optional<engine::EventToken> levelChangedToken_;
};

} // namespace game
