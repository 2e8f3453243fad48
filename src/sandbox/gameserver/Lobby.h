#pragma once

#include "engine/Json.h"
#include "platform/netlib/NetTypes.h"
#include "protocol/ActiveRoomData.h"
#include "protocol/ProfileData.h"
#include "protocol/RoomData.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sandbox::gameserver {

// A player the server plays itself: the arena's rival, the owners of the standing rooms and the two
// sides of a running room. Its heroes are names of the title data "Characters", grown to heroLevel.
struct SandboxPlayer {
    protocol::ProfileData profile;
    std::vector<std::string> heroes;
    std::int32_t heroLevel = 1;

    std::string id() const { return profile.playerId.value_or(""); }
};

// A running room between two sandbox players, which a player in the lobby may watch.
struct RunningRoom {
    std::string roomGuid;
    SandboxPlayer playerOne;
    SandboxPlayer playerTwo;
};

// The rooms of the game mode Lobby: the standing rooms of sandbox players and the running rooms, read
// from the sandbox content's section "lobby", and the room each connection's player opened:
//
//     {"players": [{"playerId": "SandboxMira", "playerName": "Mira", ...ProfileData...,
//                   "heroes": ["Paladin"], "heroLevel": 2}, ...],
//      "rooms": [{"owner": "SandboxMira", "password": ""}, ...],
//      "runningRooms": [{"roomGuid": "...", "playerOne": "SandboxOrla", "playerTwo": "SandboxTeo"}]}
//
// Entries that do not read, or name a player the section does not have, are logged and left out. A
// standing room a player joined leaves the open list until that player's link closes; a player's own
// room leaves it once a sandbox player joined it, and goes with its link; only its own player sees it.
// Passwords are kept as typed and never logged. Owned by ArenaMatch; main thread only.
class Lobby {
public:
    static constexpr std::string_view kSection = "lobby";
    static constexpr std::string_view kRivalId = "SandboxRival";
    static constexpr std::string_view kRoomNotFound = "Room not found";
    static constexpr std::string_view kWrongPassword = "Wrong password";
    static constexpr std::string_view kOwnRoom = "You cannot join your own room";
    static constexpr std::string_view kHasRoom = "You have a room already";

    explicit Lobby(const engine::Json& content);

    // The arena's opponent, who also joins a player's own room.
    static SandboxPlayer Rival();

    // The open rooms a connection's player sees: the standing ones and its own (another client's player
    // cannot meet it here), each with one player.
    std::vector<protocol::RoomData> OpenRooms(platform::netlib::ConnectionId viewer) const;
    std::vector<protocol::ActiveRoomData> RunningRooms() const;
    const RunningRoom* FindRunning(std::string_view roomGuid) const;

    bool HasRoom(platform::netlib::ConnectionId connection) const;
    // The player's own room joins the open rooms; false when the connection has one already.
    bool Create(platform::netlib::ConnectionId connection, const protocol::ProfileData& owner,
                std::string password);
    // A sandbox player joined the connection's own room: it leaves the open rooms.
    void Fill(platform::netlib::ConnectionId connection);
    // The owner of the open room ownerId, which the connection's player takes; else why not (one of
    // the texts above).
    std::variant<SandboxPlayer, std::string_view> Join(platform::netlib::ConnectionId connection,
                                                       std::string_view playerId, std::string_view ownerId,
                                                       std::string_view password);
    // The connection's own room goes (its player went elsewhere).
    void RemoveOwn(platform::netlib::ConnectionId connection);
    // The connection's own room goes and the standing room it took comes back.
    void Release(platform::netlib::ConnectionId connection);

private:
    struct Room {
        SandboxPlayer owner;
        std::string password;
        platform::netlib::ConnectionId ownedBy = 0; // 0 for a standing room
        platform::netlib::ConnectionId takenBy = 0; // 0 while it is open
    };

    std::vector<Room> rooms_;
    std::vector<RunningRoom> running_;
};

} // namespace sandbox::gameserver
