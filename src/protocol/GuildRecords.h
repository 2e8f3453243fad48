#pragma once

#include "engine/Json.h"
#include "protocol/ProfileData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace protocol {

// The records of the guilds that cross the backend: the founding price and request, a guild's perks,
// a member's contribution, a guild's properties and the reply of "GetGuildMembers" (without the quests,
// which the client builds from the quests text).

// Title data "GuildCost": the price of founding a guild in gold and in gems.
struct GuildCost {
    std::int32_t gold = 0;
    std::int32_t gems = 0;
};
RECORD_JSON(GuildCost, gold, gems)

// The argument of "CreateGuild": "GD" pays the gold price, "GM" the gem price.
struct GuildCreateRequest {
    std::string type;
    std::string name;
};
RECORD_JSON(GuildCreateRequest, type, name)

// Percentage bonuses; 0 means the guild has no such perk.
struct GuildPerks {
    float goldGain = 0;
    float runGain = 0;
    float expGain = 0;
};
RECORD_JSON(GuildPerks, goldGain, runGain, expGain)

struct GuildBanner {
    std::string gold;
    std::int32_t gems = 0;
};
RECORD_JSON(GuildBanner, gold, gems)

struct GuildContribution {
    std::string playerId;
    std::int32_t contributions = 0;
    std::string lastUpdate; // "M/d/yyyy h:mm:ss tt", invariant, UTC
};
RECORD_JSON(GuildContribution, playerId, contributions, lastUpdate)

// One guild: its name is the group's name, the document's id and the chat room's name.
struct GuildProperties {
    std::string guildName;
    std::int32_t trophies = 0;
    std::int32_t bossDamage = 0;
    std::int32_t maxNumber = 0;
    std::int32_t currentNumber = 0;
    std::int32_t level = 0;
    std::int32_t exp = 0;
    std::string lastUpdate;
    std::int32_t nextLevelExp = 0;
    std::string questsBody; // {"Missions": {...}}
    GuildBanner guildBanner;
    GuildPerks guildPerks;
    std::vector<std::string> members;            // one ProfileData JSON text per member
    std::vector<std::string> guildContributions; // one GuildContribution JSON text per contributor
};
RECORD_JSON(GuildProperties, guildName, trophies, bossDamage, maxNumber, currentNumber, level, exp,
            lastUpdate, nextLevelExp, questsBody, guildBanner, guildPerks, members, guildContributions)

// The backend's identifier of a player or a group.
struct GuildEntityKey {
    std::string Id;
    std::string Type;
    bool operator==(const GuildEntityKey&) const = default;
};
RECORD_JSON(GuildEntityKey, Id, Type)

struct GuildMember {
    GuildEntityKey Key;
};
RECORD_JSON(GuildMember, Key)

struct GuildApplication {
    GuildMember Entity;
};
RECORD_JSON(GuildApplication, Entity)

struct GuildInvitation {
    GuildEntityKey Group;
};
RECORD_JSON(GuildInvitation, Group)

// The reply of "GetGuildMembers". The member lists are parallel (one index, one member), as are the
// applications with their profiles and the invitations with their guilds' names.
struct GuildMembersReply {
    GuildEntityKey groupEntityKey;
    GuildEntityKey playerMemberShip;
    bool inGuild = false;
    std::vector<GuildMember> guildMembers;
    std::vector<std::string> guildMembersRoles;
    std::vector<GuildApplication> guildApplications;
    std::vector<ProfileData> guildMembersProfiles;
    std::vector<ProfileData> guildApplicationsProfiles;
    std::vector<GuildInvitation> guildInvitations;
    std::vector<std::string> guildInvitationsNames;
    bool isAdmin = false;
    GuildProperties guildProperties;
};
RECORD_JSON(GuildMembersReply, groupEntityKey, playerMemberShip, inGuild, guildMembers, guildMembersRoles,
            guildApplications, guildMembersProfiles, guildApplicationsProfiles, guildInvitations,
            guildInvitationsNames, isAdmin, guildProperties)

} // namespace protocol
