#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "protocol/MiniGameRecords.h"

#include <vector>

namespace engine {
class Object;
class Scene;
class Text;
} // namespace engine

namespace game {

// The end of a drag-puzzle game: the time, the score, the stars earned and the rewards granted (only
// those of which there are some), with the way back to the town.
class MiniGameScoreScreen : public engine::Behaviour {
public:
    static constexpr const char* kSceneName = "MiniGameScore";
    // A reward line: an image with its amount as the text of child 0.
    static constexpr const char* kRewardTemplate = "MiniGame/Reward";
    static constexpr const char* kSilverBulletIcon = "SilverBullet";
    static constexpr const char* kWoodenStakeIcon = "WoodenStake";

    std::vector<engine::Handle<engine::Object>> stars; // in order
    engine::Handle<engine::Text> time;
    engine::Handle<engine::Text> score;
    engine::Handle<engine::Object> rewardsParent;
    const char* rewardTemplate = kRewardTemplate;

    // Shows the screen with a game of currentTime whole seconds and currentScore points.
    void Setup(int currentTime, int currentScore, const protocol::RewardMiniGameResponse& rewards);
    // Loads the town directly.
    void ReturnToTown();

    // The screen under parent, hidden.
    static MiniGameScoreScreen& Build(engine::Object& parent);
    // The standalone panel scene: the screen of a game with nothing earned.
    static void BuildScene(engine::Scene& scene);
    static void BuildRewardTemplate(engine::Object& root);

private:
    void AddReward(const char* icon, int amount);
};

} // namespace game
