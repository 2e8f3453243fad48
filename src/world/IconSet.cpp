/*
 * Writes one of the set's two sprites into every listed image, so the last call decides the look.
 */
#include "world/IconSet.h"

#include "engine/Image.h"
#include "engine/UiBuild.h"

namespace game {

void IconSet::ApplyPvP() const {
    for (const auto& icon : icons)
        engine::Picture(icon, pvpSprite);
}

void IconSet::ApplyPvE() const {
    for (const auto& icon : icons)
        engine::Picture(icon, pveSprite);
}

} // namespace game
