#pragma once

#include "engine/Event.h"
#include "missions/Mission.h"
#include "missions/MissionRecords.h"
#include "missions/MissionTypes.h"

#include <string>
#include <utility>
#include <vector>

namespace game {

// Where every mission report goes: it is counted at once on the local missions of its task type and,
// when an open Daily, Weekly or Achievement mission can use it, sent to the backend through the
// request layer's missions batch queue. While a gameplay scene is active the reports for the backend
// are held and go as one batch at the next change of the active scene. Static, main thread only;
// reset with the engine.
class MissionsUpdateHandler {
public:
    using TriggerEvent = engine::Event<const TriggerTable&>;
    // A mission's args and its incremental flag.
    using FilterEntry = std::pair<MissionArgs, bool>;

    static const std::vector<std::string>& gameplayScenesNames();

    // The listeners of one task type: every live Mission's Apply, in creation order.
    static TriggerEvent& missionsEvents(TaskType taskType);

    // Local count, filter test, server report.
    static void UpdateMissionTrigger(TaskType triggerType, const std::string& triggerKey,
                                     const std::string& triggerValue);
    static void UpdateLocalTrigger(TaskType triggerType, const TriggerTable& triggerData);
    // Whether some filtered mission carries triggerKey in its args and either counts incrementally or
    // has exactly triggerValue as that entry's goal.
    static bool CheckTriggerFilter(const std::string& triggerKey, const std::string& triggerValue);
    // Adds the report to the batch and hands the batch over unless it is held. A value that is not a
    // 32-bit decimal integer is logged and not sent.
    static void AddServerTrigger(TaskType triggerType, const std::string& triggerKey,
                                 const std::string& triggerValue);
    // Hands the batch, even an empty one, to PlayfabManager::UpdateMission and empties it.
    static void UpdateServerTriggers();

    // Rebuilds the filter from the open missions of "Daily", "Weekly" and "Achievement", in that order.
    static void UpdateTriggersFilter();
    static void UpdateFilter(const MissionList& missions);
    static const std::vector<FilterEntry>& triggersFilter();

    // The reports collected and not yet handed over.
    static const std::vector<MissionsRequest>& triggersCall();
    // True while the active scene is a gameplay scene.
    static bool bundleEnabled();

    // The engine's active-scene change: a held batch goes, then holding follows the new scene.
    static void OnSceneChanged(const std::string& current, const std::string& next);

private:
    // Subscribes OnSceneChanged to the current engine's scenes once, holding from its active scene.
    static void EnsureSubscribed();
};

} // namespace game
