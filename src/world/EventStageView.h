#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Button;
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// One row of the event's stage list: the stage's name, the picture of its first possible loot, the
// unlock cost, and either its unlock button (locked) or its play button (unlocked) with its action.
class EventStageView : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "World/EventStageView";

    engine::Handle<engine::Text> stageName;
    engine::Handle<engine::Image> possibleLoot;
    engine::Handle<engine::Button> unlockButton;
    engine::Handle<engine::Button> playButton;
    engine::Handle<engine::Text> costText;

    void Setup(const std::string& name, const std::string& lootSprite, std::int32_t cost, bool unlocked,
               std::function<void()> unlockAction, std::function<void()> playAction);

    static void BuildTemplate(engine::Object& root);
};

} // namespace game
