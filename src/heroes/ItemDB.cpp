#include "heroes/ItemDB.h"

namespace game {

ItemDB ItemDB::DeepCopy(std::int32_t power, std::int32_t percentage, const std::string& icon) const {
    ItemDB copy = *this;
    copy.skillIcon = icon;
    // The effect is shared on purpose: every owned item made from this kind reads the strength set here.
    if (passiveEffect) {
        passiveEffect->power = power;
        passiveEffect->percentage = percentage;
    }
    return copy;
}

} // namespace game
