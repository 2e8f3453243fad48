/*
 * Keeps the player's missions in four lists inside one engine static and merges backend documents
 * into them. UpdateMissions finds the list by its type name, reads the whole document first, then
 * adds or updates mission by mission and at last has MissionsUpdateHandler rebuild its filter from
 * the result. Two tables, built once from kMissionTypes, turn a type name into the matching
 * operation, and the getters hand out references to the live lists, not copies.
 */
#include "missions/MissionsDataHandler.h"

#include "engine/Log.h"
#include "engine/Statics.h"
#include "missions/MissionsUpdateHandler.h"

#include <array>
#include <vector>

namespace game {

using engine::Json;
using engine::Log;

namespace {

struct Store {
    std::array<MissionList, kMissionTypeCount> lists; // by MissionType value
    engine::Event<const std::string&> onMissionUpdated;
};
engine::Static<Store> store;

// The enum's number is the array index and is not checked, so the MissionType values must stay 0
// to kMissionTypeCount - 1 without gaps.
MissionList& ListOf(MissionType type) {
    return store->lists[static_cast<std::size_t>(type)];
}

// The elements of "Missions", in document order; an error for a document that has none to give.
engine::Result<std::vector<MissionRecord>> ReadDocument(const std::string& jsonData) {
    auto document = engine::ParseJson(jsonData);
    if (!document)
        return engine::Error{document.error()};
    if (!document->is_object())
        return engine::Error{std::string("expected an object with \"Missions\", got ") +
                             document->type_name()};
    std::vector<MissionRecord> records;
    // A missing or null "Missions" counts as a document without missions: the caller gets an empty
    // vector, not an error.
    const auto missions = document->find("Missions");
    if (missions == document->end() || missions->is_null())
        return records;
    if (!missions->is_array() && !missions->is_object())
        return engine::Error{std::string("\"Missions\" must be an array or an object, got ") +
                             missions->type_name()};
    // The position goes into the error text, so an unreadable third element is reported as
    // Missions[2]. One such element ends the reading, and no record is handed out.
    std::size_t index = 0;
    for (const Json& node : *missions) {
        auto record = MissionRecord::Read(node);
        if (!record)
            return engine::Error{"Missions[" + std::to_string(index) + "]." + record.error()};
        records.push_back(std::move(record).value());
        ++index;
    }
    return records;
}

} // namespace

// A known mission is updated in place, so it keeps its position and the shared pointers to it
// still show the current state. A name that comes twice in one document makes one mission, updated
// by the later record.
void MissionsDataHandler::AddOrUpdate(MissionList& list, const MissionRecord& record) {
    for (const auto& mission : list)
        if (mission->name == record.name) {
            mission->UpdateMission(record);
            return;
        }
    list.push_back(Mission::Create(record));
}

void MissionsDataHandler::UpdateMissions(const std::string& missionType, const std::string& jsonData) {
    const auto& updates = missionUpdate();
    const auto update = updates.find(missionType);
    if (update == updates.end()) {
        Log::Error("There is no mission list \"{}\"; its data is ignored", missionType);
        return;
    }
    // All records are read before the first is applied; otherwise an unreadable one could leave
    // the list half updated.
    auto records = ReadDocument(jsonData);
    if (!records) {
        Log::Error("The {} missions are not readable ({}); the list is kept as it was", missionType,
                   records.error());
        return;
    }
    for (const MissionRecord& record : records.value())
        update->second(record);
    // Must follow the loop: the filter is built from the missions' args and completed flags as
    // they stand after the merge.
    MissionsUpdateHandler::UpdateTriggersFilter();
}

// The entries capture only the type and fetch the list through ListOf at each call, so the table,
// built once, holds no reference into a store that can be reset.
const std::map<std::string, MissionsDataHandler::MissionUpdate, std::less<>>&
MissionsDataHandler::missionUpdate() {
    static const std::map<std::string, MissionUpdate, std::less<>> table = [] {
        std::map<std::string, MissionUpdate, std::less<>> entries;
        for (MissionType type : kMissionTypes)
            entries.emplace(std::string(MissionTypeName(type)),
                            [type](const MissionRecord& record) { AddOrUpdate(ListOf(type), record); });
        return entries;
    }();
    return table;
}

const std::map<std::string, MissionsDataHandler::MissionsGet, std::less<>>&
MissionsDataHandler::missionsGet() {
    static const std::map<std::string, MissionsGet, std::less<>> table = [] {
        std::map<std::string, MissionsGet, std::less<>> entries;
        // The lambda's return type must be spelled out: a deduced one would be a copy of the list,
        // and the reference handed on by the std::function would dangle.
        for (MissionType type : kMissionTypes)
            entries.emplace(std::string(MissionTypeName(type)),
                            [type]() -> const MissionList& { return ListOf(type); });
        return entries;
    }();
    return table;
}

const MissionList& MissionsDataHandler::GetMissions(std::string_view missionType) {
    const auto& getters = missionsGet();
    const auto getter = getters.find(missionType);
    if (getter == getters.end()) {
        // Static because a reference to it leaves the function.
        static const MissionList none;
        Log::Error("There is no mission list \"{}\"", missionType);
        return none;
    }
    return getter->second();
}

const MissionList& MissionsDataHandler::GetDailyMissions() {
    return ListOf(MissionType::Daily);
}

const MissionList& MissionsDataHandler::GetWeekyMissions() {
    return ListOf(MissionType::Weekly);
}

const MissionList& MissionsDataHandler::GetAchievementMissions() {
    return ListOf(MissionType::Achievement);
}

const MissionList& MissionsDataHandler::GetBattlePassMissions() {
    return ListOf(MissionType::BattlePassMissions);
}

// An unknown type is logged by GetMissions, whose empty list then leads to null here.
std::shared_ptr<Mission> MissionsDataHandler::GetMission(std::string_view missionType,
                                                         std::string_view missionName) {
    for (const auto& mission : GetMissions(missionType))
        if (mission->name == missionName)
            return mission;
    return nullptr;
}

engine::Event<const std::string&>& MissionsDataHandler::OnMissionUpdated() {
    return store->onMissionUpdated;
}

} // namespace game
