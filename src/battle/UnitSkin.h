#pragma once

#include "engine/Behaviour.h"

#include <string>

namespace game {

// The look component on the root of every hero model ("Units/<hero>"). It dresses the model to match
// the hero's equipment: items name the look they select by their item id, and each kind of model art
// finds the part, mesh, material or picture of that name.
//
// Besides the three wear operations it keeps what the model shows now (the name of the look each one
// put on, after any fall-back to the default look), so the front end and tests can read it.
class UnitSkin : public engine::Behaviour {
public:
    virtual void WearWeapon(std::string weaponId) = 0;
    virtual void WearSkin(std::string skinId) = 0;
    virtual void WearChroma(std::string chromaId) = 0;

    // Empty until the model was dressed with that kind of look, or when it shows none.
    const std::string& WornWeapon() const { return wornWeapon; }
    const std::string& WornSkin() const { return wornSkin; }
    const std::string& WornChroma() const { return wornChroma; }

protected:
    std::string wornWeapon;
    std::string wornSkin;
    std::string wornChroma;
};

} // namespace game
