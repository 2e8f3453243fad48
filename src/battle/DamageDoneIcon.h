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

// One unit's line of an arena damage summary: its picture, the damage it dealt and, for the unit that
// dealt the most, the MVP badge.
class DamageDoneIcon : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Battle/DamageDoneIcon";
    // What the damage label shows until a unit has dealt some.
    static constexpr const char* kNoDamageText = "-";

    engine::Handle<engine::Image> unitIcon;
    engine::Handle<engine::Text> unitDamageText;
    engine::Handle<engine::Object> mvpBadge;

    // A damage of 0 leaves the label as the template has it.
    void Setup(const std::string& icon, int damage, bool isMvp);

    // The contents of the template "Battle/DamageDoneIcon".
    static DamageDoneIcon& Build(engine::Object& root);
};

} // namespace game
