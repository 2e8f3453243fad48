#include "missions/RewardUIEffectManager.h"

#include "engine/Object.h"
#include "engine/Scene.h"

namespace game {

void RewardUIEffectManager::Awake() {
    ClaimInstance(engine::InstancePolicy::KeepFirst, true);
}

void RewardUIEffectManager::MissionUpdated(const std::string& missionType, const std::string& missionName) {
    onHoldUpdates_.push_back(MissionBanner{missionType, missionName});
}

RewardUIEffectManager& RewardUIEffectManager::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("RewardUIEffectManager");
    return root.AddComponent<RewardUIEffectManager>();
}

} // namespace game
