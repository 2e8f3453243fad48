#include "missions/MissionTracker.h"

#include "engine/Statics.h"

#include <utility>

namespace game {

namespace {
engine::Static<std::vector<MissionReport>> reports;
}

void MissionTracker::UpdateMission(std::string name, std::string value) {
    reports->push_back(MissionReport{taskType_, std::move(name), std::move(value)});
}

const std::vector<MissionReport>& MissionTracker::Reports() {
    return *reports;
}

} // namespace game
