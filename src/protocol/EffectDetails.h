#pragma once

#include "engine/Json.h"

#include <string>
#include <vector>

namespace protocol {

// What an effect looks and sounds like, loaded by path from "Effects Data/" followed by the effect's
// name; never sent.
struct EffectDetails {
    std::string effectName;
    std::string effectSprite; // the icon's sprite name
    std::vector<std::string> vfxPrefabs;
    // The templates are shown as soon as the effect is added.
    bool autoActivateVisual = true;
    std::string onCastSound;
    bool operator==(const EffectDetails&) const = default;
};
RECORD_JSON(EffectDetails, effectName, effectSprite, vfxPrefabs, autoActivateVisual, onCastSound)

} // namespace protocol
