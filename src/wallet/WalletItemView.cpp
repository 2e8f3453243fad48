/*
 * Draws one item tile and links its tap to the caller's action. Build makes the widgets, and
 * SetupView can then be run again on the same tile, as it overwrites each value and replaces the
 * old listener.
 */
#include "wallet/WalletItemView.h"

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

#include <utility>

namespace game {

namespace {

constexpr engine::Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};

} // namespace

void WalletItemView::SetupView(const std::string& itemSprite, std::function<void()> action, bool interactable,
                               const std::string& stack) {
    if (engine::Image* picture = image.Get()) {
        picture->sprite = itemSprite;
        // Both cases set the colour, so a tile that was grey turns white again when its item
        // becomes available.
        picture->color = interactable ? engine::Color::White() : kGrey;
    }
    if (engine::Button* tile = button.Get()) {
        // Without this, a second setup would keep the former item's action beside the new one.
        tile->onClick.RemoveAllListeners();
        if (action)
            tile->onClick.AddListener(std::move(action));
        tile->interactable = interactable;
        // On a text screen the tile is tapped by the name of its picture.
        if (engine::Object* label = tile->gameObject().Find("Text"))
            if (auto* text = label->GetComponent<engine::Text>())
                text->text = itemSprite;
    }
    engine::Write(stacksText, stack);
}

WalletItemView& WalletItemView::Build(engine::Object& root) {
    auto& view = root.AddComponent<WalletItemView>();
    engine::Image& picture = engine::MakeImage(root, "Image", "");
    picture.described = true;
    view.image = &picture;
    view.stacksText = &engine::MakeText(root, "Stacks", "");
    view.button = &engine::MakeButton(root, "PickButton", "Pick");
    return view;
}

} // namespace game
