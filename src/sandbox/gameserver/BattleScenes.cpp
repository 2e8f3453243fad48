/*
 * Maps a game mode to the name of its battle scene with a plain switch that keeps no state.
 */
#include "sandbox/gameserver/BattleScenes.h"

namespace sandbox::gameserver {

std::optional<std::string_view> BattleSceneFor(protocol::GameMode gameMode) {
    using protocol::GameMode;
    switch (gameMode) {
    case GameMode::Tutorial:
        return kTutorialScene;
    case GameMode::Arena:
    case GameMode::Lobby:
    case GameMode::Spectator:
        return kArenaScene;
    case GameMode::Underworld:
        return kDungeonScene;
    case GameMode::Event:
        return kEventScene;
    case GameMode::Stage:
    case GameMode::Boss:
    case GameMode::Mine:
    case GameMode::SanctumOfMysteries:
        return kStageScene;
    }
    // Reached when the value matches no label, which a number cast to the enumeration can do.
    return std::nullopt;
}

} // namespace sandbox::gameserver
