#pragma once

#include "engine/Json.h"
#include "protocol/DamageRecords.h"
#include "protocol/DroppedRewards.h"
#include "protocol/Enumerations.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// The result text of an arena or lobby game's win call, as JSON. The winner decides the panel: the
// call's own win flag is not read.
struct ArenaRespond {
    std::string winnerPlayfabId;
    std::string chestName;
    std::int32_t winnerTrophies = 0;
    std::int32_t loserTrophies = 0;
    bool error = false;
    std::string errorMessage;
    DamageDoneData playerOnedamage;
    DamageDoneData playerTwodamage;
};
RECORD_JSON(ArenaRespond, winnerPlayfabId, chestName, winnerTrophies, loserTrophies, error, errorMessage,
            playerOnedamage, playerTwodamage)

// The result text of a won stage or event game, as JSON.
struct StageRespond {
    std::vector<DroppedRewards> droppedRewards;
    std::int32_t stars = 0;
    StageType stageType = StageType::Normal;
};
RECORD_JSON(StageRespond, droppedRewards, stars, stageType)

} // namespace protocol
