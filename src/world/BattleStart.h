#pragma once

#include "protocol/Enumerations.h"

namespace game {

// Asks for a battle session of level 1 of the mode (normal stage type) and shows the loading bar once
// a session is given; a refusal is shown by the request layer.
void StartFirstLevelBattle(protocol::GameMode gameMode,
                           protocol::MineType mineType = protocol::MineType::Gold);

} // namespace game
