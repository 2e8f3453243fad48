#pragma once

#include "engine/Event.h"
#include "engine/Json.h"
#include "engine/Result.h"
#include "missions/MissionBase.h"
#include "missions/MissionTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace game {

// Trigger key to goal, in the order the backend stored them. The first entry is the mission's own
// trigger and goal; the server filter looks at every entry.
using MissionArgs = std::vector<std::pair<std::string, std::int32_t>>;

// A mission's data as read from one element of a list's "Missions": a copyable value, checked whole
// before any mission changes.
struct MissionRecord : MissionBase {
    MissionType missionType = MissionType::Achievement;
    TaskType taskType = TaskType::Stage;
    MissionArgs args;
    bool incremental = false; // reports add up (true) or must hit the goal exactly (false)

    // Reads one mission JSON. Absent keys read as "", 0 or false; a member of the wrong type, a reward
    // that is neither text nor number, a goal that is no 32-bit integer (a number or its decimal text)
    // and a missionType or taskType the game does not have are errors naming the member.
    static engine::Result<MissionRecord> Read(const engine::Json& node);
};

// One mission of a player's list. While it lives, its Apply listens to the reports of the task type it
// was created with (MissionsUpdateHandler::missionsEvents), so it is made only through Create and held
// by shared_ptr: it is neither copied nor moved, and its listener never outlives it.
class Mission : public MissionRecord, public std::enable_shared_from_this<Mission> {
    struct Key {};

public:
    using ClaimCallback = std::function<void(const std::string& missionName)>;

    Mission(Key, MissionRecord record);
    ~Mission();
    Mission(const Mission&) = delete;
    Mission& operator=(const Mission&) = delete;

    static std::shared_ptr<Mission> Create(MissionRecord record);
    // A mission from one mission JSON, or the reason it is not one.
    static engine::Result<std::shared_ptr<Mission>> FromJson(const engine::Json& node);

    // Takes everything but reward and args from a newer copy of this mission; the task type it
    // listens to stays the one it was created with.
    void UpdateMission(const MissionRecord& record);
    // The same from a mission JSON; false, logged, and nothing changed when the node is not one.
    bool UpdateMission(const engine::Json& node);

    // The first args entry, if there is one.
    std::optional<std::pair<std::string, std::int32_t>> Goal() const;
    // progress has reached the goal (never, for a mission without args).
    bool TargetComplete() const;

    // The local count of one report (trigger key to decimal value text): see the .cpp.
    void Apply(const TriggerTable& values);

    // Asks the backend to pay the reward. onComplete gets the name once the backend took the claim;
    // onFailed runs when the backend refused it (its message in the pop-up), answered without a result
    // or could not be reached: the mission stays claimable.
    void ClaimRewards(ClaimCallback onComplete = {}, std::function<void()> onFailed = {});

    TaskType registeredTaskType() const { return registeredTaskType_; }

private:
    TaskType registeredTaskType_;
    engine::EventToken listener_;
};

using MissionList = std::vector<std::shared_ptr<Mission>>;

} // namespace game
