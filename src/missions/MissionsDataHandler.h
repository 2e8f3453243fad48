#pragma once

#include "engine/Event.h"
#include "engine/Json.h"
#include "missions/Mission.h"
#include "missions/MissionTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace game {

// The player's four mission lists as last read from the backend ("Daily", "Weekly", "Achievement",
// "BattlePassMissions"), each in order of first arrival. The store owns its missions and never drops
// one while the app runs: a mission missing from a newer copy of its list keeps its last known state.
// Static, main thread only; reset with the engine.
class MissionsDataHandler {
public:
    using MissionUpdate = std::function<void(const MissionRecord& record)>;
    using MissionsGet = std::function<const MissionList&()>;

    // jsonData: the read-only player-data value of the key named missionType, {"Missions":[...]} (or
    // "Missions" as an object whose member values are missions). Each mission is added, or updated when
    // its name is in the list already, in document order; then the server filter is rebuilt. A text that
    // is not such a document, or holds one mission that is not readable, changes nothing and is logged;
    // so does a missionType that is not one of the four.
    static void UpdateMissions(const std::string& missionType, const std::string& jsonData);

    // The live list of a type name (an empty one, logged, for another text).
    static const MissionList& GetMissions(std::string_view missionType);
    static const MissionList& GetDailyMissions();
    static const MissionList& GetWeekyMissions();
    static const MissionList& GetAchievementMissions();
    static const MissionList& GetBattlePassMissions();
    // The first mission of that list named missionName, or null.
    static std::shared_ptr<Mission> GetMission(std::string_view missionType, std::string_view missionName);

    // Type name to the add-or-update operation of its list, and to its getter; the four names only.
    static const std::map<std::string, MissionUpdate, std::less<>>& missionUpdate();
    static const std::map<std::string, MissionsGet, std::less<>>& missionsGet();

    // Raised with a mission's name after a local count and after a claim once the lists were re-read.
    static engine::Event<const std::string&>& OnMissionUpdated();

private:
    static void AddOrUpdate(MissionList& list, const MissionRecord& record);
};

} // namespace game
