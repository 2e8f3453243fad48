#pragma once

#include "engine/Json.h"

#include <cstdint>
#include <string>

namespace game {

// One tradable item held in the player's linked wallet, as the backend's wallet-item script lists it
// ({"Items":[...]}).
struct WalletItem {
    std::string cryptoId; // the catalogue record's cryptoId
    std::string guidId;   // the token's own id
    std::string itemId;
    std::int32_t attack = 0;
    std::int32_t defense = 0;
    std::int32_t hp = 0;
    std::string itemEffect;      // the wallet's effect name
    std::int32_t skillPower = 0; // 1-based strength step
    std::int32_t generation = 0; // shown as prestige
    bool operator==(const WalletItem&) const = default;
};
RECORD_JSON(WalletItem, cryptoId, guidId, itemId, attack, defense, hp, itemEffect, skillPower, generation)

} // namespace game
