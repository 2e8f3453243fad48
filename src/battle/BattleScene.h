#pragma once

#include "protocol/Enumerations.h"

#include <array>
#include <string_view>

namespace engine {
class Scene;
}

namespace game {

// The battle scenes the game server moves a client to, one per kind of battle.
inline constexpr std::string_view kTutorialBattleScene = "Tutorial Phase 1";
inline constexpr std::string_view kArenaBattleScene = "Arena";
inline constexpr std::string_view kDungeonBattleScene = "Dungeon";
inline constexpr std::string_view kEventBattleScene = "EventLevel";
inline constexpr std::string_view kStageBattleScene = "Stage";
inline constexpr std::array<std::string_view, 5> kBattleScenes{
    kTutorialBattleScene, kArenaBattleScene, kDungeonBattleScene, kEventBattleScene, kStageBattleScene};

// The battle scene of a game mode: Tutorial; Arena, Lobby and Spectator; Underworld; Event; and the
// stage scene for Stage, Boss, Mine and SanctumOfMysteries (and any mode a newer server may add).
std::string_view BattleSceneFor(protocol::GameMode gameMode);

// A battle scene: the battle controller with the board's parent, the unit-view registry, the battle
// interface, and the scene object "NetworkHub" with the battle hub wired to the controller and registry.
void BuildBattleScene(engine::Scene& scene);

} // namespace game
