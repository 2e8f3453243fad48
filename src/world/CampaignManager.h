#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/SingleInstance.h"
#include "world/CampaignChapter.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Object;
class Scene;
} // namespace engine

namespace game {

class PointingArrowController;
class SpeakerUIHandler;

// The campaign: plays the chapters of the player's campaign document one task at a time. A task shows its
// lines on the manager's overlay (a tap moves on, from 2.5 s of game time after a line shows), then waits
// for the player to do the one thing its taskEndAction names (heard on the task event), then shows its
// closing line; its end is sent to the backend and counted locally at once. The last task's end shows
// the chapter's rewards, which the backend pays.
//
// The task event itself is static: screens raise it whether or not a manager exists. The manager is a
// scene object of the login scene, kept across scenes; a later copy destroys itself.
class CampaignManager : public engine::Behaviour, public engine::SingleInstance<CampaignManager> {
public:
    // One raise carries exactly one entry, key and value both texts.
    using TaskTable = std::map<std::string, std::string>;
    using TaskTriggerEvent = engine::Event<const TaskTable&>;

    static constexpr const char* kSceneName = "CampaignOverlay";
    // Game seconds from a line showing to the tap that leaves it.
    static constexpr double kTapDelaySeconds = 2.5;

    // What the player did ("Boss" → "Finish", "Profile" → "RedeemCode", ...): fire-and-forget, listeners
    // run at once in the order they were added.
    static TaskTriggerEvent& taskEndedEvent();
    // Raised by the manager with what a task begins to wait for.
    static TaskTriggerEvent& taskTriggerStart();
    // Builds the one-entry table and raises the task event with it.
    static void RaiseTaskEnded(const std::string& key, const std::string& value);

    static CampaignManager* Instance() { return SingleInstance::Instance(); }

    enum class State { Idle, Lines, Waiting, Closing };

    // The overlay (shown and hidden whole), its dialog boxes (the first one is used), the button over the
    // whole screen that moves the conversation on, and the arrow.
    engine::Handle<engine::Object> dialogsUI;
    std::vector<engine::Handle<SpeakerUIHandler>> speakers;
    engine::Handle<engine::Button> screenButton;
    engine::Handle<PointingArrowController> arrow;

    // Makes a copy of chapter the played one, tells the backend it starts and plays its task at progress.
    void StartChapter(const CampaignChapter& chapter);

    // Unlocked, not started, not completed, and the first one or the one after a completed chapter.
    static bool IsChapterPlayable(const CampaignChapter& chapter, const CampaignChapter* lastChapter);
    // No thresholds, or one of "Level" (the player's level) and "Stage" (stages with a result) reached.
    static bool CheckChapterConstrains(const CampaignChapter& chapter);

    // The listeners of the two events.
    void CheckTaskEnd(const TaskTable& raised);
    void CheckAchievementTask(const TaskTable& raised);

    State state() const { return state_; }
    // The played chapter, the manager's own copy; none before the first start.
    const CampaignChapter* currentChapter() const { return currentChapter_ ? &*currentChapter_ : nullptr; }
    const CampaignTask* currentTask() const { return currentTask_ ? &*currentTask_ : nullptr; }
    const std::optional<TextTable>& requiredAction() const { return requiredAction_; }
    std::size_t dialogCounter() const { return dialogCounter_; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The manager with its overlay, in the scene that runs first.
    static CampaignManager& Build(engine::Scene& scene);

private:
    void StartTask();
    void NextDialog();
    void OnDialogsEnd();
    void StartActionListen();
    void StartPostTaskDialog();
    void TaskEnded();
    void ChapterEnded();
    // The first speaker's box, if the overlay still has it.
    SpeakerUIHandler* Speaker() const;
    PointingArrowController* Arrow();
    void ResetButton();
    // From kTapDelaySeconds on, the next marker shows and a tap runs action; earlier taps do nothing.
    void EnableTapLater(void (CampaignManager::*action)());
    engine::Routine TapAfterDelay(void (CampaignManager::*action)());
    engine::Routine ResumeStartedChapter();

    State state_ = State::Idle;
    std::optional<CampaignChapter> currentChapter_;
    std::optional<CampaignTask> currentTask_;
    std::optional<TextTable> requiredAction_;
    std::size_t dialogCounter_ = 0;
    engine::RoutineHandle tapRoutine_;
    std::optional<engine::EventToken> taskEndedToken_;
    std::optional<engine::EventToken> triggerStartToken_;
};

} // namespace game
