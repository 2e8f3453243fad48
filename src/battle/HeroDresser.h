#pragma once

#include "protocol/CharacterData.h"

namespace engine {
class Object;
}

namespace game {

// Puts a hero's equipment on its model: the unit view dresses its hero with it, and the hero, skins and
// skin-shop previews dress their models the same way.
class HeroDresser {
public:
    // Each item of the hero's inventoryItems, in order, goes on the model's UnitSkin by its category:
    // a weapon, a skin or a chroma; a later item of a category overrides an earlier one. False, and
    // nothing worn, for a record without items or a model without a UnitSkin.
    static bool Dress(engine::Object& model, const protocol::CharacterData& data);
};

} // namespace game
