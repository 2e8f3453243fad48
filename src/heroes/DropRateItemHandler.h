#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "heroes/DropRate.h"

namespace engine {
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// One row of a limited item's supply: its rarity picture, and the items left of the total over the
// current halving step.
class DropRateItemHandler : public engine::Behaviour {
public:
    engine::Handle<engine::Image> rarityImage;
    engine::Handle<engine::Text> amountText;

    // The picture is the game sprite named by the entry's rarity (none when the catalogue lacks it).
    void Setup(const DropRate& dropRate);

    // The row's widgets under root.
    static DropRateItemHandler& Build(engine::Object& root);
};

} // namespace game
