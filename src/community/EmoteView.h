#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <functional>
#include <string>

namespace engine {
class Button;
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// One emote of the arena panel: an owned emote of the picker, or an equipped slot.
class EmoteView : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Arena/EmoteView";

    engine::Handle<engine::Image> emoteImage;
    engine::Handle<engine::Text> emoteName;
    engine::Handle<engine::Button> onClickButton;
    std::string emptySprite = "Empty";

    // The picture and the name; a click runs onClick only (nothing when none).
    void Setup(const std::string& image, const std::string& name, std::function<void()> onClick);
    // The empty slot: its picture, no name, no click.
    void SetDefault();

    static EmoteView& Build(engine::Object& root);
};

} // namespace game
