#pragma once

namespace game {

// The prototype's power of a hero: its level weighs 20 points, its attack, hit points and skill damage
// one point each. Keeps the last result.
class PowerCalculator {
public:
    static constexpr int kPowerPerLevel = 20;

    int _power = 0;

    int CalculatePower(int level, int attackValue, int HpValue, int skillDamage);
};

} // namespace game
