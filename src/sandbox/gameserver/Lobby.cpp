/*
 * Holds the lobby's rooms: standing ones and running games read from the sandbox content, and
 * those that connections create. The constructor reads the players first, because rooms name them
 * by id. Two connection fields drive the rest: ownedBy marks a created room and takenBy one no
 * longer open, with 0 for neither. Join and Fill take rooms, and Release undoes what a connection
 * did, dropping its own room and reopening the standing ones it took.
 */
#include "sandbox/gameserver/Lobby.h"

#include "engine/Log.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace sandbox::gameserver {

using engine::Json;
using platform::netlib::ConnectionId;

namespace {

constexpr std::int32_t kMaxHeroLevel = 100;

// A missing key and a value that is not text both read as empty, so callers need only one test.
std::string TextOf(const Json& object, std::string_view key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Only the playerId is required. The index counts from 0, while the log counts from 1.
std::optional<SandboxPlayer> ReadPlayer(const Json& entry, std::size_t index) {
    if (!entry.is_object()) {
        engine::Log::Warning("Sandbox content: lobby player {} is not an object; left out", index + 1);
        return std::nullopt;
    }
    auto profile = engine::ReadRecord<protocol::ProfileData>(entry);
    if (!profile || profile->playerId.value_or("").empty()) {
        engine::Log::Warning("Sandbox content: lobby player {} has {}; left out", index + 1,
                             profile ? "no playerId" : profile.error());
        return std::nullopt;
    }
    SandboxPlayer player;
    player.profile = std::move(profile).value();
    if (player.profile.playerName.value_or("").empty())
        player.profile.playerName = player.profile.playerId;
    // Entries that are not text or are empty are skipped without a log line, so the list may end
    // up empty.
    if (const auto heroes = entry.find("heroes"); heroes != entry.end() && heroes->is_array())
        for (const Json& hero : *heroes)
            if (hero.is_string() && !hero.get<std::string>().empty())
                player.heroes.push_back(hero.get<std::string>());
    // Clamped as a 64-bit value before it is narrowed, so 5000000000 becomes 100 instead of
    // wrapping, and -3 becomes 1. A level such as 5.5 is not an integer and leaves the default.
    if (const auto level = entry.find("heroLevel"); level != entry.end() && level->is_number_integer())
        player.heroLevel =
            static_cast<std::int32_t>(std::clamp<std::int64_t>(level->get<std::int64_t>(), 1, kMaxHeroLevel));
    return player;
}

} // namespace

Lobby::Lobby(const Json& content) {
    const auto section = content.is_object() ? content.find(kSection) : content.end();
    if (!content.is_object() || section == content.end()) {
        engine::Log::Message("Sandbox content: no \"lobby\" section; the lobby has no standing rooms");
        return;
    }
    if (!section->is_object()) {
        engine::Log::Warning("Sandbox content: \"lobby\" is not an object; the lobby has no standing rooms");
        return;
    }
    // A missing key or a value that is not an array gives an empty array, so the loops below
    // simply do nothing.
    const auto list = [&](std::string_view key) {
        const auto found = section->find(key);
        return found != section->end() && found->is_array() ? *found : Json::array();
    };
    std::map<std::string, SandboxPlayer, std::less<>> players;
    const Json listed = list("players");
    // The map does not overwrite, so of two players with the same id the first one listed stays.
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (auto player = ReadPlayer(listed[i], i))
            players.emplace(player->id(), std::move(*player));
    // Hands out a copy, so the same player can own a room and also appear in running ones.
    const auto playerOf = [&](const Json& entry, std::string_view key, std::string_view what) {
        const std::string id = entry.is_object() ? TextOf(entry, key) : std::string();
        const auto found = players.find(id);
        if (found == players.end()) {
            engine::Log::Warning("Sandbox content: a lobby {} names the unknown player \"{}\"; left out",
                                 what, id);
            return std::optional<SandboxPlayer>();
        }
        return std::optional<SandboxPlayer>(found->second);
    };
    // ownedBy is not set here, which makes these standing rooms, open to every connection. A
    // missing password becomes an empty one, which Join then expects.
    for (const Json& entry : list("rooms"))
        if (auto owner = playerOf(entry, "owner", "room"))
            rooms_.push_back({std::move(*owner), TextOf(entry, "password")});
    for (const Json& entry : list("runningRooms")) {
        // Both players are looked up before the test, so that two unknown names are both logged.
        auto one = playerOf(entry, "playerOne", "running room");
        auto two = playerOf(entry, "playerTwo", "running room");
        const std::string guid = entry.is_object() ? TextOf(entry, "roomGuid") : std::string();
        // FindRunning sees the rooms added so far, so the first room with a roomGuid keeps it and
        // later ones are left out.
        if (!one || !two || guid.empty() || FindRunning(guid)) {
            engine::Log::Warning("Sandbox content: running room \"{}\" left out: it needs two known players "
                                 "and a roomGuid of its own",
                                 guid);
            continue;
        }
        running_.push_back({guid, std::move(*one), std::move(*two)});
    }
}

SandboxPlayer Lobby::Rival() {
    SandboxPlayer rival;
    rival.profile.playerId = std::string(kRivalId);
    rival.profile.playerName = "Sandbox Rival";
    rival.profile.level = 10;
    rival.profile.trophies = 1000;
    rival.profile.image = "RedEvilElfMageIcon";
    rival.profile.frame = "DefaultFrame";
    return rival;
}

// A room created by another connection is not listed; a viewer sees the free standing rooms and
// its own.
std::vector<protocol::RoomData> Lobby::OpenRooms(ConnectionId viewer) const {
    std::vector<protocol::RoomData> open;
    for (const Room& room : rooms_)
        if (!room.takenBy && (!room.ownedBy || room.ownedBy == viewer))
            open.push_back({room.owner.profile.playerName, 1, room.owner.profile.playerId});
    return open;
}

std::vector<protocol::ActiveRoomData> Lobby::RunningRooms() const {
    std::vector<protocol::ActiveRoomData> rooms;
    for (const RunningRoom& room : running_)
        rooms.push_back(
            {room.roomGuid, room.playerOne.profile.playerName, room.playerTwo.profile.playerName, 2});
    return rooms;
}

// The pointer refers into running_ and holds only as long as that list is not changed; it is null
// when no room has the id.
const RunningRoom* Lobby::FindRunning(std::string_view roomGuid) const {
    const auto found = std::find_if(running_.begin(), running_.end(),
                                    [&](const RunningRoom& room) { return room.roomGuid == roomGuid; });
    return found == running_.end() ? nullptr : &*found;
}

// Counts a filled room as well. The connection must not be 0, the value that stands for no
// connection.
bool Lobby::HasRoom(ConnectionId connection) const {
    return std::any_of(rooms_.begin(), rooms_.end(),
                       [&](const Room& room) { return room.ownedBy == connection; });
}

// One room for each connection: a second request changes nothing and returns false until the first
// room is removed.
bool Lobby::Create(ConnectionId connection, const protocol::ProfileData& owner, std::string password) {
    if (HasRoom(connection))
        return false;
    Room room;
    room.owner.profile = owner;
    room.password = std::move(password);
    room.ownedBy = connection;
    rooms_.push_back(std::move(room));
    return true;
}

// Marks the connection's room as taken by its own owner. It then leaves OpenRooms and can no
// longer be joined, but HasRoom still finds it.
void Lobby::Fill(ConnectionId connection) {
    for (Room& room : rooms_)
        if (room.ownedBy == connection)
            room.takenBy = connection;
}

std::variant<SandboxPlayer, std::string_view> Lobby::Join(ConnectionId connection, std::string_view playerId,
                                                          std::string_view ownerId,
                                                          std::string_view password) {
    if (ownerId.empty())
        return kRoomNotFound;
    if (ownerId == playerId)
        return kOwnRoom;
    // Another connection's room is passed over, so joining it gives the same answer as an owner
    // that does not exist. The same goes for a standing room already taken, even with the right
    // password.
    const auto found = std::find_if(rooms_.begin(), rooms_.end(), [&](const Room& room) {
        return !room.takenBy && (!room.ownedBy || room.ownedBy == connection) &&
               room.owner.profile.playerId == ownerId;
    });
    if (found == rooms_.end())
        return kRoomNotFound;
    // The room can be the connection's own even if the player id given differs from its owner's,
    // so this is tested apart from the id above.
    if (found->ownedBy == connection)
        return kOwnRoom;
    if (found->password != password)
        return kWrongPassword;
    // Taken only after every check has passed, so a refused attempt leaves the room open to
    // others.
    found->takenBy = connection;
    return found->owner;
}

void Lobby::RemoveOwn(ConnectionId connection) {
    std::erase_if(rooms_, [&](const Room& room) { return room.ownedBy == connection; });
}

// Created rooms go first, including one marked by Fill; what the loop then frees are rooms the
// connection joined, which can be listed and joined again.
void Lobby::Release(ConnectionId connection) {
    RemoveOwn(connection);
    for (Room& room : rooms_)
        if (room.takenBy == connection)
            room.takenBy = 0;
}

} // namespace sandbox::gameserver
