#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

namespace engine {
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// One enemy row of the stage panel: the unit's picture, its statistics and its level.
class EnemyInfo : public engine::Behaviour {
public:
    engine::Handle<engine::Image> icon;
    engine::Handle<engine::Text> hp;
    engine::Handle<engine::Text> def;
    engine::Handle<engine::Text> attack;
    engine::Handle<engine::Text> level;

    // The row template: the icon and the four texts.
    static void BuildTemplate(engine::Object& root);
};

} // namespace game
