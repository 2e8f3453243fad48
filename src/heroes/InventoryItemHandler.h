#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "protocol/InventoryItem.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace engine {
class Image;
class Object;
class Text;
class Toggle;
class ToggleGroup;
} // namespace engine

namespace game {

// One item tile of the item lists (the hero panel, the armory, the skins panel): the item's icon, its
// prestige badge, a count badge and an equipped mark, on a toggle that tells the list which tile was
// chosen. Every change of the toggle, on or off, calls the list back with the tile's item.
class InventoryItemHandler : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "UI/InventoryItem";

    engine::Handle<engine::Image> itemBackground;
    engine::Handle<engine::Image> itemIcon;
    engine::Handle<engine::Toggle> itemButton;
    engine::Handle<engine::Object> equippedOverlay;
    engine::Handle<engine::Object> prestiageObject;
    engine::Handle<engine::Text> prestiageText;
    engine::Handle<engine::Object> itemCountObject;
    engine::Handle<engine::Text> itemCountText;
    std::int32_t itemCount = 0;

    engine::Toggle* ItemButton() const { return itemButton.Get(); }
    engine::Image* ItemBackground() const { return itemBackground.Get(); }
    // The item the tile shows; none before a set-up.
    const std::optional<protocol::InventoryItem>& item() const { return item_; }

    // The hero panel's tile: marked when the hero wears it; the click says so too.
    void Setup(const protocol::InventoryItem& item,
               std::function<void(const protocol::InventoryItem&, bool)> onClicked, bool isEquipped,
               engine::ToggleGroup* group);
    // The armory's tile: the count badge, when asked for and the item has copies, shows the copies that
    // no hero wears.
    void Setup(const protocol::InventoryItem& item,
               std::function<void(const protocol::InventoryItem&)> onClicked, engine::ToggleGroup* group,
               bool showCount, std::int32_t equippedHeros);
    // The skins panel's tile: the icon and the prestige only.
    void Setup(const protocol::InventoryItem& item,
               std::function<void(const protocol::InventoryItem&)> onClicked);
    // Adds count to the copies shown; the badge shows while some are left.
    void UpdateView(std::int32_t count);

    // The tile: a toggle with the background, the icon, the equipped mark and the two badges.
    static InventoryItemHandler& Build(engine::Object& root);

private:
    void ShowItem(const protocol::InventoryItem& item);
    void Listen(std::function<void()> onChanged);

    std::optional<protocol::InventoryItem> item_;
    std::optional<engine::EventToken> listener_;
};

} // namespace game
