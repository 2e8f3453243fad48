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

// One reward cell: a picture and its amount text. Rows of achievements and chapter details use it.
class RewardItemHandler : public engine::Behaviour {
public:
    engine::Handle<engine::Image> rewardImage;
    engine::Handle<engine::Text> rewardValueText;

    void Setup(const std::string& rewardSprite, const std::string& rewardValue);

    // A cell under parent.
    static RewardItemHandler& Build(engine::Object& parent);
};

} // namespace game
