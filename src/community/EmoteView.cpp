/*
 * Fills an emote tile with a picture, a name and a click action, or clears it to its empty look,
 * and builds the tile's widgets under a given object. Build comes first, since both fills write
 * through the handles it stores.
 */
#include "community/EmoteView.h"

#include "engine/Object.h"
#include "engine/UiBuild.h"

namespace game {

void EmoteView::Setup(const std::string& image, const std::string& name, std::function<void()> onClick) {
    engine::Picture(emoteImage, image);
    engine::Write(emoteName, name);
    if (engine::Button* button = onClickButton.Get()) {
        // A tile can be set up again, so the earlier callback goes first; otherwise one click
        // would run both.
        button->onClick.RemoveAllListeners();
        if (onClick)
            button->onClick.AddListener(std::move(onClick));
    }
}

void EmoteView::SetDefault() {
    engine::Picture(emoteImage, emptySprite);
    engine::Write(emoteName, "");
    if (engine::Button* button = onClickButton.Get())
        button->onClick.RemoveAllListeners();
}

EmoteView& EmoteView::Build(engine::Object& root) {
    auto& view = root.AddComponent<EmoteView>();
    engine::Image& image = engine::MakeImage(root, "EmoteImage", "");
    image.described = true;
    view.emoteImage = &image;
    view.emoteName = &engine::MakeText(root, "EmoteName", "");
    view.onClickButton = &engine::MakeButton(root, "EmoteButton", "Choose");
    return view;
}

} // namespace game
