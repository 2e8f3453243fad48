#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "platform/backend/BackendTypes.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Animator;
class Scene;
class Object;
class Text;
} // namespace engine

namespace game {

// What one bundle of the king chest is worth, as the result area shows it and analytics report it.
struct ChestReward {
    std::string amountText;
    std::string picture;
    std::string currency; // empty for a content the chest does not know
    std::int32_t amount = 0;
    bool operator==(const ChestReward&) const = default;
};

// The king chest of the town: a backend container the player holds a stack of, one use per chest. Its
// picture shows while the player has a chest; a press opens one (the backend draws the bundle), the
// chest's animation plays for kRevealSeconds of game time and the panel then shows what the bundle
// held. The count follows every inventory refresh and drops by one at each opening, before the refresh
// that confirms it.
class ChestManager : public engine::Behaviour {
public:
    static constexpr const char* kSceneName = "KingChest";
    static constexpr const char* kContainerItemId = "Chest Container";
    static constexpr const char* kCatalog = "KingChests";
    static constexpr double kRevealSeconds = 2.4;
    static constexpr const char* kOpenedBool = "Opened";
    static constexpr const char* kResetTrigger = "Reset";
    static constexpr const char* kItemFromChest = "The Item from King Chest was ";
    static constexpr const char* kErrorDueTo = "Error due to";
    static constexpr const char* kTryAgain = "Try Again";
    static constexpr const char* kCannotOpen = "We can not open the chest right now. Please try again later";
    static constexpr const char* kEmptyPicture = "Empty";

    // The unopened chests as last seen.
    std::int32_t _chest = 0;
    // The bundle content whose result shows (or is about to).
    std::string chestReward;

    engine::Handle<engine::Object> chestSprite; // optional: shown while _chest > 0
    engine::Handle<engine::Animator> chestUI;   // "Opened" and "Reset"
    engine::Handle<engine::Object> chestPanel;
    // The result area: its first child holds one picture per reward name; its first text in its
    // children shows the amount.
    engine::Handle<engine::Object> chestBackground;
    engine::Handle<engine::Object> sparx; // an effect the chest leaves alone

    // The reward of a bundle content; anything outside the four bundles has no amount, the gold picture
    // and no currency.
    static ChestReward RewardOf(std::string_view bundleContent);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The count from a refresh: the remaining uses of the last "Chest Container" in it; a reply without
    // one keeps the count.
    void GetInventoryCallback(const platform::backend::GetUserInventoryResult& inventory);

    // The chest's buttons: shows the panel and asks the backend to open one chest.
    void TryToOpenChest();
    void SearchForKingChestsInInventory() { TryToOpenChest(); }
    // The panel's close button.
    void CloseChestPanel();
    // The failure result with its pop-up.
    void OnApiCallError();

    // Fills the result area with amount and the picture named rewardName (the others hidden).
    void OpenedChestResults(const std::string& amount, const std::string& rewardName);
    // The result of itemName, its analytics source event for a known bundle, and the inventory refresh.
    void ShowChestResult(const std::string& itemName);

    bool Revealing() const { return revealing_; }

    // The chest's picture with its open button and the panel, under parent (the town's canvas).
    static ChestManager& Build(engine::Object& parent);
    // The chest alone, as a scene of its own.
    static void BuildScene(engine::Scene& scene);

private:
    void TryToSpinCallback(const platform::backend::UnlockContainerItemResult& result);
    // Reveals each queued content in turn, kRevealSeconds apart.
    engine::Routine ShowCorrectResult();

    engine::EventToken systemUpdateToken_;
    std::deque<std::string> pendingRewards_;
    bool revealing_ = false;
};

} // namespace game
