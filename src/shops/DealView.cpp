/*
 * Lays out the card of a daily deal and fills it with an offer's texts, items and buy action.
 * Build creates empty widgets and keeps handles to them; Setup writes through those handles, so it
 * has to come after Build.
 */
#include "shops/DealView.h"

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

#include <algorithm>

namespace game {

std::vector<ItemView> ItemView::BuildRow(engine::Object& card, std::size_t slots) {
    std::vector<ItemView> row;
    engine::Object& items = card.AddChild("Items");
    for (std::size_t i = 0; i < slots; ++i) {
        engine::Object& slot = items.AddChild("Item" + std::to_string(i));
        // The order follows the fields of ItemView: text, picture, slot object.
        row.push_back(
            {&engine::MakeText(slot, "ItemText", ""), &engine::MakeImage(slot, "ItemImage", ""), &slot});
    }
    return row;
}

void DealView::Setup(const std::string& name, const std::string& price, const std::string& limit,
                     const std::vector<ItemData>& dealItems, std::function<void()> onClick) {
    engine::Write(bundleName, name);
    engine::Write(bundlePrice, price);
    engine::Write(limitText, limit);
    // The action is added to the button's listeners, not put in place of an earlier one, so Setup
    // is meant to run once per card.
    if (engine::Button* button = bundleButton.Get())
        button->onClick.AddListener(std::move(onClick));
    // With six items and four slots the first four show; with two items the last two slots stay as
    // Build left them, empty.
    const std::size_t shown = std::min(dealItems.size(), dealItemViews.size());
    for (std::size_t i = 0; i < shown; ++i) {
        engine::Write(dealItemViews[i].itemText, dealItems[i].itemName);
        engine::Picture(dealItemViews[i].itemImage, dealItems[i].itemSprite);
    }
}

void DealView::Build(engine::Object& root) {
    auto& card = root.AddComponent<DealView>();
    card.bundleName = &engine::MakeText(root, "BundleName", "");
    card.bundlePrice = &engine::MakeText(root, "BundlePrice", "");
    card.limitText = &engine::MakeText(root, "LimitText", "");
    card.bundleButton = &engine::MakeButton(root, "BundleButton", "Buy");
    card.dealItemViews = ItemView::BuildRow(root, kSlots);
}

} // namespace game
