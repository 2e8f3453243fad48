#pragma once

#include "community/StatusMessage.h"
#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <functional>
#include <optional>
#include <string>

namespace engine {
class Button;
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// One row of the news panel's status list: the item's title, the message's hint and its icon; a tap
// hands the title and the message to the row's action (the details panel).
class StatusItemHandler : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Community/StatusItem";
    using Action = std::function<void(const std::string& messageTitle, const StatusMessage& message)>;

    engine::Handle<engine::Text> title;
    engine::Handle<engine::Text> hint;
    engine::Handle<engine::Image> icon;
    engine::Handle<engine::Button> button;

    // statusIcon is the sprite of the message's type; none leaves the row without an icon.
    void Setup(const std::string& messageTitle, const StatusMessage& message,
               const std::optional<std::string>& statusIcon, Action onClick);

    static StatusItemHandler& Build(engine::Object& root);
};

} // namespace game
