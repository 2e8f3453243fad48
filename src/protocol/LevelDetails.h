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

namespace protocol {

// An obstacle of a stage layout: a unit with its cell (x row, y column).
struct LevelObstacleData : UnitData {
    engine::Vector2 position{};
};
RECORD_JSON_DERIVED(LevelObstacleData, UnitData, position)

// A unit of a stage team with its start cell.
struct LevelCharacterData : CharacterData {
    engine::Vector2 position{};
};
RECORD_JSON_DERIVED(LevelCharacterData, CharacterData, position)

// One stage layout of the title data ("Stages", "Underworld", "EventStages"). The client's stage panels
// read it from the launch caches; the sandbox game server sets its boards up from it.
struct LevelDetails {
    std::int32_t level = 0;
    std::string name;
    MineType mineType{};
    GameMode gameMode{};
    std::vector<LevelObstacleData> obstacles;
    std::vector<LevelCharacterData> alliedTeam;
    std::vector<LevelCharacterData> enemyTeam;
    GridDetails gridDetails;
};
RECORD_JSON(LevelDetails, level, name, mineType, gameMode, obstacles, alliedTeam, enemyTeam, gridDetails)

} // namespace protocol
