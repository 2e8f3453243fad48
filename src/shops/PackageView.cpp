/*
 * Builds a package's card and fills it. Build creates the parts with empty texts and hidden slots;
 * Setup then writes the package into them and shows a slot for each item that fits.
 */
#include "shops/PackageView.h"

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

#include <algorithm>

namespace game {

// Meant for one call per card: onClick is added to the listeners already there, and slots shown by
// an earlier call are not hidden again.
void PackageView::Setup(const std::string& name, const AssetsManager::Sprite& sprite,
                        const std::string& price, const std::vector<ItemData>& packageItems,
                        std::function<void()> onClick) {
    engine::Write(bundleName, name);
    engine::Picture(bundleImage, sprite);
    engine::Write(bundlePrice, price);
    if (engine::Button* button = bundleButton.Get())
        button->onClick.AddListener(std::move(onClick));
    // With 2 items and 6 slots the last 4 stay hidden; with 8 items the last 2 are left out.
    const std::size_t shown = std::min(packageItems.size(), packageItemViews.size());
    for (std::size_t i = 0; i < shown; ++i) {
        engine::Write(packageItemViews[i].itemText, ExchangeManager::PackageContentText(packageItems[i]));
        engine::Picture(packageItemViews[i].itemImage, packageItems[i].itemSprite);
        engine::Show(packageItemViews[i].itemParent, true);
    }
}

void PackageView::Build(engine::Object& root) {
    auto& card = root.AddComponent<PackageView>();
    card.bundleName = &engine::MakeText(root, "BundleName", "");
    card.bundleImage = &engine::MakeImage(root, "BundleImage", "");
    card.bundlePrice = &engine::MakeText(root, "BundlePrice", "");
    card.bundleButton = &engine::MakeButton(root, "BundleButton", "Buy");
    card.packageItemViews = ItemView::BuildRow(root, kSlots);
    for (const ItemView& slot : card.packageItemViews)
        engine::Show(slot.itemParent, false);
}

} // namespace game
