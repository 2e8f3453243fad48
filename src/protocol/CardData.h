#pragma once

#include "protocol/Enumerations.h"
#include "protocol/InventoryItem.h"
#include "protocol/WireCodec.h"
#include "protocol/WireJson.h"
#include "protocol/WireTypes.h"

#include <cstdint>
#include <optional>

namespace protocol {

// A card offered for choice before a battle. As a structure it is never absent, so an element of a
// list of cards has no presence flag; its item does.
struct CardData {
    Text cardName;
    Text cardDesc;
    Text cardIcon;
    CardTier cardTier = CardTier::Bronze;
    std::int32_t cardValue = 0;
    List<Text> herosNames;
    std::optional<InventoryItem> inventoryItem;
    bool operator==(const CardData&) const = default;
};
// Wire order (structure): cardName, cardDesc, cardIcon, cardTier, cardValue, herosNames (array of text),
// inventoryItem (class).
RECORD_WIRE_STRUCT(CardData, cardName, cardDesc, cardIcon, cardTier, cardValue, herosNames, inventoryItem)
RECORD_JSON(CardData, cardName, cardDesc, cardIcon, cardTier, cardValue, herosNames, inventoryItem)

} // namespace protocol
