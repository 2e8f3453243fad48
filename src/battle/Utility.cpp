/*
 * Folds both sides' damages into one running maximum that starts unset, so a lone pair of -5 and
 * -2 yields -2, not 0.
 */
#include "battle/Utility.h"

#include <algorithm>
#include <optional>

namespace game {

int Utility::SetTheHighestDamage(const std::vector<protocol::UnitDamage>& unitOneDamages,
                                 const std::vector<protocol::UnitDamage>& unitTwoDamages) {
    std::optional<int> highest;
    for (const auto* side : {&unitOneDamages, &unitTwoDamages})
        for (const protocol::UnitDamage& unit : *side)
            highest = std::max(highest.value_or(unit.damage), unit.damage);
    return highest.value_or(0);
}

} // namespace game
