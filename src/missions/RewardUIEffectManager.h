#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/SingleInstance.h"
#include "heroes/ItemDB.h"
#include "protocol/InventoryItem.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Image;
class Object;
class Scene;
class Text;
} // namespace engine

namespace game {

class NotificationPanel;

// The reward-effects service: the small presentations that need no reward pop-up. A currency icon that
// flies to the player's bar, the item description pop-up that many screens open from their item cells,
// the notification panel, the banner of a mission that has just become claimable (one at a time, in the
// order they came), the mission-complete banner, and the level-up panel with what the new level
// unlocks, which also unlocks the level's package and reports the level. Keeps the first instance; kept
// across scenes.
class RewardUIEffectManager : public engine::Behaviour, public engine::SingleInstance<RewardUIEffectManager> {
public:
    // One mission whose banner is due; the mission is looked up when its turn comes.
    struct MissionBanner {
        std::string missionType; // the list's type name
        std::string missionName;
        bool operator==(const MissionBanner&) const = default;
    };
    // What a level brings: a hero (its class name) and a building (its text); either may be empty.
    struct LevelUpReward {
        std::string heroClass;
        std::string building;
    };

    // The currency codes of the fly-in icons, by slot.
    static constexpr std::array<std::string_view, 9> kRewardCodes{"GD", "RN", "GM", "FD", "XP",
                                                                  "MT", "AT", "BK", "TP"};
    static constexpr double kFlyInSeconds = 1.8;
    static constexpr double kFlyInShownSeconds = 1;
    static constexpr double kBannerSeconds = 2;
    // Real time between two banners.
    static constexpr double kBannerGapSeconds = 0.1;
    static constexpr double kMissionCompleteDelay = 1;

    // The player's level as the reward effects last saw it; 0 until the login sets it.
    std::int32_t currentLevel = 0;

    // The fly-in: icons start at startingPosition and land at playerHudPlaceHolder.
    engine::Handle<engine::Object> startingPosition;
    engine::Handle<engine::Object> playerHudPlaceHolder;
    std::array<engine::Handle<engine::Object>, kRewardCodes.size()> rewardObject;
    // Pictures of the arena chests; nothing shows them yet.
    std::vector<std::string> arenaChestSprites;

    // The item description pop-up, hidden until an item cell opens it.
    engine::Handle<engine::Object> itemDescriptionObject;
    engine::Handle<engine::Text> attackFactor;
    engine::Handle<engine::Text> defenceFactor;
    engine::Handle<engine::Text> healthFactor;
    engine::Handle<engine::Text> effectValueFactor;
    engine::Handle<engine::Text> itemName;
    engine::Handle<engine::Image> skillImage;
    engine::Handle<engine::Text> descriptionText;

    // The notification panel (an object with a NotificationPanel view), hidden until a message is thrown;
    // its message is the first text under its first child.
    engine::Handle<engine::Object> notificationPanel;

    // The banners.
    engine::Handle<engine::Object> missionCompleteNotification;
    engine::Handle<engine::Object> missionProgressPanel;
    engine::Handle<engine::Text> missionNameText;
    engine::Handle<engine::Text> progressText;
    engine::Handle<engine::Object> checkmark;

    // The level-up panel and its three entries: the hero (an image in its first child), the item (its
    // first child holds the item's cell) and the building (a text inside).
    engine::Handle<engine::Object> levelUpPanel;
    engine::Handle<engine::Text> levelText;
    std::array<engine::Handle<engine::Object>, 3> levelUpItemRewards;

    // Filled when the manager is created: what each level brings, the package it unlocks and the token
    // of its analytics event (from the settings).
    std::map<std::int32_t, LevelUpReward> levelUpRewards;
    std::map<std::int32_t, std::string> levelupPackages;
    std::map<std::int32_t, std::string> levelsKeys;

    static RewardUIEffectManager* Instance() { return SingleInstance::Instance(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Plays "CurrencyGain" and flies the code's icon from startingPosition to the player's bar; a code
    // without an icon only plays the sound.
    void ShowRewardEffect(const std::string& currencyCode);
    // The slot of a currency code's icon, if it has one.
    static std::optional<std::size_t> RewardSlot(std::string_view currencyCode);

    // Each opens the pop-up for the item, or only closes it when it is shown: an item cell's tap both
    // opens and closes its description. prestige is not used: the owned item's values already count it.
    void ShowItemDescription(const protocol::InventoryItem& item, int prestige);
    // A catalogue entry; its effect value is the tier of its rarity. An absent entry only closes.
    void ShowItemDescription(const std::optional<ItemDB>& item);
    bool ItemDescriptionShown() const;
    // The pop-up's own close button.
    void HideItemDescription();

    // Plays "Notification" and shows the panel with message.
    void ThrowNotification(const std::string& message);
    // Plays "Notification" and shows the panel with message and the amounts that are not 0; entries an
    // earlier call showed stay until the panel's ResetRewards.
    void ShowNotificationForReward(const std::string& notificationMessage, std::int32_t goldAmount,
                                   std::int32_t runeAmount, std::int32_t gemAmount, std::int32_t expAmount);
    NotificationPanel* Notification() const;

    // Queues the banner of the mission missionName of the list missionType.
    void MissionUpdated(const std::string& missionType, const std::string& missionName);
    const std::deque<MissionBanner>& onHoldUpdates() const { return onHoldUpdates_; }
    // True while a mission banner is shown.
    bool updating() const { return updating_; }
    // After a second, the mission-complete banner for kBannerSeconds.
    void ShowMissionCompleteNotification();

    // On every profile change: a level above a known level refreshes the heroes, shows the panel of the
    // new level, unlocks its package and reports it; the level is then the known one.
    void LevelUp();
    // Shows what level brings, with the cell of itemId when there is one.
    void ShowLevelUpanel(std::int32_t level, const std::optional<std::string>& itemId);
    void SetcurrentLevel(std::int32_t level) { currentLevel = level; }
    bool levelUpPanelOpened() const;
    // The panel's close button.
    void CloseLevelUpPanel();

    // The service's object, as the first scene holds it.
    static RewardUIEffectManager& Build(engine::Scene& scene);

private:
    struct Description {
        std::int32_t attack = 0;
        std::int32_t defence = 0;
        std::int32_t health = 0;
        std::int32_t effectValue = 0;
        std::string name;
        std::string skillIcon;
        std::string term;
        const protocol::PassiveEffectData* passiveEffect = nullptr;
    };
    // Closes a shown pop-up and answers true; else answers false.
    bool CloseShownDescription();
    void OpenDescription(const Description& description);

    engine::Routine FlyIn(std::size_t slot);
    engine::Routine MissionBannerQueue();
    engine::Routine ShowMissionBanner(MissionBanner banner);
    engine::Routine MissionComplete();
    void ShowHeroEntry(const LevelUpReward* reward);
    void ShowItemEntry(const std::optional<std::string>& itemId);
    void ShowBuildingEntry(const LevelUpReward* reward);

    std::deque<MissionBanner> onHoldUpdates_;
    bool updating_ = false;
    engine::RoutineHandle bannerQueue_;
    std::optional<engine::EventToken> levelToken_;
};

} // namespace game
