/*
 * Turns mission JSON into checked records, counts local progress on live missions and claims their
 * rewards. Read builds a MissionRecord or returns an error; Create wraps a record in a Mission,
 * which subscribes to the event of its task type. Reports then reach Apply, which moves progress
 * and raises OnMissionUpdated, until the goal is reached and ClaimRewards asks the backend to pay.
 * A claim that is not refused sets completed, after which Apply ignores further reports.
 */
#include "missions/Mission.h"

#include "backend/PlayfabManager.h"
#include "engine/Log.h"
#include "engine/Numbers.h"
#include "missions/MissionRecords.h"
#include "missions/MissionsDataHandler.h"
#include "missions/MissionsUpdateHandler.h"
#include "missions/RewardUIEffectManager.h"
#include "protocol/ResponseBody.h"

#include <charconv>
#include <limits>

namespace game {

using engine::Json;
using engine::Log;

namespace {

// Carries a message out of the nested readers in one step. MissionRecord::Read catches it and
// turns it into an engine::Error, so it must not be thrown by code that runs outside that try
// block.
struct BadMember {
    std::string message;
};

[[noreturn]] void Refuse(const std::string& member, const std::string& reason) {
    throw BadMember{member + ": " + reason};
}

// An explicit null is treated like an absent key, so the readers below give both the same default.
const Json* Member(const Json& node, const char* key) {
    const auto found = node.find(key);
    return found == node.end() || found->is_null() ? nullptr : &*found;
}

std::string Text(const Json& node, const char* key) {
    const Json* value = Member(node, key);
    if (!value)
        return {};
    if (!value->is_string())
        Refuse(key, std::string("expected a string, got ") + value->type_name());
    return value->get<std::string>();
}

bool Flag(const Json& node, const char* key) {
    const Json* value = Member(node, key);
    if (!value)
        return false;
    if (!value->is_boolean())
        Refuse(key, std::string("expected a boolean, got ") + value->type_name());
    return value->get<bool>();
}

// With textAllowed a goal may arrive as 25 or as "25". Number passes false, so progress,
// missionType and taskType must be real JSON numbers.
std::int32_t Int32(const std::string& member, const Json& value, bool textAllowed) {
    const auto number = engine::JsonInt32(value, textAllowed);
    if (!number)
        Refuse(member, "expected a 32-bit whole number, got " + engine::DumpJson(value));
    return *number;
}

std::int32_t Number(const Json& node, const char* key) {
    const Json* value = Member(node, key);
    return value ? Int32(key, *value, false) : 0;
}

// A report's value: a decimal integer text, nothing else.
std::optional<std::int64_t> ParseValue(const std::string& text) {
    // from_chars skips no spaces and takes no plus sign, but does accept a minus, so Apply checks
    // the sign itself. It also stops quietly at the first foreign character: "12x" parses as 12,
    // and only the comparison of end with the end of the text rejects it.
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

// The record is filled locally and returned only when every member has passed, so a caller gets a
// whole record or an error naming the first bad member, never a half-read one.
engine::Result<MissionRecord> MissionRecord::Read(const Json& node) {
    if (!node.is_object())
        return engine::Error{std::string("a mission must be an object, got ") + node.type_name()};
    try {
        MissionRecord record;
        record.name = Text(node, "name");
        record.progress = Number(node, "progress");
        if (const Json* reward = Member(node, "reward")) {
            if (!reward->is_object())
                Refuse("reward", std::string("expected an object, got ") + reward->type_name());
            for (auto it = reward->begin(); it != reward->end(); ++it) {
                // Amounts are kept as text: a JSON number 50 is stored as "50", the same as the
                // string "50". Booleans, nulls, arrays and objects are refused.
                if (it->is_string())
                    record.reward.emplace_back(it.key(), it->get<std::string>());
                else if (it->is_number())
                    record.reward.emplace_back(it.key(), engine::DumpJson(*it));
                else
                    Refuse("reward." + it.key(),
                           std::string("expected a text or a number, got ") + it->type_name());
            }
        }
        record.completed = Flag(node, "completed");
        record.iconName = Text(node, "iconName");
        record.description = Text(node, "description");
        const std::int32_t missionType = Number(node, "missionType");
        // The range is checked before the cast, so no enum value outside the known mission types
        // gets into a record.
        if (missionType < 0 || missionType >= static_cast<std::int32_t>(kMissionTypeCount))
            Refuse("missionType", "no mission type " + std::to_string(missionType));
        record.missionType = static_cast<MissionType>(missionType);
        const std::int32_t taskType = Number(node, "taskType");
        if (!IsTaskType(taskType))
            Refuse("taskType", "no task type " + std::to_string(taskType));
        record.taskType = static_cast<TaskType>(taskType);
        if (const Json* args = Member(node, "args")) {
            if (!args->is_object())
                Refuse("args", std::string("expected an object, got ") + args->type_name());
            for (auto it = args->begin(); it != args->end(); ++it)
                record.args.emplace_back(it.key(), Int32("args." + it.key(), *it, true));
        }
        record.incremental = Flag(node, "incremental");
        return record;
    } catch (const BadMember& bad) {
        return engine::Error{bad.message};
    }
}

// The private Key keeps outside code from calling this constructor, although it is public so that
// make_shared can reach it. The listener captures a raw this, which holds only because the object
// never moves and the destructor removes the listener.
Mission::Mission(Key, MissionRecord record)
    : MissionRecord(std::move(record)), registeredTaskType_(taskType) {
    listener_ =
        MissionsUpdateHandler::missionsEvents(registeredTaskType_).Add([this](const TriggerTable& values) {
            Apply(values);
        });
}

// Uses registeredTaskType_ and not taskType: UpdateMission may have changed taskType since, and
// the token belongs to the event it was added to.
Mission::~Mission() {
    MissionsUpdateHandler::missionsEvents(registeredTaskType_).Remove(listener_);
}

std::shared_ptr<Mission> Mission::Create(MissionRecord record) {
    return std::make_shared<Mission>(Key{}, std::move(record));
}

engine::Result<std::shared_ptr<Mission>> Mission::FromJson(const Json& node) {
    auto record = MissionRecord::Read(node);
    if (!record)
        return engine::Error{record.error()};
    return Create(std::move(record).value());
}

// Progress is overwritten, not merged, so a newer record can also lower the local count. Since
// args stay, Goal keeps answering with the old trigger and target. No event is raised here;
// telling listeners is up to the caller.
void Mission::UpdateMission(const MissionRecord& record) {
    name = record.name;
    progress = record.progress;
    completed = record.completed;
    iconName = record.iconName;
    description = record.description;
    missionType = record.missionType;
    taskType = record.taskType;
    incremental = record.incremental;
}

bool Mission::UpdateMission(const Json& node) {
    auto record = MissionRecord::Read(node);
    if (!record) {
        Log::Error("The mission {} was not updated: {}", name, record.error());
        return false;
    }
    UpdateMission(record.value());
    return true;
}

std::optional<std::pair<std::string, std::int32_t>> Mission::Goal() const {
    if (args.empty())
        return std::nullopt;
    return args.front();
}

// A goal of 0 is complete at once, because progress starts at 0, and Apply then never counts for
// that mission.
bool Mission::TargetComplete() const {
    const auto goal = Goal();
    return goal && progress >= goal->second;
}

// Counts a report on this mission: nothing once claimed or complete; otherwise each entry whose key is
// the mission's own trigger adds to progress (incremental, capped at the goal) or, for a one-step mission,
// sets it when the value is the goal itself. Listeners hear of every matching entry, also one that left
// progress as it was, and a mission that has just become claimable queues its banner.
void Mission::Apply(const TriggerTable& values) {
    const auto goal = Goal();
    if (completed || !goal || TargetComplete())
        return;
    for (const auto& [key, value] : values) {
        if (key != goal->first)
            continue;
        if (incremental) {
            const auto added = ParseValue(value);
            if (!added || *added < 0) {
                Log::Error("The mission {} ignores the report {} = \"{}\": not a whole number of 0 or more",
                           name, key, value);
                continue;
            }
            // The cap is applied before the value is narrowed to 32 bits. With progress 8, goal 10
            // and a report of "5", min(13, 10) stores 10.
            progress = static_cast<std::int32_t>(
                std::min<std::int64_t>(std::int64_t{progress} + *added, goal->second));
        } else if (std::to_string(goal->second) == value) {
            progress = goal->second;
        }
        // A listener may drop the last holder of this mission: what follows uses copies.
        const std::string missionName = name;
        const std::string typeName(MissionTypeName(missionType));
        // Decided before the event is raised, so the banner follows from the state this entry
        // produced and not from what a listener does to the mission.
        const bool claimable = TargetComplete() && !completed;
        std::shared_ptr<Mission> keep = weak_from_this().lock();
        MissionsDataHandler::OnMissionUpdated().Raise(missionName);
        if (claimable) {
            if (auto* effects = RewardUIEffectManager::Instance())
                effects->MissionUpdated(typeName, missionName);
            // The goal has been reached, so the remaining entries of the report have nothing left
            // to count.
            return;
        }
    }
}

// The request may outlive the mission. The callbacks therefore hold a weak pointer and a copy of
// the name: a pending claim does not keep the mission alive, and onComplete still gets the name if
// the mission is gone.
void Mission::ClaimRewards(ClaimCallback onComplete, std::function<void()> onFailed) {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        Log::Error("Rewards claim FAIL: no request layer");
        if (onFailed)
            onFailed();
        return;
    }
    const RewardsRequestBody body{name, 0, std::string(MissionTypeName(missionType))};
    std::weak_ptr<Mission> self = weak_from_this();
    const std::string missionName = name;
    // Nothing was paid: the mission stays as it is, claimable.
    const auto fail = [onFailed] {
        Log::Error("Rewards claim FAIL");
        if (onFailed)
            onFailed();
    };
    playfab->ExecuteCloudFunction(
        "ClaimMissionReward", engine::WriteRecord(body),
        [self, missionName, onComplete, fail](const Json& result) {
            // A paid claim answers its reward; a refused one a ResponseBody with its message.
            const auto reply = engine::ReadRecord<protocol::ResponseBody>(PlayfabManager::ValueText(result));
            // Only a reply that reads as a ResponseBody with its error flag set counts as refused;
            // other replies continue as paid.
            if (reply && reply->error) {
                PlayfabManager::ShowPopup(reply->errorMessage);
                return fail();
            }
            if (auto mission = self.lock())
                mission->completed = true;
            if (onComplete)
                onComplete(missionName);
            // The manager is looked up again because the answer comes later and the earlier
            // pointer may no longer hold. OnMissionUpdated is raised from the callback of
            // UpdateMissionsData, so listeners are told after the refresh has reported back.
            PlayfabManager* manager = PlayfabManager::Instance();
            if (!manager)
                return;
            manager->UpdatePlayerInventory({}, {}, true);
            manager->UpdateMissionsData(
                [missionName] { MissionsDataHandler::OnMissionUpdated().Raise(missionName); });
        },
        fail, false, fail);
}

} // namespace game
