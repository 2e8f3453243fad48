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

// One row of the armory's list of heroes that wear the chosen item: the hero's square icon and name.
class HeroItemHandler : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "UI/HeroItem";

    engine::Handle<engine::Image> heroImage;
    engine::Handle<engine::Text> heroName;

    // The name, and the square icon of the hero's presentation asset (logged when it has none).
    void Setup(const std::string& name);

    // The row: the icon and the name.
    static HeroItemHandler& Build(engine::Object& root);
};

} // namespace game
