#pragma once

#include "engine/Json.h"

#include <cstdint>
#include <string>

namespace game {

// One offer of a shop: a catalogue item, the currency that pays for it (a two-letter code), its base
// price in that currency and the quantity. The town shop's limited items, the sanctum shop's offers and
// the sanctum purchase's reply share it.
struct ShopItem {
    std::string itemId;
    std::string currencyCode;
    std::string catalog;
    std::int32_t itemPrice = 0;
    std::int32_t amount = 0;
};
RECORD_JSON(ShopItem, itemId, currencyCode, catalog, itemPrice, amount)

// The argument of every buying function of the backend (amount 0 where the function ignores it).
struct BuyRequest {
    std::string itemId;
    std::string catalog;
    std::int32_t amount = 0;
};
RECORD_JSON(BuyRequest, itemId, catalog, amount)

// The currency records' display names live with the game manager (game::VirtualCurrency).

} // namespace game
