#pragma once

#include "engine/Behaviour.h"

#include <cstdint>
#include <map>
#include <string>

namespace game {

// The attack, defence and range points of a legacy shop unit.
struct UnitStats {
    std::int32_t _attackPoints = 0;
    std::int32_t _defencePoints = 0;
    std::int32_t _rangePoints = 0;
};

// The statistics of the legacy unit shop's units by stats key ("Wizard", "Dragon", ...), filled when it
// starts.
class StatsList : public engine::Behaviour {
public:
    std::map<std::string, UnitStats, std::less<>> _heroStats;

    void Start() override;
};

} // namespace game
