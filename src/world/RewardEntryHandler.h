#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <string>

namespace engine {
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// A reward row of a name and a game sprite. Nothing of the event makes one today.
class RewardEntryHandler : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "World/RewardEntry";

    engine::Handle<engine::Text> itemName;
    engine::Handle<engine::Image> icon;

    void Setup(const std::string& name, const std::string& iconName);

    static void BuildTemplate(engine::Object& root);
};

} // namespace game
