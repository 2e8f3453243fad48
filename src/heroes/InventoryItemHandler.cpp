/*
 * Fills and wires one item tile. Build creates the widgets, and one of the Setup overloads then
 * shows an item, chooses which extras are visible and registers the click callback through Listen.
 * A tile can be set up again for another item, since Listen replaces the earlier callback.
 * UpdateView adjusts the displayed count afterwards without a new Setup.
 */
#include "heroes/InventoryItemHandler.h"

#include "core/GameManager.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"

#include <string>

namespace game {

// Shared by the Setup overloads. An item without an icon name is treated as having an empty one,
// and a name GameManager has no sprite for is used as the picture directly.
void InventoryItemHandler::ShowItem(const protocol::InventoryItem& item) {
    item_ = item;
    const std::string iconName = item.iconName.value_or("");
    const GameManager* game = GameManager::Instance();
    const auto sprite = game ? game->GetSprite(iconName) : std::nullopt;
    engine::Picture(itemIcon, sprite ? *sprite : iconName);
    engine::Show(prestiageObject, item.prestige > 0);
    engine::Write(prestiageText, std::to_string(item.prestige));
}

void InventoryItemHandler::Listen(std::function<void()> onChanged) {
    engine::Toggle* toggle = itemButton.Get();
    if (!toggle)
        return;
    // Drops the callback of an earlier Setup, as otherwise one tap would report both the old item
    // and the new one. The exchange also leaves listener_ empty until the new token is stored.
    if (listener_)
        toggle->onValueChanged.RemoveListener(*std::exchange(listener_, std::nullopt));
    // The toggle's new state is ignored, so switching off calls back as well. That is how a second
    // tap on a chosen tile gets reported.
    listener_ = toggle->onValueChanged.AddListener([onChanged = std::move(onChanged)](bool) {
        if (onChanged)
            onChanged();
    });
}

void InventoryItemHandler::Setup(const protocol::InventoryItem& item,
                                 std::function<void(const protocol::InventoryItem&, bool)> onClicked,
                                 bool isEquipped, engine::ToggleGroup* group) {
    ShowItem(item);
    engine::Show(equippedOverlay, isEquipped);
    engine::Show(itemCountObject, false);
    if (engine::Toggle* toggle = itemButton.Get())
        toggle->SetGroup(group);
    // The item and its equipped state are copied into the callback, which reports them as they
    // were at Setup. A later change needs a new Setup.
    Listen([item, isEquipped, onClicked = std::move(onClicked)] {
        if (onClicked)
            onClicked(item, isEquipped);
    });
}

void InventoryItemHandler::Setup(const protocol::InventoryItem& item,
                                 std::function<void(const protocol::InventoryItem&)> onClicked,
                                 engine::ToggleGroup* group, bool showCount, std::int32_t equippedHeros) {
    ShowItem(item);
    engine::Show(equippedOverlay, false);
    engine::Show(itemCountObject, showCount && item.count > 0);
    // Keeps the number left after those in use: a count of 3 with 1 equipped shows 2.
    itemCount = item.count - equippedHeros;
    engine::Write(itemCountText, std::to_string(itemCount));
    if (engine::Toggle* toggle = itemButton.Get())
        toggle->SetGroup(group);
    Listen([item, onClicked = std::move(onClicked)] {
        if (onClicked)
            onClicked(item);
    });
}

void InventoryItemHandler::Setup(const protocol::InventoryItem& item,
                                 std::function<void(const protocol::InventoryItem&)> onClicked) {
    ShowItem(item);
    engine::Show(equippedOverlay, false);
    engine::Show(itemCountObject, false);
    Listen([item, onClicked = std::move(onClicked)] {
        if (onClicked)
            onClicked(item);
    });
}

// The argument is a change, not a new total: from 2, passing -1 shows 1, and passing -1 again
// gives 0 and hides the count.
void InventoryItemHandler::UpdateView(std::int32_t count) {
    itemCount += count;
    engine::Show(itemCountObject, itemCount > 0);
    engine::Write(itemCountText, std::to_string(itemCount));
}

// Every visible part is placed under the toggle's object. The equipped mark, prestige badge and
// count start hidden until a Setup call decides about them.
InventoryItemHandler& InventoryItemHandler::Build(engine::Object& root) {
    auto& tile = root.AddComponent<InventoryItemHandler>();
    engine::Toggle& toggle = engine::MakeToggle(root, "ItemButton", "Item", false);
    tile.itemButton = &toggle;
    engine::Object& face = toggle.gameObject();
    tile.itemBackground = &engine::MakeImage(face, "ItemBackground", "ItemFrame");
    engine::Image& icon = engine::MakeImage(face, "ItemIcon", "");
    icon.described = true;
    tile.itemIcon = &icon;
    engine::Object& equipped = face.AddChild("Equipped");
    engine::MakeText(equipped, "EquippedText", "Equipped");
    equipped.SetActive(false);
    tile.equippedOverlay = &equipped;
    engine::Object& prestige = face.AddChild("Prestige");
    tile.prestiageText = &engine::MakeText(prestige, "PrestigeText", "0");
    prestige.SetActive(false);
    tile.prestiageObject = &prestige;
    engine::Object& count = face.AddChild("Count");
    tile.itemCountText = &engine::MakeText(count, "CountText", "0");
    count.SetActive(false);
    tile.itemCountObject = &count;
    return tile;
}

} // namespace game
