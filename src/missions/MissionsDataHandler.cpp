#include "missions/MissionsDataHandler.h"

#include "engine/Statics.h"

#include <utility>

namespace game {

namespace {
engine::Static<std::map<std::string, std::string>> lastUpdates;
}

void MissionsDataHandler::UpdateMissions(std::string missionType, std::string jsonData) {
    (*lastUpdates)[std::move(missionType)] = std::move(jsonData);
}

std::optional<std::string> MissionsDataHandler::LastUpdate(const std::string& missionType) {
    const auto found = lastUpdates->find(missionType);
    if (found == lastUpdates->end())
        return std::nullopt;
    return found->second;
}

} // namespace game
