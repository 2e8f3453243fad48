#pragma once

#include "protocol/Enumerations.h"

#include <optional>
#include <string_view>

namespace sandbox::gameserver {

// The battle scene the game server moves a client to, by the session's game mode; the client registers a
// battle scene builder under each of these names.
inline constexpr std::string_view kTutorialScene = "Tutorial Phase 1";
inline constexpr std::string_view kArenaScene = "Arena";
inline constexpr std::string_view kDungeonScene = "Dungeon";
inline constexpr std::string_view kEventScene = "EventLevel";
inline constexpr std::string_view kStageScene = "Stage";

// Tutorial: "Tutorial Phase 1"; Arena, Lobby, Spectator: "Arena"; Underworld: "Dungeon"; Event:
// "EventLevel"; Stage, Boss, Mine, SanctumOfMysteries: "Stage". Nothing for a value the game does not
// know, which is also how the battle-session request tells a game mode it cannot serve. Pure: any thread.
std::optional<std::string_view> BattleSceneFor(protocol::GameMode gameMode);

} // namespace sandbox::gameserver
