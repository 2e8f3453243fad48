/*
 * Shows one shop item with its picture, amount and price, and ties its two buttons to the caller's
 * actions. BuildTemplate makes the parts and binds the handles; Setup fills them and can run again
 * on the same view.
 */
#include "world/SOMShopItemView.h"

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

#include <fmt/format.h>

namespace game {

void SOMShopItemView::Setup(const std::string& itemSprite, std::int32_t amount, std::int32_t cost,
                            std::function<void()> onClick, std::function<void()> onPreview,
                            bool replaceActions) {
    engine::Picture(itemImage, itemSprite);
    engine::Write(itemAmount, fmt::format("X{0}", amount));
    engine::Write(itemCost, std::to_string(cost));
    if (engine::Button* buy = button.Get()) {
        // With replaceActions false the earlier listeners stay, so after a second Setup one tap
        // runs both the old action and the new one.
        if (replaceActions)
            buy->onClick.RemoveAllListeners();
        if (onClick)
            buy->onClick.AddListener(std::move(onClick));
    }
    engine::Button* preview = itemPreview.Get();
    if (preview) {
        if (replaceActions)
            preview->onClick.RemoveAllListeners();
        // The preview button is shown only when there is something to preview. This has to be
        // tested before the move below, which gives the function away.
        preview->gameObject().SetActive(static_cast<bool>(onPreview));
        if (onPreview)
            preview->onClick.AddListener(std::move(onPreview));
    }
}

void SOMShopItemView::BuildTemplate(engine::Object& root) {
    auto& view = root.AddComponent<SOMShopItemView>();
    view.itemImage = &engine::MakeImage(root, "Image", "");
    view.itemImage.Get()->described = true;
    view.itemAmount = &engine::MakeText(root, "Amount", "");
    view.itemCost = &engine::MakeText(root, "Cost", "");
    view.button = &engine::MakeButton(root, "BuyButton", "Buy");
    view.itemPreview = &engine::MakeButton(root, "PreviewButton", "Preview");
    // Stays hidden until a Setup brings a preview action.
    view.itemPreview.Get()->gameObject().SetActive(false);
}

} // namespace game
