#pragma once

#include "engine/Json.h"
#include "protocol/LevelDetails.h"
#include "protocol/WireJson.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// Stage layouts live with the wire records: the sandbox game server reads them as well.
using protocol::LevelCharacterData;
using protocol::LevelDetails;
using protocol::LevelObstacleData;

// One underworld level's description (title data "UnderworldInformation").
struct UnderworldInformation {
    std::string levelDescription;
    std::string levelName;
    std::int32_t levelCost = 0;
    bool operator==(const UnderworldInformation&) const = default;
};
RECORD_JSON(UnderworldInformation, levelDescription, levelName, levelCost)

// One offer of the event shop (title data "EventShop").
struct ShopItemData {
    std::string itemId;
    std::string currencyCode; // the id of the inventory item that pays
    std::string catalog;
    std::int32_t itemPrice = 0;
    bool operator==(const ShopItemData&) const = default;
};
RECORD_JSON(ShopItemData, itemId, currencyCode, catalog, itemPrice)

} // namespace game
