/*
 * Counts a mission report on the local missions first, then tests it against a filter of open
 * missions and queues it for the backend if one can use it. Outside gameplay scenes the queue is
 * handed over with each report; inside them it grows until OnSceneChanged empties it. The queue,
 * the filter, the listeners and the holding flag share one engine static, and the entry points
 * that depend on the flag first make sure the scene subscription exists. MissionsDataHandler has
 * the filter rebuilt after it has merged a document.
 */
#include "missions/MissionsUpdateHandler.h"

#include "backend/PlayfabManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/Statics.h"
#include "missions/MissionsDataHandler.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace game {

using engine::Log;

namespace {

// Both flags start false, so reports are not held until EnsureSubscribed has found an engine and
// looked at its active scene.
struct State {
    std::array<MissionsUpdateHandler::TriggerEvent, kTaskTypeCount> missionsEvents;
    std::vector<MissionsUpdateHandler::FilterEntry> triggersFilter;
    std::vector<MissionsRequest> triggersCall;
    bool bundleEnabled = false;
    bool subscribed = false;
};
engine::Static<State> state;

bool IsGameplayScene(const std::string& name) {
    const auto& names = MissionsUpdateHandler::gameplayScenesNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The whole text must be the number: "12" and "-3" are read, while "", "12a", " 12", "+12" and
// "2147483648", one beyond the range, give none.
std::optional<std::int32_t> ParseInt32(const std::string& text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

// Compared as exact text, so case and spaces count.
const std::vector<std::string>& MissionsUpdateHandler::gameplayScenesNames() {
    static const std::vector<std::string> names{
        "Arena", "Dungeon", "EventLevel", "PuzzleScene1", "Stage", "Tutorial Phase 1", "Tutorial Phase 2"};
    return names;
}

// at() throws std::out_of_range for a number outside the enum; UpdateLocalTrigger tests the type
// before it comes here.
MissionsUpdateHandler::TriggerEvent& MissionsUpdateHandler::missionsEvents(TaskType taskType) {
    return state->missionsEvents.at(static_cast<std::size_t>(taskType));
}

void MissionsUpdateHandler::EnsureSubscribed() {
    State& current = *state;
    if (current.subscribed)
        return;
    // Without an engine nothing is marked as done, so the next report or filter rebuild tries
    // again.
    engine::Engine* engine = engine::Engine::CurrentOrNull();
    if (!engine)
        return;
    current.subscribed = true;
    auto& scenes = engine->scenes();
    // The change event tells only of later scenes, so the scene already active has to set the flag
    // here.
    current.bundleEnabled = IsGameplayScene(scenes.activeScene().name());
    scenes.activeSceneChanged.Add(
        [](const std::string& current, const std::string& next) { OnSceneChanged(current, next); });
}

void MissionsUpdateHandler::UpdateMissionTrigger(TaskType triggerType, const std::string& triggerKey,
                                                 const std::string& triggerValue) {
    // Comes first so that the holding flag is right for the very first report; otherwise one made
    // in a gameplay scene would go out at once.
    EnsureSubscribed();
    UpdateLocalTrigger(triggerType, TriggerTable{{triggerKey, triggerValue}});
    if (CheckTriggerFilter(triggerKey, triggerValue))
        AddServerTrigger(triggerType, triggerKey, triggerValue);
}

void MissionsUpdateHandler::UpdateLocalTrigger(TaskType triggerType, const TriggerTable& triggerData) {
    if (!IsTaskType(static_cast<std::int64_t>(triggerType))) {
        Log::Error("A mission report of the unknown task type {} is ignored", static_cast<int>(triggerType));
        return;
    }
    missionsEvents(triggerType).Raise(triggerData);
}

// The goal is compared as text, so the value must be written as std::to_string writes it: for a
// goal of 5 that does not count incrementally, "5" passes, while "05" and "6" do not. An
// incremental mission takes any value of its key.
bool MissionsUpdateHandler::CheckTriggerFilter(const std::string& triggerKey,
                                               const std::string& triggerValue) {
    for (const auto& [args, incremental] : state->triggersFilter)
        for (const auto& [key, goal] : args)
            if (key == triggerKey && (incremental || std::to_string(goal) == triggerValue))
                return true;
    return false;
}

void MissionsUpdateHandler::AddServerTrigger(TaskType triggerType, const std::string& triggerKey,
                                             const std::string& triggerValue) {
    EnsureSubscribed();
    const auto value = ParseInt32(triggerValue);
    if (!value) {
        Log::Error("The mission report {} = \"{}\" is not sent: its value is no whole number", triggerKey,
                   triggerValue);
        return;
    }
    state->triggersCall.push_back(
        MissionsRequest{triggerKey, *value, static_cast<std::int32_t>(triggerType)});
    // While reports are held this one just stays in the queue, behind the earlier ones.
    if (!state->bundleEnabled)
        UpdateServerTriggers();
}

void MissionsUpdateHandler::UpdateServerTriggers() {
    // The queue is emptied before the hand-over, so a report added during that call starts a new
    // batch instead of being lost. The clear is needed because a moved-from vector has no
    // guaranteed content.
    std::vector<MissionsRequest> batch = std::move(state->triggersCall);
    state->triggersCall.clear();
    if (PlayfabManager* playfab = PlayfabManager::Instance())
        playfab->UpdateMission(std::move(batch));
    else
        Log::Error("No request layer: a batch of {} mission reports is dropped", batch.size());
}

void MissionsUpdateHandler::UpdateTriggersFilter() {
    EnsureSubscribed();
    state->triggersFilter.clear();
    UpdateFilter(MissionsDataHandler::GetDailyMissions());
    UpdateFilter(MissionsDataHandler::GetWeekyMissions());
    UpdateFilter(MissionsDataHandler::GetAchievementMissions());
}

// Copies args and flag, so the filter is a snapshot: a mission completed after the rebuild stays
// in it until the next one. Appends only; UpdateTriggersFilter clears the filter before its first
// call.
void MissionsUpdateHandler::UpdateFilter(const MissionList& missions) {
    for (const auto& mission : missions)
        if (!mission->completed)
            state->triggersFilter.emplace_back(mission->args, mission->incremental);
}

const std::vector<MissionsUpdateHandler::FilterEntry>& MissionsUpdateHandler::triggersFilter() {
    return state->triggersFilter;
}

const std::vector<MissionsRequest>& MissionsUpdateHandler::triggersCall() {
    return state->triggersCall;
}

bool MissionsUpdateHandler::bundleEnabled() {
    return state->bundleEnabled;
}

// The old scene's flag decides about the batch, so it must be read before it is replaced. From
// "Stage" to "Arena" the batch goes out and holding continues; from a scene outside the list to
// "Stage" nothing is handed over and holding begins.
void MissionsUpdateHandler::OnSceneChanged(const std::string& /*current*/, const std::string& next) {
    if (state->bundleEnabled)
        UpdateServerTriggers();
    state->bundleEnabled = IsGameplayScene(next);
}

} // namespace game
