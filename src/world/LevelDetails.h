#pragma once

#include "engine/Json.h"
#include "protocol/CharacterData.h"
#include "protocol/Enumerations.h"
#include "protocol/GridDetails.h"
#include "protocol/UnitData.h"
#include "protocol/WireJson.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// An obstacle of a stage layout: a unit with its cell (x row, y column).
struct LevelObstacleData : protocol::UnitData {
    engine::Vector2 position{};
};
RECORD_JSON_DERIVED(LevelObstacleData, protocol::UnitData, position)

// A unit of a stage team with its start cell.
struct LevelCharacterData : protocol::CharacterData {
    engine::Vector2 position{};
};
RECORD_JSON_DERIVED(LevelCharacterData, protocol::CharacterData, position)

// One stage layout of the title data ("Stages", "Underworld", "EventStages").
struct LevelDetails {
    std::int32_t level = 0;
    std::string name;
    protocol::MineType mineType{};
    protocol::GameMode gameMode{};
    std::vector<LevelObstacleData> obstacles;
    std::vector<LevelCharacterData> alliedTeam;
    std::vector<LevelCharacterData> enemyTeam;
    protocol::GridDetails gridDetails;
};
RECORD_JSON(LevelDetails, level, name, mineType, gameMode, obstacles, alliedTeam, enemyTeam, gridDetails)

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
    std::string currencyCode; // a two-letter currency code
    std::string catalog;
    std::int32_t itemPrice = 0;
    bool operator==(const ShopItemData&) const = default;
};
RECORD_JSON(ShopItemData, itemId, currencyCode, catalog, itemPrice)

} // namespace game
