#pragma once

#include "protocol/DamageRecords.h"

#include <vector>

namespace game {

struct Utility {
    // The largest damage of any unit on either side: the arena result marks every unit that dealt it as
    // MVP, whichever side it fought on. 0 when neither side lists a unit.
    static int SetTheHighestDamage(const std::vector<protocol::UnitDamage>& unitOneDamages,
                                   const std::vector<protocol::UnitDamage>& unitTwoDamages);
};

} // namespace game
