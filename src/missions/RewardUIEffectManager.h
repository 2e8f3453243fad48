#pragma once

#include "engine/Behaviour.h"
#include "engine/SingleInstance.h"

#include <cstdint>
#include <deque>
#include <string>

namespace engine {
class Scene;
}

namespace game {

// The reward-effects service. For now it keeps the mission banners it is asked for, oldest first, and
// the player's level as last seen; the banner and level-up panels that show them come later. Keeps the
// first instance; kept across scenes.
class RewardUIEffectManager : public engine::Behaviour, public engine::SingleInstance<RewardUIEffectManager> {
public:
    // One mission that has just become claimable.
    struct MissionBanner {
        std::string missionType; // the list's type name
        std::string missionName;
        bool operator==(const MissionBanner&) const = default;
    };

    // The player's level as the reward effects last saw it; 0 until the login sets it.
    std::int32_t currentLevel = 0;

    static RewardUIEffectManager* Instance() { return SingleInstance::Instance(); }

    void Awake() override;

    // Queues the banner of the mission missionName of the list missionType.
    void MissionUpdated(const std::string& missionType, const std::string& missionName);
    const std::deque<MissionBanner>& onHoldUpdates() const { return onHoldUpdates_; }

    // The service's object, as the first scene holds it.
    static RewardUIEffectManager& Build(engine::Scene& scene);

private:
    std::deque<MissionBanner> onHoldUpdates_;
};

} // namespace game
