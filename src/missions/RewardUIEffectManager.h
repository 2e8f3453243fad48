#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/SingleInstance.h"
#include "heroes/ItemDB.h"
#include "protocol/InventoryItem.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace engine {
class Image;
class Object;
class Scene;
class Text;
} // namespace engine

namespace game {

// The reward-effects service. It shows the item description pop-up that many screens open from their
// item cells, keeps the mission banners it is asked for, oldest first, and the player's level as last
// seen; the banner and level-up panels that show them come later. Keeps the first instance; kept across
// scenes.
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

    // The item description pop-up, hidden until an item cell opens it.
    engine::Handle<engine::Object> itemDescriptionObject;
    engine::Handle<engine::Text> attackFactor;
    engine::Handle<engine::Text> defenceFactor;
    engine::Handle<engine::Text> healthFactor;
    engine::Handle<engine::Text> effectValueFactor;
    engine::Handle<engine::Text> itemName;
    engine::Handle<engine::Image> skillImage;
    engine::Handle<engine::Text> descriptionText;

    // The notification panel, hidden until a message is thrown; its message is the first text under
    // its first child.
    engine::Handle<engine::Object> notificationPanel;

    static RewardUIEffectManager* Instance() { return SingleInstance::Instance(); }

    void Awake() override;

    // Queues the banner of the mission missionName of the list missionType.
    void MissionUpdated(const std::string& missionType, const std::string& missionName);
    const std::deque<MissionBanner>& onHoldUpdates() const { return onHoldUpdates_; }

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

    std::deque<MissionBanner> onHoldUpdates_;
};

} // namespace game
