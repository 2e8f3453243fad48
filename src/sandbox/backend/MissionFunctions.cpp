/*
 * Keeps a player's mission lists: fills them from the content, counts progress on them, pays
 * rewards and swaps battle-pass missions. RegisterMissionFunctions reads the content once and
 * shares the result with the handlers that need it. A call checks its argument, loads a list
 * through ReadList, changes the JSON document in memory and stores it whole through WriteList. A
 * list has to be created before progress can count on it, and a mission has to reach its goal
 * before it can be claimed. The completed flag closes a mission to counting, claiming and
 * rerolling.
 */
#include "sandbox/backend/MissionFunctions.h"

#include "engine/Log.h"
#include "engine/Numbers.h"
#include "sandbox/backend/BattlePassFunctions.h"
#include "sandbox/backend/EconomyContent.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/ResponseReplies.h"
#include "sandbox/backend/RewardGrant.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

namespace {

using engine::Json;

// Reported when the caller's argument does not read; kInvalidData is for a stored list or a title
// price that does not.
constexpr const char* kInvalidArgument = "InvalidArgument";
constexpr const char* kInvalidData = "InvalidData";
// The position of a name is its mission type number: it indexes Definitions::lists and is stored
// as missionType. The names also serve as content keys and as the player's data keys, so
// reordering or renaming them affects lists already stored.
constexpr std::array<std::string_view, 4> kTypeNames{"Achievement", "Daily", "Weekly", "BattlePassMissions"};
// Upper bound, itself excluded: task types run from 0 to 5, a range the error text in ReadBatch
// spells out as well.
constexpr std::int64_t kTaskTypeCount = 6;

// The match is exact, letter case included: "Weekly" gives 2, "weekly" gives nothing.
std::optional<std::int32_t> TypeValue(std::string_view name) {
    for (std::size_t i = 0; i < kTypeNames.size(); ++i)
        if (kTypeNames[i] == name)
            return static_cast<std::int32_t>(i);
    return std::nullopt;
}

std::optional<std::int32_t> Int32Of(const Json& value) {
    return engine::JsonInt32(value);
}

// The goal of a stored mission: its first args entry.
struct Goal {
    std::string key;
    std::int32_t value = 0;
};

// Takes the entry the object yields first and ignores the others. With args {"Kill": 10} the goal
// has key "Kill" and value 10. Missing or empty args, or a value that is no 32-bit number, give no
// goal, and such a mission can neither count nor be claimed.
std::optional<Goal> GoalOf(const Json& mission) {
    const auto args = mission.find("args");
    if (args == mission.end() || !args->is_object() || args->empty())
        return std::nullopt;
    const auto goal = Int32Of(args->begin().value());
    if (!goal)
        return std::nullopt;
    return Goal{args->begin().key(), *goal};
}

// A missing or unreadable member counts as 0, so a mission without progress starts from 0 and one
// without taskType belongs to task type 0.
std::int32_t IntMember(const Json& mission, const char* key) {
    const auto found = mission.find(key);
    if (found == mission.end())
        return 0;
    return Int32Of(*found).value_or(0);
}

// Needs a real JSON boolean: a missing member, the number 1 or the text "true" all read as false.
bool FlagMember(const Json& mission, const char* key) {
    const auto found = mission.find(key);
    return found != mission.end() && found->is_boolean() && found->get<bool>();
}

// The definitions of the content, checked once: each list an array of mission objects.
struct Definitions {
    std::array<Json, 4> lists{Json::array(), Json::array(), Json::array(), Json::array()};
};

// Faulty content is logged and skipped piece by piece, so one bad list or mission does not cost
// the player the others.
Definitions ReadDefinitions(const Json& content) {
    Definitions definitions;
    const auto section = content.find(kMissionsSection);
    if (section == content.end())
        return definitions;
    if (!section->is_object()) {
        engine::Log::Failure("Sandbox content: \"missions\" is not an object of lists; no missions");
        return definitions;
    }
    for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
        const auto list = section->find(kTypeNames[i]);
        if (list == section->end())
            continue;
        if (!list->is_array()) {
            engine::Log::Failure("Sandbox content: missions.{} is not an array; that list is empty",
                                 kTypeNames[i]);
            continue;
        }
        for (const Json& mission : *list) {
            // The order of the tests matters: indexing a const object needs the key to exist, so
            // contains comes before the look at the name's kind.
            if (!mission.is_object() || !mission.contains("name") || !mission["name"].is_string() ||
                !GoalOf(mission)) {
                engine::Log::Failure("Sandbox content: a mission of {} has no name or goal; it is left out",
                                     kTypeNames[i]);
                continue;
            }
            // Works on a copy because the content is const. The three members set here replace
            // whatever the content gives for them, so a new list starts open and at 0.
            Json stored = mission;
            stored["progress"] = 0;
            stored["completed"] = false;
            stored["missionType"] = static_cast<std::int32_t>(i);
            definitions.lists[i].push_back(std::move(stored));
        }
    }
    return definitions;
}

// A player's list as stored, or why it is not one. Absent: an empty document.
engine::Result<Json> ReadList(FunctionContext& context, std::string_view type, bool* present = nullptr) {
    const auto stored = context.store.GetValue(context.playFabId, DataKind::ReadOnly, type);
    if (present)
        *present = stored.has_value();
    if (!stored)
        return Json{{"Missions", Json::array()}};
    auto document = engine::ParseJson(stored->Value);
    // The object test comes first because indexing by key needs an object. When the key is
    // missing, the index adds a null, which then fails the array test.
    if (!document || !document->is_object() || !(*document)["Missions"].is_array())
        return engine::Error{"The " + std::string(type) +
                             " missions are not a {\"Missions\": [...]} document"};
    // Lets callers index a mission by key, as ClaimMissionReward does with its name, without
    // testing its kind again.
    for (const Json& mission : (*document)["Missions"])
        if (!mission.is_object())
            return engine::Error{"A mission of " + std::string(type) + " is not a record"};
    return document;
}

// Stores the whole document, so callers pass the one they read with their changes made in it.
void WriteList(FunctionContext& context, std::string_view type, const Json& document) {
    context.store.SetData(context.playFabId, DataKind::ReadOnly, type, engine::DumpJson(document), "Private",
                          context.now);
}

FunctionOutcome BadArgument(std::string_view function, const std::string& reason) {
    return FunctionOutcome::Fail(kInvalidArgument, std::string(function) + ": " + reason);
}

FunctionOutcome CreateMissions(const Definitions& definitions, FunctionContext& context) {
    if (!context.argument || !context.argument->is_string())
        return BadArgument(kCreateMissions, "expected a mission type's name as a text");
    const std::string type = context.argument->get<std::string>();
    const auto value = TypeValue(type);
    if (!value)
        return BadArgument(kCreateMissions, "\"" + type + "\" is not a mission type");
    // Looks only at whether a value exists, without reading it. A second call therefore answers
    // true and leaves the progress made so far.
    if (context.store.GetValue(context.playFabId, DataKind::ReadOnly, type))
        return FunctionOutcome::Value(true);
    WriteList(context, type, Json{{"Missions", definitions.lists[static_cast<std::size_t>(*value)]}});
    return FunctionOutcome::Value(true);
}

struct Trigger {
    std::string key;
    std::int32_t value = 0;
    std::int32_t taskType = 0;
};

// Checks the whole batch before anything is counted, so a fault in the last item also keeps the
// earlier ones from counting. An empty Items array is valid and gives no triggers.
engine::Result<std::vector<Trigger>> ReadBatch(const FunctionContext& context) {
    auto record = context.ArgumentRecord();
    if (!record)
        return engine::Error{record.error()};
    const auto items = record->find("Items");
    if (items == record->end() || !items->is_array())
        return engine::Error{"expected {\"Items\": [...]}"};
    std::vector<Trigger> triggers;
    for (const Json& item : *items) {
        // Each item passed so far has added one trigger, so the size is the index of the current
        // item: the third is reported as Items[2].
        const std::string at = "Items[" + std::to_string(triggers.size()) + "]";
        if (!item.is_object())
            return engine::Error{at + " is not a record"};
        const auto key = item.find("missionKey");
        if (key == item.end() || !key->is_string() || key->get_ref<const std::string&>().empty())
            return engine::Error{at + ".missionKey must be a text that is not empty"};
        const auto value = item.find("missionValue");
        if (value == item.end() || !value->is_number_integer() || !Int32Of(*value) || Int32Of(*value) < 0)
            return engine::Error{at + ".missionValue must be a 32-bit whole number of 0 or more"};
        const auto task = item.find("taskType");
        // Compares in 64 bits before narrowing; otherwise 4294967297 would wrap to 1 and pass as a
        // valid task type.
        if (task == item.end() || !task->is_number_integer() || task->get<std::int64_t>() < 0 ||
            task->get<std::int64_t>() >= kTaskTypeCount)
            return engine::Error{at + ".taskType must be a task type's number (0 to 5)"};
        triggers.push_back(Trigger{key->get<std::string>(), *Int32Of(*value), task->get<std::int32_t>()});
    }
    return triggers;
}

// The local rule of the client, on one stored mission; true when progress moved.
bool Count(Json& mission, const Trigger& trigger) {
    // A claimed mission no longer counts. The trigger must fit both the task type and the key of
    // the goal.
    if (FlagMember(mission, "completed") || IntMember(mission, "taskType") != trigger.taskType)
        return false;
    const auto goal = GoalOf(mission);
    if (!goal || goal->key != trigger.key)
        return false;
    const std::int32_t progress = IntMember(mission, "progress");
    // Progress at or beyond the goal stays as it is, so a stored value above the goal is not
    // pulled back down.
    if (progress >= goal->value)
        return false;
    // The sum is made in 64 bits because two 32-bit numbers can overflow. An incremental mission
    // at 8 of 10 that gets 5 reaches 13 and is cut to 10. A one-step mission with goal 3 jumps to
    // 3 on the value 3 and ignores 2 or 4.
    std::int64_t next = progress;
    if (FlagMember(mission, "incremental"))
        next = std::min<std::int64_t>(std::int64_t{progress} + trigger.value, goal->value);
    else if (trigger.value == goal->value)
        next = goal->value;
    // A value of 0 or a one-step value that misses the goal ends here, so the caller does not take
    // the list for changed.
    if (next == progress)
        return false;
    mission["progress"] = static_cast<std::int32_t>(next);
    return true;
}

FunctionOutcome MissionsHandler(FunctionContext& context) {
    auto batch = ReadBatch(context);
    if (!batch)
        return BadArgument(kMissionsHandlerDev, batch.error());
    // Each list is read once, counted with every trigger once, and written once.
    int advanced = 0;
    for (std::string_view type : kTypeNames) {
        bool present = false;
        auto document = ReadList(context, type, &present);
        if (!document)
            return FunctionOutcome::Fail(kInvalidData, document.error());
        // A type without a stored list is passed over and not created; that is left to
        // CreateMissions.
        if (!present)
            continue;
        bool changed = false;
        for (Json& mission : (*document)["Missions"]) {
            bool moved = false;
            // Count stands left of the || so that it runs for every trigger; the other way round,
            // the first success would skip the rest. Two triggers of 2 on an incremental goal of 5
            // give progress 4 and count as one advanced mission.
            for (const Trigger& trigger : *batch)
                moved = Count(mission, trigger) || moved;
            advanced += moved ? 1 : 0;
            changed = changed || moved;
        }
        if (changed)
            WriteList(context, type, *document);
    }
    return FunctionOutcome::Value(advanced);
}

// Whether the mission is finished is decided by the stored progress; a progress value in the
// argument is not read.
FunctionOutcome ClaimMissionReward(FunctionContext& context) {
    auto body = context.ArgumentRecord();
    if (!body)
        return BadArgument(kClaimMissionReward, body.error());
    const auto name = body->find("name");
    const auto type = body->find("missionType");
    if (name == body->end() || !name->is_string() || type == body->end() || !type->is_string())
        return BadArgument(kClaimMissionReward, "expected {\"name\": text, \"missionType\": text}");
    const std::string typeName = type->get<std::string>();
    // The type name becomes the data key in ReadList, so only the four known names may get that
    // far.
    if (!TypeValue(typeName))
        return BadArgument(kClaimMissionReward, "\"" + typeName + "\" is not a mission type");
    auto document = ReadList(context, typeName);
    if (!document)
        return FunctionOutcome::Fail(kInvalidData, document.error());
    for (Json& mission : (*document)["Missions"]) {
        if (!mission["name"].is_string() || mission["name"].get<std::string>() != name->get<std::string>())
            continue;
        // Tested before the progress, because a claimed mission still stands at its goal and would
        // otherwise be paid again.
        if (FlagMember(mission, "completed"))
            return ResponseRefusal(kMissionAlreadyClaimed);
        const auto goal = GoalOf(mission);
        if (!goal || IntMember(mission, "progress") < goal->value)
            return ResponseRefusal(kMissionNotFinished);
        // A mission without a reward record is handled with an empty one, which is also what the
        // call then answers.
        const Json reward =
            mission.contains("reward") && mission["reward"].is_object() ? mission["reward"] : Json::object();
        // Granting comes before the completed mark: when it is refused, the stored mission stays
        // open and can be claimed later.
        if (auto refused = GrantRewards(context, reward))
            return *refused;
        mission["completed"] = true;
        WriteList(context, typeName, *document);
        // The extra experience belongs to battle-pass missions alone and is added after the
        // claimed state is stored.
        if (typeName == "BattlePassMissions")
            AddBattlePassExperience(context, kMissionExp);
        return FunctionOutcome::Value(reward);
    }
    return ResponseRefusal(std::string(kMissionNotFound) + ": " + name->get<std::string>() + " in " +
                           typeName);
}

// What a reroll needs of the content: the price in gems ("RerollBattlepassCost" of the title data, a
// whole number of 0 or more; none when missing or not one) and the pool of replacements.
struct RerollContent {
    // No value and 0 differ: without a value a reroll fails as bad title data, while 0 makes it
    // free.
    std::optional<std::int32_t> cost;
    Json pool = Json::array();
};

// Applies the same name and goal test as ReadDefinitions, but drops an unfit entry without logging
// it. A negative or unreadable price leaves cost without a value.
RerollContent ReadRerollContent(const Json& content) {
    RerollContent reroll;
    const auto title = content.find("titleData");
    if (title != content.end() && title->is_object()) {
        const auto cost = title->find(kRerollCostKey);
        if (cost != title->end())
            if (const auto value = Int32Of(*cost); value && *value >= 0)
                reroll.cost = value;
    }
    const auto section = content.find(kMissionsSection);
    if (section != content.end() && section->is_object()) {
        const auto pool = section->find(kRerollPool);
        if (pool != section->end() && pool->is_array())
            for (const Json& mission : *pool)
                if (mission.is_object() && mission.contains("name") && mission["name"].is_string() &&
                    GoalOf(mission)) {
                    Json stored = mission;
                    stored["progress"] = 0;
                    stored["completed"] = false;
                    // The index of "BattlePassMissions" in kTypeNames; it has to follow if that
                    // order changes.
                    stored["missionType"] = 3;
                    reroll.pool.push_back(std::move(stored));
                }
    }
    return reroll;
}

// Replaces an open battle-pass mission by the first mission of the pool the player's list does not hold,
// for the price in gems. The gems are taken only once the replacement is known.
FunctionOutcome RerollBattlePass(const RerollContent& reroll, FunctionContext& context) {
    if (!context.argument || !context.argument->is_string())
        return BadArgument(kRerollBattlePass, "expected a mission's name as a text");
    // Checked on the call and not at registration, so a title without a price can still use the
    // other mission functions.
    if (!reroll.cost)
        return FunctionOutcome::Fail(kInvalidData, "The title has no whole RerollBattlepassCost");
    const std::string name = context.argument->get<std::string>();
    // A player without this list gets an empty document, so the search below ends in the refusal
    // for an unknown mission.
    auto document = ReadList(context, "BattlePassMissions");
    if (!document)
        return FunctionOutcome::Fail(kInvalidData, document.error());
    Json& missions = (*document)["Missions"];
    auto found = std::find_if(missions.begin(), missions.end(), [&](const Json& mission) {
        return mission["name"].is_string() && mission["name"].get<std::string>() == name;
    });
    if (found == missions.end())
        return ResponseRefusal(std::string(kMissionNotFound) + ": " + name + " in BattlePassMissions");
    // Only a claimed mission is closed to rerolling. One that has reached its goal but is
    // unclaimed can be replaced, and its progress goes with it.
    if (FlagMember(*found, "completed"))
        return ResponseRefusal(kMissionAlreadyClaimed);
    // Compares with the whole list, including the mission about to go, so a mission cannot be
    // replaced by itself. With A and B in the list and A, B, C in the pool, the choice is C.
    const auto held = [&](const Json& candidate) {
        return std::any_of(missions.begin(), missions.end(),
                           [&](const Json& mission) { return mission["name"] == candidate["name"]; });
    };
    const auto next = std::find_if(reroll.pool.begin(), reroll.pool.end(),
                                   [&](const Json& candidate) { return !held(candidate); });
    if (next == reroll.pool.end())
        return ResponseRefusal(kNoRerollLeft);
    PlayerInventoryStore inventory = context.inventory();
    // A price of 0 has to skip the payment, because SubtractCurrency refuses amounts that are not
    // above zero.
    if (*reroll.cost > 0) {
        auto paid = inventory.SubtractCurrency("GM", *reroll.cost);
        if (!paid)
            return ResponseRefusal(kRerollShortOfGems);
    }
    *found = *next;
    WriteList(context, "BattlePassMissions", *document);
    return FunctionOutcome::Value(*next);
}

} // namespace

// The lambdas hold shared pointers, which keep the parsed content alive after this function
// returns. The content is read here once, so later changes to it do not reach the handlers.
void RegisterMissionFunctions(SandboxBackend& backend) {
    auto definitions = std::make_shared<const Definitions>(ReadDefinitions(backend.content()));
    backend.RegisterCloudScript(std::string(kCreateMissions), [definitions](FunctionContext& context) {
        return CreateMissions(*definitions, context);
    });
    backend.RegisterFunction(std::string(kMissionsHandlerDev), &MissionsHandler);
    backend.RegisterFunction(std::string(kClaimMissionReward), &ClaimMissionReward);
    auto reroll = std::make_shared<const RerollContent>(ReadRerollContent(backend.content()));
    backend.RegisterCloudScript(std::string(kRerollBattlePass), [reroll](FunctionContext& context) {
        return RerollBattlePass(*reroll, context);
    });
}

} // namespace sandbox
