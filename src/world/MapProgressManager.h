#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Button;
class Object;
} // namespace engine

namespace game {

// The map's star bar: all stars of the campaign counted against 176, and four chests at 40, 80, 120 and
// 160 stars, claimed in order through the backend, which grants them. The number of chests received
// comes from the progress store and is written back after each claim.
//
// A claim reads the backend's answer: a refusal shows its message and leaves the chest offered; an
// answer without a result is logged. Either way the loading panel goes. One per "Map" scene.
class MapProgressManager : public engine::Behaviour {
public:
    static constexpr std::int32_t TOTALPOSSIBLESTARS = 176;
    static constexpr std::size_t kChests = 4;
    static constexpr const char* kScript = "GetMapProgressReward";

    // One chest: the stars it needs and the amounts the notification shows.
    struct Chest {
        std::int32_t stars;
        std::int32_t gold;
        std::int32_t gems;
        std::int32_t runes;
    };
    static constexpr std::array<Chest, kChests> kChestTable{
        {{40, 300, 50, 100}, {80, 500, 100, 200}, {120, 750, 150, 300}, {160, 1000, 200, 400}}};

    // Child 0 holds the fill image; a text among the children shows the count.
    engine::Handle<engine::Object> progressBar;
    // Each with a text under child 0.
    std::vector<engine::Handle<engine::Object>> rewardIcons;
    std::vector<engine::Handle<engine::Button>> recieveButton;
    std::vector<engine::Handle<engine::Object>> checkmarkImages;
    engine::Handle<engine::Object> loadingPanel;
    std::int32_t rewardRecieved = 0;
    std::int32_t playerStars = 0;
    std::int32_t rewardOrder = 0;

    // The sum of the stars of the progress store, kept.
    std::int32_t CalculatePlayerStars();
    // Lays the chests out: each whose mark is reached, after every earlier one was found received.
    void CheckRewardProgress();
    void CheckForChest(std::int32_t boolArrayIndex);
    // Claims chest rewardNumber (1 to 4).
    void ClaimProgressReward(std::int32_t rewardNumber);
    // The notification of chest rewardNumber and its analytics events.
    void ShowTheCorrectNotification(std::int32_t rewardNumber);
    // Shows message in the shared pop-up.
    static void ThrowNotification(const std::string& message);
    // Linear remap of value from [inMin, inMax] to [outMin, outMax].
    static float Map(float value, float inMin, float inMax, float outMin, float outMax);

    void Start() override;

    // The bar and its chests under parent.
    static MapProgressManager& Build(engine::Object& parent);

private:
    void Claimed(std::int32_t rewardNumber);
    void HideLoading();
};

} // namespace game
