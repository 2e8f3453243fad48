/*
 * Turns a game mode into text through a switch with one case per listed mode, so a mode added to
 * the enumeration reads as a number until it gets a case here.
 */
#include "protocol/EnumNames.h"

namespace protocol {

std::string GameModeName(GameMode mode) {
    switch (mode) {
    case GameMode::Arena:
        return "Arena";
    case GameMode::Stage:
        return "Stage";
    case GameMode::Boss:
        return "Boss";
    case GameMode::Underworld:
        return "Underworld";
    case GameMode::Mine:
        return "Mine";
    case GameMode::Tutorial:
        return "Tutorial";
    case GameMode::Lobby:
        return "Lobby";
    case GameMode::Event:
        return "Event";
    case GameMode::Spectator:
        return "Spectator";
    case GameMode::SanctumOfMysteries:
        return "SanctumOfMysteries";
    }
    // Reached only when no case matched: a mode of 12 yields "12".
    return std::to_string(static_cast<std::int32_t>(mode));
}

} // namespace protocol
