#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "missions/RewardModel.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class Object;
class Slider;
class Text;
} // namespace engine

namespace game {

class Mission;

// One achievement row: the tier it shows, a medal per tier of its chain (gold once a tier's goal is
// reached), and the tier's rewards or, while a tier can be claimed, the claim button.
class AchievementItemHandler : public engine::Behaviour {
public:
    using ClaimCallback = std::function<void(const std::string& missionName)>;

    engine::Handle<engine::Image> icon;
    engine::Handle<engine::Text> nameText;
    engine::Handle<engine::Slider> progressBar;
    engine::Handle<engine::Text> progressText;
    engine::Handle<engine::Object> checkmark;
    engine::Handle<engine::Button> claimButton;
    engine::Handle<engine::Object> rewardsParnet;
    engine::Handle<engine::Object> badgesParent;

    // Fills the row from mission (the tier shown) and its chain, in list order. A claim runs
    // onClaimStart, then onClaimed once the backend took it or onClaimFailed when it did not.
    void Setup(const Mission& mission, const std::vector<std::shared_ptr<Mission>>& commonMissions,
               std::function<void()> onClaimStart, ClaimCallback onClaimed,
               std::function<void()> onClaimFailed);

    // The medals' names ("Medal_gold", "Medal_grey"), in chain order.
    const std::vector<std::string>& Medals() const { return medals_; }
    // The name of the tier the claim button claims; empty while there is none.
    const std::string& claimableTier() const { return claimableTier_; }

    static AchievementItemHandler& Build(engine::Object& parent);

private:
    std::vector<engine::Handle<engine::Object>> spawnedElements;
    std::string claimableTier_;
    std::vector<std::string> medals_;
};

} // namespace game
