#include "battle/PowerCalculator.h"

#include <cstdint>
#include <limits>

namespace game {

// Wide arithmetic, saturated: a power past the int range from outlandish inputs stays at the range's end
// instead of wrapping round to a negative power.
int PowerCalculator::CalculatePower(int level, int attackValue, int HpValue, int skillDamage) {
    const std::int64_t power = std::int64_t{level} * kPowerPerLevel + attackValue + HpValue + skillDamage;
    constexpr std::int64_t kMax = std::numeric_limits<int>::max();
    constexpr std::int64_t kMin = std::numeric_limits<int>::min();
    _power = static_cast<int>(power > kMax ? kMax : power < kMin ? kMin : power);
    return _power;
}

} // namespace game
