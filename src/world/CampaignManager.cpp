/*
 * Runs one chapter at a time as a chain of steps driven by taps and by two static events.
 * StartChapter copies the chapter and enters StartTask, which leads through NextDialog,
 * OnDialogsEnd and StartActionListen to a wait. CheckTaskEnd ends the wait and leads through
 * StartPostTaskDialog to TaskEnded, which loops back to StartTask or calls ChapterEnded. A step
 * with nothing to show or wait for falls straight through to the next. The steps share the
 * optional chapter, task and required action, and the screen button carries the action of the
 * current step alone.
 */
#include "world/CampaignManager.h"

#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/GameManager.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Statics.h"
#include "engine/UiBuild.h"
#include "missions/MissionsDataHandler.h"
#include "missions/RewardController.h"
#include "missions/RewardsInterpreter.h"
#include "world/Data.h"
#include "world/PointingArrowController.h"
#include "world/SpeakerUIHandler.h"

#include <algorithm>

namespace game {

namespace {

engine::Static<CampaignManager::TaskTriggerEvent> taskEnded;
engine::Static<CampaignManager::TaskTriggerEvent> triggerStart;

// Above the town's panels, below the consent screen.
constexpr int kOverlayOrder = 40;

// A key listed twice keeps its first value, because emplace does not overwrite.
CampaignManager::TaskTable ToTaskTable(const TextTable& table) {
    CampaignManager::TaskTable raised;
    for (const auto& [key, value] : table.entries)
        raised.emplace(key, value);
    return raised;
}

} // namespace

CampaignManager::TaskTriggerEvent& CampaignManager::taskEndedEvent() {
    return *taskEnded;
}

CampaignManager::TaskTriggerEvent& CampaignManager::taskTriggerStart() {
    return *triggerStart;
}

void CampaignManager::RaiseTaskEnded(const std::string& key, const std::string& value) {
    taskEnded->Raise(TaskTable{{key, value}});
}

void CampaignManager::Awake() {
    // A copy that loses the claim leaves before subscribing, so its tokens stay empty and
    // OnDestroy has no listener to remove for it.
    if (!ClaimInstance(engine::InstancePolicy::KeepFirst, true))
        return;
    taskEndedToken_ = taskEnded->Add(this, &CampaignManager::CheckTaskEnd);
    triggerStartToken_ = triggerStart->Add(this, &CampaignManager::CheckAchievementTask);
}

void CampaignManager::Start() {
    // Keeps a copy that lost the claim in Awake from resuming the chapter a second time.
    if (Instance() == this)
        StartRoutine(ResumeStartedChapter());
}

// The events are static and outlive this object, so both listeners are taken off with the tokens
// Awake kept.
void CampaignManager::OnDestroy() {
    if (taskEndedToken_)
        taskEnded->Remove(*taskEndedToken_);
    if (triggerStartToken_)
        triggerStart->Remove(*triggerStartToken_);
    ReleaseInstance();
}

// IsChapterPlayable refuses a started chapter, so this is how a half-done one is picked up again.
// It waits for the game manager, then for a list that is not empty, and plays the first chapter
// that is started but not completed.
engine::Routine CampaignManager::ResumeStartedChapter() {
    co_await engine::WaitUntil{[] { return GameManager::Instance() != nullptr; }};
    co_await engine::WaitUntil{[] {
        const GameManager* manager = GameManager::Instance();
        return manager && !manager->GetCampaignChapters().empty();
    }};
    if (currentChapter_)
        co_return; // a row's start button came first
    // Looked up anew after the waits, because a pointer kept across a suspension could go stale.
    const GameManager* manager = GameManager::Instance();
    if (!manager)
        co_return;
    const auto& chapters = manager->GetCampaignChapters();
    auto started = std::find_if(chapters.begin(), chapters.end(), [](const CampaignChapter& chapter) {
        return chapter.started && !chapter.completed;
    });
    if (started != chapters.end())
        StartChapter(*started);
}

// Thresholds are alternatives: with Level 10 and Stage 5, a player at level 3 with five stage
// results passes through Stage. Other keys and values that are no whole number are skipped, so a
// table holding nothing else keeps the chapter locked.
bool CampaignManager::CheckChapterConstrains(const CampaignChapter& chapter) {
    if (chapter.constrains.empty())
        return true;
    for (const auto& [key, value] : chapter.constrains.entries) {
        std::int64_t reached = 0;
        if (key == "Level")
            reached = Profile::GetProfileData().level;
        else if (key == "Stage")
            reached = static_cast<std::int64_t>(Data::levelProcessDictionary().size());
        else
            continue;
        const auto threshold = RewardsInterpreter::WholeNumber(value);
        if (!threshold) {
            engine::Log::Warning("The chapter {} has a {} threshold \"{}\" that is no whole number",
                                 chapter.name, key, value);
            continue;
        }
        if (reached >= *threshold)
            return true;
    }
    return false;
}

bool CampaignManager::IsChapterPlayable(const CampaignChapter& chapter, const CampaignChapter* lastChapter) {
    return CheckChapterConstrains(chapter) && !chapter.started && !chapter.completed &&
           (!lastChapter || lastChapter->completed);
}

void CampaignManager::StartChapter(const CampaignChapter& chapter) {
    // Has to be set before StartTask, which returns at once without a chapter. Working on a copy
    // lets TaskEnded advance the progress without touching the game manager's list.
    currentChapter_ = chapter;
    if (PlayfabManager* playfab = PlayfabManager::Instance())
        playfab->StartChapter(chapter.name);
    else
        engine::Log::Failure("No request layer to start the chapter {}", chapter.name);
    StartTask();
}

SpeakerUIHandler* CampaignManager::Speaker() const {
    return speakers.empty() ? nullptr : speakers.front().Get();
}

// Null when both the arrow and the overlay are gone, so callers test the result.
PointingArrowController* CampaignManager::Arrow() {
    // The arrow lives under the control it points at, so a scene change can take it away: build anew.
    if (!arrow.Get())
        if (engine::Object* ui = dialogsUI.Get())
            arrow = &PointingArrowController::Build(*ui);
    return arrow.Get();
}

void CampaignManager::ResetButton() {
    // Stopping the routine matters as much as clearing the listeners: a delay still running would
    // later put an old step's action back on the button.
    StopRoutine(tapRoutine_);
    if (engine::Button* button = screenButton.Get())
        button->onClick.RemoveAllListeners();
}

void CampaignManager::EnableTapLater(void (CampaignManager::*action)()) {
    StopRoutine(tapRoutine_);
    tapRoutine_ = StartRoutine(TapAfterDelay(action));
}

engine::Routine CampaignManager::TapAfterDelay(void (CampaignManager::*action)()) {
    co_await engine::WaitForSeconds{kTapDelaySeconds};
    // Speaker and button are resolved after the wait, since the overlay may have gone in the
    // meantime; a missing one is passed over.
    if (SpeakerUIHandler* speaker = Speaker())
        engine::Show(speaker->next, true);
    if (engine::Button* button = screenButton.Get())
        button->onClick.AddListener(this, action);
}

void CampaignManager::StartTask() {
    if (!currentChapter_)
        return;
    // A negative progress counts as 0. With 3 tasks, a progress of 3 or more leaves none to play
    // and goes straight to the chapter's end.
    const std::size_t progress = static_cast<std::size_t>(std::max(currentChapter_->progress, 0));
    if (progress >= currentChapter_->tasks.size()) {
        ChapterEnded();
        return;
    }
    // With no required action set, CheckTaskEnd ignores every raise, so an event cannot end the
    // new task while its lines still show.
    requiredAction_.reset();
    dialogCounter_ = 0;
    currentTask_ = currentChapter_->tasks[progress];
    engine::Button* button = screenButton.Get();
    if (!currentTask_->dialogs.empty()) {
        state_ = State::Lines;
        if (button)
            button->interactable = true;
        engine::Show(dialogsUI, true);
        NextDialog();
    } else {
        // Without lines there is nothing to tap, so the task goes on as if its last line had been
        // left.
        if (button)
            button->interactable = false;
        OnDialogsEnd();
    }
}

// Called once per line and once more to leave the last. With two lines the calls see the counter
// at 0, 1 and 2: the first two show a line, the third finds 2 >= 2 and ends the dialogs.
void CampaignManager::NextDialog() {
    if (!currentTask_)
        return;
    if (dialogCounter_ >= currentTask_->dialogs.size()) {
        OnDialogsEnd();
        return;
    }
    ResetButton();
    EnableTapLater(&CampaignManager::NextDialog);
    const Dialog& line = currentTask_->dialogs[dialogCounter_];
    if (SpeakerUIHandler* speaker = Speaker())
        speaker->SetDialog(line);
    if (PointingArrowController* pointer = Arrow())
        pointer->UpdateArrowTarget(line.arrowTarget, line.up);
    ++dialogCounter_;
}

void CampaignManager::OnDialogsEnd() {
    ResetButton();
    if (engine::Button* button = screenButton.Get())
        button->interactable = false;
    // The arrow may sit under a control outside the overlay, so hiding the overlay alone could
    // leave it in view.
    if (PointingArrowController* pointer = Arrow())
        pointer->ResetArrow();
    engine::Show(dialogsUI, false);
    for (const auto& speaker : speakers)
        if (SpeakerUIHandler* box = speaker.Get())
            box->gameObject().SetActive(false);
    StartActionListen();
}

void CampaignManager::StartActionListen() {
    // A task without an end action waits for nothing and moves on to its closing line.
    if (!currentTask_ || currentTask_->taskEndAction.empty()) {
        StartPostTaskDialog();
        return;
    }
    state_ = State::Waiting;
    // Has to be set before the raise: listeners run at once, and CheckAchievementTask may answer
    // with a task event that CheckTaskEnd compares with this value. When the raise returns the
    // task may already be over, so nothing that relies on its state should follow.
    requiredAction_ = currentTask_->taskEndAction;
    taskTriggerStart().Raise(ToTaskTable(*requiredAction_));
}

void CampaignManager::CheckAchievementTask(const TaskTable& raised) {
    const auto wanted = raised.find("Achievement");
    if (wanted == raised.end() || wanted->second != "Finish")
        return;
    // An achievement completed before the task began already satisfies it, so the task event is
    // raised here instead of waiting for another completion.
    const MissionList& achievements = MissionsDataHandler::GetMissions("Achievement");
    if (std::any_of(achievements.begin(), achievements.end(),
                    [](const std::shared_ptr<Mission>& mission) { return mission && mission->completed; }))
        RaiseTaskEnded("Achievement", "Finish");
}

// One matching entry is enough, even when the required action lists several. Raises made while
// nothing is required are dropped, not remembered for a later task.
void CampaignManager::CheckTaskEnd(const TaskTable& raised) {
    if (!requiredAction_ || requiredAction_->empty())
        return;
    for (const auto& [key, value] : raised) {
        const auto wanted = requiredAction_->Find(key);
        if (!wanted || *wanted != value)
            continue;
        // Cleared first: a second raise of the same entry, or one raised from what follows, is ignored.
        requiredAction_.reset();
        StartPostTaskDialog();
        return;
    }
}

void CampaignManager::StartPostTaskDialog() {
    if (!currentTask_ || currentTask_->postTaskDialog.dialogText.empty()) {
        TaskEnded();
        return;
    }
    state_ = State::Closing;
    ResetButton();
    EnableTapLater(&CampaignManager::TaskEnded);
    // The button was turned off before the wait; the closing line needs it again for the tap that
    // leads to TaskEnded.
    if (engine::Button* button = screenButton.Get())
        button->interactable = true;
    engine::Show(dialogsUI, true);
    const Dialog& line = currentTask_->postTaskDialog;
    if (SpeakerUIHandler* speaker = Speaker())
        speaker->SetDialog(line);
    if (PointingArrowController* pointer = Arrow())
        pointer->UpdateArrowTarget(line.arrowTarget, line.up);
}

void CampaignManager::TaskEnded() {
    ResetButton();
    if (!currentChapter_)
        return;
    if (PlayfabManager* playfab = PlayfabManager::Instance())
        playfab->UpdateCampaign(currentChapter_->name);
    else
        engine::Log::Failure("No request layer to record a task of the chapter {}", currentChapter_->name);
    // Counted on the manager's copy without waiting for an answer. With 3 tasks, going from 1 to 2
    // starts the task at index 2, and going from 2 to 3 ends the chapter.
    ++currentChapter_->progress;
    if (static_cast<std::size_t>(currentChapter_->progress) >= currentChapter_->tasks.size())
        ChapterEnded();
    else
        StartTask();
}

void CampaignManager::ChapterEnded() {
    ResetButton();
    state_ = State::Idle;
    requiredAction_.reset();
    currentTask_.reset();
    if (currentChapter_) {
        // The backend pays the reward; the panel only shows it.
        RewardController::Open(RewardsInterpreter::ToRewardModels(currentChapter_->reward));
        // The copy is kept after the end, so currentChapter still returns the finished chapter.
        currentChapter_->completed = true;
    }
    if (PointingArrowController* pointer = Arrow())
        pointer->ResetArrow();
    engine::Show(dialogsUI, false);
}

CampaignManager& CampaignManager::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("CampaignManager");
    root.AddComponent<engine::Canvas>().sortingOrder = kOverlayOrder;
    // The overlay first, so the manager's Awake finds it wired.
    engine::Object& ui = engine::MakePanel(root, "CampaignDialogs");
    engine::Button& button = engine::MakeButton(ui, "ScreenButton", "Next");
    SpeakerUIHandler& speaker = SpeakerUIHandler::Build(ui);
    PointingArrowController& pointer = PointingArrowController::Build(ui);
    // Hidden until StartTask or StartPostTaskDialog has a line to show.
    ui.SetActive(false);
    auto& manager = root.AddComponent<CampaignManager>();
    manager.dialogsUI = &ui;
    manager.screenButton = &button;
    manager.speakers.emplace_back(&speaker);
    manager.arrow = &pointer;
    return manager;
}

} // namespace game
