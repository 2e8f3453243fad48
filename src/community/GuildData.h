#pragma once

#include "engine/Clock.h"
#include "engine/Json.h"
#include "engine/Result.h"
#include "missions/Mission.h"
#include "platform/docdb/DocumentDatabase.h"
#include "protocol/GuildRecords.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

using protocol::GuildContribution;
using protocol::GuildCost;
using protocol::GuildCreateRequest;
using protocol::GuildPerks;
using protocol::GuildProperties;
using EntityKey = protocol::GuildEntityKey;

// The player's guild as "GetGuildMembers" answers it, with the guild's quests built from its quests
// text. The member lists are parallel (one index, one member), as are the applications with their
// profiles and the invitations with their guilds' names; a record whose parallel lists differ in length
// is not read. The quests are live missions (they count reports while the record lives), so a record
// is held by shared_ptr and never copied: a new record's quests replace the old record's.
class GuildData : public protocol::GuildMembersReply {
public:
    MissionList missions;

    GuildData() = default;
    GuildData(const GuildData&) = delete;
    GuildData& operator=(const GuildData&) = delete;

    const EntityKey& GetPlayerMemberShip() const { return playerMemberShip; }
    const EntityKey& GetPlayerGroup() const { return groupEntityKey; }
    bool GetInGuild() const { return inGuild; }

    // The reply (an object, or its JSON text); absent members read as false, 0 or empty. An error for a
    // reply that does not read or whose parallel lists differ in length.
    static engine::Result<std::shared_ptr<GuildData>> Read(const engine::Json& reply);

    // Merges the quests of guildProperties.questsBody into missions: a quest whose "name" is known is
    // updated in place, a new one is appended, none is removed; the keys of "Missions" play no part.
    // A guild without a quests text, or one that does not read, merges nothing (logged).
    void MergeQuests();
};

// One "Guilds" document as a guild's properties (questsBody left empty; "lastUpdate" absent or empty
// reads as now, "bossDamage" absent as 0). An error naming the first required field that is absent or
// of the wrong kind.
engine::Result<GuildProperties> ReadGuildDocument(const platform::docdb::DocumentSnapshot& document,
                                                  engine::UtcTime now);

} // namespace game
