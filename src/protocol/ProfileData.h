#pragma once

#include "protocol/WireCodec.h"
#include "protocol/WireJson.h"
#include "protocol/WireTypes.h"

#include <cstdint>

namespace protocol {

// A player's public profile: stored in player data "Profile" as JSON, sent to the game server for each
// match, carried back in the players' profiles of a battle, in chat messages and guild member lists.
struct ProfileData {
    Text playerName;
    std::int32_t level = 0;
    Text title = "";
    // A value record's zero colour until set, not the engine's white.
    Color color = Color::Clear();
    // A profile picture id and a frame id.
    Text image;
    Text frame;
    Text playerId;
    std::int32_t trophies = 0;
    Text guildName;
    // The equipped emote ids, three slots.
    List<Text> emotes;
    // UTC time of the record's creation, "M/d/yyyy h:mm:ss tt".
    Text lastOnline;
    bool operator==(const ProfileData&) const = default;
};
// Wire order (structure): playerName, level, title, color, image, frame, playerId, trophies, guildName,
// emotes (array of text), lastOnline.
RECORD_WIRE_STRUCT(ProfileData, playerName, level, title, color, image, frame, playerId, trophies, guildName,
                   emotes, lastOnline)
RECORD_JSON(ProfileData, playerName, level, title, color, image, frame, playerId, trophies, guildName, emotes,
            lastOnline)

} // namespace protocol
