#pragma once

#include "engine/Json.h"
#include "protocol/Enumerations.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace protocol {

// The battle-session request of every battle launcher, sent as its JSON text: the tutorial battle is
// {"level":1,"gameMode":5,"mineType":0,"stageType":0}.
struct GameServerRequest {
    std::int32_t level = 1; // 1 where the mode has no level
    GameMode gameMode = GameMode::Arena;
    MineType mineType = MineType::Gold;
    StageType stageType = StageType::Normal;
    bool operator==(const GameServerRequest&) const = default;
};
RECORD_JSON(GameServerRequest, level, gameMode, mineType, stageType)

// One port of an allocated game server, named as the backend's multiplayer service writes it. Only Num
// is used; Protocol is kept as it came (a name or a number), so that its form never fails a read.
struct GameServerPort {
    std::string Name;
    std::int32_t Num = 0;
    engine::Json Protocol;
    bool operator==(const GameServerPort&) const = default;
};
RECORD_JSON(GameServerPort, Name, Num, Protocol)

// The answer to a battle-session request, to a reconnect and to a refund: a refusal with its message,
// or the server to connect to and this player's ticket for the session.
struct GameServerResponse {
    bool error = false;
    std::string errorMessage;
    std::vector<GameServerPort> ports;
    std::string ip;
    std::string playerSessionId;
    bool operator==(const GameServerResponse&) const = default;
};
RECORD_JSON(GameServerResponse, error, errorMessage, ports, ip, playerSessionId)

// The number of the first listed port, when it is one a client can connect to.
inline std::optional<std::uint16_t> FirstPort(const GameServerResponse& response) {
    if (response.ports.empty())
        return std::nullopt;
    const std::int32_t number = response.ports.front().Num;
    if (number <= 0 || number > std::numeric_limits<std::uint16_t>::max())
        return std::nullopt;
    return static_cast<std::uint16_t>(number);
}

} // namespace protocol
