/*
 * Stores guilds as rows for groups, members, applications and invitations, and mirrors a guild
 * into a document named after it. The rows decide membership, roles and capacity; the document
 * adds what they lack, such as level, quests and contributions. Operations look up the group,
 * check the caller's rights and the guild's state, change rows through Join, AddRow or RemoveRow,
 * and call WriteDocument after a change of membership. That order matters, because WriteDocument
 * rebuilds the member list from the rows. Several operations can refuse after a write, so callers
 * need a transaction they can roll back.
 */
#include "sandbox/backend/GuildGroups.h"

#include "engine/DateText.h"
#include "engine/Log.h"
#include "protocol/GuildRecords.h"
#include "sandbox/backend/AccountRules.h"
#include "sandbox/backend/Database.h"
#include "sandbox/backend/ErrorTable.h"
#include "sandbox/backend/FunctionContext.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/docdb/DocumentWriter.h"

#include <algorithm>
#include <cctype>

namespace sandbox {

using engine::Json;

namespace {

// Table names are joined into SQL text by the row helpers, because a bound parameter cannot stand
// for a table. Those helpers are given only these constants, while ids are bound as parameters.
constexpr const char* kMembersTable = "guild_members";
constexpr const char* kApplicationsTable = "guild_applications";
constexpr const char* kInvitationsTable = "guild_invitations";

// Terms the client translates (the refusals of an invitation's acceptance).
constexpr const char* kNoInvitationTerm = "GuildNoInvitationError";
constexpr const char* kAlreadyInGuildTerm = "GuildAlreadyMemberError";
constexpr const char* kGuildFullTerm = "GuildFullError";

// Rule violations share one error name and differ in their message, so a caller can tell them
// apart only by the text.
platform::backend::BackendError Refused(std::string message) {
    return Refusal(ErrorName::GroupRequestRefused, std::move(message));
}

platform::backend::BackendError NoGroup() {
    return Refusal(ErrorName::GroupNotFound, "There is no such guild.");
}

// Takes an unsigned char because std::isalnum is undefined for negative values, which a plain char
// may hold for bytes above 127.
bool NameCharacter(unsigned char c) {
    return std::isalnum(c) || c == ' ' || c == '_' || c == '-';
}

// Reads a whole number and forces it into 0 to INT32_MAX: -5 becomes 0 and 3000000000 becomes
// 2147483647. A missing key, a text or a fraction gives the fallback, which is not clamped.
std::int32_t IntField(const Json& document, const char* key, std::int32_t fallback) {
    const auto found = document.find(key);
    if (found == document.end() || !found->is_number_integer())
        return fallback;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(found->get<std::int64_t>(), 0, INT32_MAX));
}

// A value of another type is treated like a missing one, so a malformed document yields the
// fallback instead of an exception.
std::string TextField(const Json& document, const char* key, const char* fallback) {
    const auto found = document.find(key);
    return found != document.end() && found->is_string() ? found->get<std::string>() : std::string(fallback);
}

} // namespace

GuildGroups::GuildGroups(SandboxStore& store, DocumentWriter* documents, std::string callerPlayFabId,
                         engine::UtcTime now)
    : store_(store), documents_(documents), caller_(std::move(callerPlayFabId)), now_(now) {
    // Creating the tables here lets the other methods query them without checking that they exist.
    EnsureTables(store_.database());
}

GuildGroups::GuildGroups(const FunctionContext& context)
    : GuildGroups(context.store, context.documents, context.playFabId, context.now) {}

// Can run any number of times, since existing tables are left alone. The UNIQUE columns carry two
// rules: name_key allows one guild per folded name, and entity_id in guild_members allows one
// guild per player entity. Applications and invitations are unique only per guild and entity, so a
// player may have them with several guilds at once.
void GuildGroups::EnsureTables(Database& database) {
    database.Exec("CREATE TABLE IF NOT EXISTS guild_groups ("
                  " id TEXT PRIMARY KEY, name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE,"
                  " capacity INTEGER NOT NULL);"
                  "CREATE TABLE IF NOT EXISTS guild_members ("
                  " group_id TEXT NOT NULL, entity_id TEXT NOT NULL UNIQUE, player_id TEXT NOT NULL,"
                  " role TEXT NOT NULL, position INTEGER NOT NULL, PRIMARY KEY (group_id, entity_id));"
                  "CREATE TABLE IF NOT EXISTS guild_applications ("
                  " group_id TEXT NOT NULL, entity_id TEXT NOT NULL, player_id TEXT NOT NULL,"
                  " position INTEGER NOT NULL, PRIMARY KEY (group_id, entity_id));"
                  "CREATE TABLE IF NOT EXISTS guild_invitations ("
                  " group_id TEXT NOT NULL, entity_id TEXT NOT NULL, player_id TEXT NOT NULL,"
                  " position INTEGER NOT NULL, PRIMARY KEY (group_id, entity_id));");
}

bool GuildGroups::IsMemberOfGuild(Database& database, std::string_view playFabId,
                                  std::string_view guildName) {
    try {
        // This check works on a bare database, perhaps before any GuildGroups was constructed, so
        // it has to provide the tables itself.
        EnsureTables(database);
        // Compares the name as stored and not its folded key, so the caller must pass the guild's
        // own spelling.
        auto row = database.Query("SELECT 1 FROM guild_members m JOIN guild_groups g ON g.id = m.group_id"
                                  " WHERE m.player_id = ?1 AND g.name = ?2",
                                  playFabId, guildName);
        return row.Step();
    } catch (const StoreError& error) {
        engine::Log::Error("Sandbox guilds: the members of {} cannot be read: {}", guildName, error.what());
        // A store failure counts as not being a member, so an error never grants what membership
        // would.
        return false;
    }
}

// Returns the reason a name is refused, or nothing for an acceptable one. It looks only at the
// text; whether another guild holds the name is for NameTaken to say.
std::optional<std::string> GuildGroups::NameRefusal(std::string_view name) {
    if (name.empty())
        return "A guild needs a name.";
    // The length is counted in bytes.
    if (name.size() > kMaxNameLength)
        return "A guild's name has at most " + std::to_string(kMaxNameLength) + " characters.";
    // Both sides are folded, so a spelling of the world room's name that folds alike is refused
    // too.
    if (AccountRules::Folded(name) == AccountRules::Folded(kWorldRoom))
        return "That name is taken by the world chat.";
    // Reading the first and last character relies on the check for an empty name above.
    if (name.front() == ' ' || name.back() == ' ')
        return "A guild's name cannot begin or end with a blank.";
    if (!std::all_of(name.begin(), name.end(),
                     [](char c) { return NameCharacter(static_cast<unsigned char>(c)); }))
        return "A guild's name holds only letters, digits, blanks, '_' and '-'.";
    return std::nullopt;
}

// ---- Rows ----

std::optional<GuildGroups::Group> GuildGroups::GroupById(std::string_view id) {
    auto row = store_.database().Query("SELECT id, name, capacity FROM guild_groups WHERE id = ?1", id);
    if (!row.Step())
        return std::nullopt;
    return Group{row.Text(0), row.Text(1), static_cast<std::int32_t>(row.Int(2))};
}

std::optional<GuildGroups::Group> GuildGroups::GroupByName(std::string_view name) {
    // Looks up the folded key, so spellings that fold alike find the same guild; the group
    // returned carries the name as it was founded.
    auto row = store_.database().Query("SELECT id, name, capacity FROM guild_groups WHERE name_key = ?1",
                                       AccountRules::Folded(name));
    if (!row.Step())
        return std::nullopt;
    return Group{row.Text(0), row.Text(1), static_cast<std::int32_t>(row.Int(2))};
}

std::optional<GuildGroups::Group> GuildGroups::GroupOfPlayer(std::string_view playFabId) {
    auto row = store_.database().Query("SELECT group_id FROM guild_members WHERE player_id = ?1", playFabId);
    if (!row.Step())
        return std::nullopt;
    // The second lookup can also come back empty, so a member row whose group is gone counts as no
    // guild.
    return GroupById(row.Text(0));
}

std::vector<GuildGroups::Member> GuildGroups::Members(const std::string& groupId) {
    std::vector<Member> members;
    // Sorted by position, which Join hands out in rising order, so the list runs from the earliest
    // member to the latest. Replies and documents take their member order from here.
    auto rows = store_.database().Query(
        "SELECT entity_id, player_id, role FROM guild_members WHERE group_id = ?1 ORDER BY position",
        groupId);
    while (rows.Step())
        members.push_back(Member{rows.Text(0), rows.Text(1), rows.Text(2)});
    return members;
}

std::optional<GuildGroups::Member> GuildGroups::MemberOf(const std::string& groupId,
                                                         std::string_view entityId) {
    for (Member& member : Members(groupId))
        if (member.entityId == entityId)
            return std::move(member);
    return std::nullopt;
}

bool GuildGroups::IsAdmin(const std::string& groupId, std::string_view playFabId) {
    // Someone who is not in this group is no admin of it, whatever role he holds elsewhere.
    for (const Member& member : Members(groupId))
        if (member.playFabId == playFabId)
            return member.role == kAdminsRole;
    return false;
}

// Turns an entity key into the player's id. A key of another type and an unknown entity both give
// nothing, which callers treat as no such player.
std::optional<std::string> GuildGroups::PlayerOfEntity(const EntityKey& entity) {
    if (entity.Type != kPlayerType)
        return std::nullopt;
    const auto account = store_.FindAccountByEntityId(entity.Id);
    return account ? std::optional<std::string>(account->playFabId) : std::nullopt;
}

bool GuildGroups::HasRow(const char* table, const std::string& groupId, std::string_view entityId) {
    auto row = store_.database().Query(
        std::string("SELECT 1 FROM ") + table + " WHERE group_id = ?1 AND entity_id = ?2", groupId, entityId);
    return row.Step();
}

std::vector<std::string> GuildGroups::EntitiesOf(const char* table, const std::string& groupId) {
    std::vector<std::string> entities;
    auto rows = store_.database().Query(
        std::string("SELECT entity_id FROM ") + table + " WHERE group_id = ?1 ORDER BY position", groupId);
    while (rows.Step())
        entities.push_back(rows.Text(0));
    return entities;
}

void GuildGroups::AddRow(const char* table, const std::string& groupId, const std::string& entityId,
                         const std::string& playFabId) {
    // The new position is one above the highest in the whole table, not just in this guild: after
    // 7 comes 8, and an empty table starts at 1. Within a guild the rows therefore keep the order
    // in which they were added.
    store_.database()
        .Query(std::string("INSERT INTO ") + table +
                   " (group_id, entity_id, player_id, position) VALUES (?1, ?2, ?3, (SELECT COALESCE(MAX("
                   "position), 0) + 1 FROM " +
                   table + "))",
               groupId, entityId, playFabId)
        .Run();
}

// Deleting a row that is not there changes nothing, so callers that must report a missing row
// check for it first.
void GuildGroups::RemoveRow(const char* table, const std::string& groupId, std::string_view entityId) {
    store_.database()
        .Query(std::string("DELETE FROM ") + table + " WHERE group_id = ?1 AND entity_id = ?2", groupId,
               entityId)
        .Run();
}

// Adds the member row and drops the player's applications and invitations with every guild, as he
// can no longer use them. It checks neither capacity nor an existing membership and leaves the
// document alone; callers do the checks before and call WriteDocument after.
void GuildGroups::Join(const Group& group, const std::string& entityId, const std::string& playFabId,
                       const std::string& role) {
    auto& db = store_.database();
    // Positions are numbered across all guilds, so a new member sorts behind those already in his
    // own.
    db.Query(
          "INSERT INTO guild_members (group_id, entity_id, player_id, role, position) VALUES (?1, ?2, ?3, ?4,"
          " (SELECT COALESCE(MAX(position), 0) + 1 FROM guild_members))",
          group.id, entityId, playFabId, role)
        .Run();
    db.Query("DELETE FROM guild_applications WHERE entity_id = ?1", entityId).Run();
    db.Query("DELETE FROM guild_invitations WHERE entity_id = ?1", entityId).Run();
}

GuildGroups::EntityKey GuildGroups::CallerKey() {
    const auto account = store_.FindAccount(caller_);
    // For a caller without an account the Id is empty while the type is still the player type.
    return {account ? account->entityId : std::string(), kPlayerType};
}

std::optional<GuildGroups::CallerGuild> GuildGroups::GuildOfCaller() {
    const auto group = GroupOfPlayer(caller_);
    if (!group)
        return std::nullopt;
    // The members start empty and are filled in below with player ids, the caller's own included.
    CallerGuild guild{group->name, IsAdmin(group->id, caller_), {}};
    for (const Member& member : Members(group->id))
        guild.members.push_back(member.playFabId);
    return guild;
}

bool GuildGroups::CallerInGuild() {
    return GroupOfPlayer(caller_).has_value();
}

bool GuildGroups::NameTaken(std::string_view name) {
    // A document under this name blocks it even without a group row, because WriteDocument would
    // carry that document's level, quests and contributions over into the new guild.
    return GroupByName(name).has_value() ||
           (documents_ && documents_->Read(kCollection, std::string(name)).has_value());
}

// Gate for operations reserved to admins. The group must exist before the role is checked, so an
// unknown group is reported as not found and not as a lack of rights.
Reply<GuildGroups::Group> GuildGroups::AdminGroup(const EntityKey& group) {
    auto found = group.Type == kGroupType ? GroupById(group.Id) : std::nullopt;
    if (!found)
        return NoGroup();
    if (!IsAdmin(found->id, caller_))
        return Refused("Only the guild's admins may do that.");
    return *found;
}

// ---- The group operations ----

Reply<GuildGroups::EntityKey> GuildGroups::FindGroup(std::string_view name) {
    const auto group = GroupByName(name);
    if (!group)
        return NoGroup();
    return GroupKey(*group);
}

Reply<GuildGroups::EntityKey> GuildGroups::FindPlayerByDisplayName(std::string_view displayName) {
    // An empty name is never looked up, so it cannot match an account that shows none.
    const auto account = displayName.empty() ? std::nullopt : store_.FindAccountByDisplayName(displayName);
    if (!account)
        return Refusal(ErrorName::AccountNotFound, "No player shows that name.");
    return EntityKey{account->entityId, kPlayerType};
}

// Files an application, or joins at once when the guild has already invited the player and the
// flag allows it. Either way the player must be without a guild and the guild must have room.
Reply<Done> GuildGroups::Apply(const EntityKey& group, const EntityKey& entity,
                               bool autoAcceptOutstandingInvite) {
    const auto found = group.Type == kGroupType ? GroupById(group.Id) : std::nullopt;
    if (!found)
        return NoGroup();
    // An entity that belongs to no player gives an empty optional, which differs from any caller
    // and is refused here as well.
    if (PlayerOfEntity(entity) != caller_)
        return Refused("A player applies only for himself.");
    if (CallerInGuild())
        return Refused("You are already in a guild.");
    // Full means as many members as the capacity: with a capacity of 2, the second member still
    // gets in and the third is refused.
    if (static_cast<std::int32_t>(Members(found->id).size()) >= found->capacity)
        return Refused("The guild is full.");
    if (autoAcceptOutstandingInvite && HasRow(kInvitationsTable, found->id, entity.Id)) {
        // Join also deletes the invitation that was just used, so it needs no removal of its own.
        Join(*found, entity.Id, caller_, kMembersRole);
        WriteDocument(*found);
        return Done{};
    }
    if (HasRow(kApplicationsTable, found->id, entity.Id))
        return Refused("You have already applied to this guild.");
    AddRow(kApplicationsTable, found->id, entity.Id, caller_);
    return Done{};
}

// Mirror image of Apply: an admin invites, and a waiting application from that player can turn the
// invitation into a membership at once.
Reply<Done> GuildGroups::Invite(const EntityKey& group, const EntityKey& entity,
                                bool autoAcceptOutstandingApplication) {
    auto admin = AdminGroup(group);
    if (!admin)
        return admin.error();
    const Group& found = admin.value();
    const auto player = PlayerOfEntity(entity);
    if (!player)
        return Refusal(ErrorName::AccountNotFound, "There is no such player.");
    // Tested for the invited player and not for the caller, who as the group's admin is in a guild
    // himself.
    if (GroupOfPlayer(*player))
        return Refused("That player is already in a guild.");
    if (static_cast<std::int32_t>(Members(found.id).size()) >= found.capacity)
        return Refused("The guild is full.");
    if (autoAcceptOutstandingApplication && HasRow(kApplicationsTable, found.id, entity.Id)) {
        Join(found, entity.Id, *player, kMembersRole);
        WriteDocument(found);
        return Done{};
    }
    if (HasRow(kInvitationsTable, found.id, entity.Id))
        return Refused("That player is already invited.");
    AddRow(kInvitationsTable, found.id, entity.Id, *player);
    return Done{};
}

// Serves both sides: the applicant withdraws his own application, and an admin turns down someone
// else's.
Reply<Done> GuildGroups::RemoveApplication(const EntityKey& group, const EntityKey& entity) {
    const auto found = group.Type == kGroupType ? GroupById(group.Id) : std::nullopt;
    if (!found)
        return NoGroup();
    if (PlayerOfEntity(entity) != caller_ && !IsAdmin(found->id, caller_))
        return Refused("Only the guild's admins may do that.");
    if (!HasRow(kApplicationsTable, found->id, entity.Id))
        return Refused("There is no such application.");
    RemoveRow(kApplicationsTable, found->id, entity.Id);
    return Done{};
}

Reply<Done> GuildGroups::RemoveMembers(const EntityKey& group, const std::vector<EntityKey>& members) {
    const auto found = group.Type == kGroupType ? GroupById(group.Id) : std::nullopt;
    if (!found)
        return NoGroup();
    if (members.empty())
        return Refusal(ErrorName::InvalidParams, "No member to remove.");
    // Read before the loop, so an admin who removes himself along with others keeps his rights for
    // the rest of the list, in whatever order it comes.
    const bool admin = IsAdmin(found->id, caller_);
    for (const EntityKey& key : members) {
        const auto member = MemberOf(found->id, key.Id);
        // Looked up again for each key, so a member listed twice is refused at the second mention.
        // A refusal here may follow deletions already made, which the caller must roll back.
        if (!member || key.Type != kPlayerType)
            return Refused("That player is not a member of the guild.");
        if (member->playFabId != caller_ && !admin)
            return Refused("Only the guild's admins may do that.");
        RemoveRow(kMembersTable, found->id, key.Id);
    }
    const auto staying = Members(found->id);
    // Once nobody is left the guild itself goes, so the rule about the last admin cannot trap its
    // only member.
    if (staying.empty()) {
        Disband(*found);
        return Done{};
    }
    // Checked on the rows after removal: an admin leaving two plain members behind is refused,
    // while removing all three at once disbands the guild.
    if (std::none_of(staying.begin(), staying.end(), [](const Member& m) { return m.role == kAdminsRole; }))
        return Refused("The last admin cannot leave while others stay: promote another member first.");
    WriteDocument(*found);
    return Done{};
}

Reply<Done> GuildGroups::ChangeRole(const EntityKey& group, std::string_view originRole,
                                    std::string_view destinationRole, const std::vector<EntityKey>& members) {
    auto admin = AdminGroup(group);
    if (!admin)
        return admin.error();
    const auto known = [](std::string_view role) { return role == kMembersRole || role == kAdminsRole; };
    // Only a move between the two known roles passes. Equal roles and an empty list are refused
    // before anything is written.
    if (!known(originRole) || !known(destinationRole) || originRole == destinationRole || members.empty())
        return Refusal(ErrorName::InvalidParams, "No such role change.");
    for (const EntityKey& key : members) {
        const auto member = MemberOf(admin.value().id, key.Id);
        // A member listed twice fails at the second mention, as he already holds the new role by
        // then.
        if (!member || member->role != originRole)
            return Refused("That player does not hold the role " + std::string(originRole) + ".");
        store_.database()
            .Query("UPDATE guild_members SET role = ?3 WHERE group_id = ?1 AND entity_id = ?2",
                   admin.value().id, key.Id, destinationRole)
            .Run();
    }
    // One list read once: the two ends of the check must belong to the same list.
    const std::vector<Member> after = Members(admin.value().id);
    if (std::none_of(after.begin(), after.end(), [](const Member& m) { return m.role == kAdminsRole; }))
        return Refused("A guild keeps at least one admin.");
    // The document is not rewritten, since WriteDocument stores no roles.
    return Done{};
}

// ---- What the guild functions use ----

GuildGroups::EntityKey GuildGroups::Create(const std::string& name) {
    auto& db = store_.database();
    auto count = db.Query("SELECT COUNT(*) FROM guild_groups");
    count.Step();
    // The id joins the number of groups plus one with the time in milliseconds: with two groups
    // stored, it begins with G3-. The time sets it apart from an earlier id with the same count
    // after a guild was disbanded.
    const Group group{"G" + std::to_string(count.Int(0) + 1) + "-" +
                          std::to_string(SandboxStore::ToMilliseconds(now_)),
                      name, kCapacity};
    db.Query("INSERT INTO guild_groups (id, name, name_key, capacity) VALUES (?1, ?2, ?3, ?4)", group.id,
             name, AccountRules::Folded(name), group.capacity)
        .Run();
    const EntityKey founder = CallerKey();
    // The founder's row must exist before the document is written, or the document would list no
    // members.
    Join(group, founder.Id, caller_, kAdminsRole);
    WriteDocument(group);
    return GroupKey(group);
}

std::optional<std::string> GuildGroups::AcceptInvitation(const EntityKey& group) {
    const auto found = group.Type == kGroupType ? GroupById(group.Id) : std::nullopt;
    const EntityKey self = CallerKey();
    // The invitation is checked first, so an unknown group and a group that never invited the
    // caller give the same answer.
    if (!found || !HasRow(kInvitationsTable, found->id, self.Id))
        return std::string(kNoInvitationTerm);
    if (CallerInGuild())
        return std::string(kAlreadyInGuildTerm);
    // Room is checked at acceptance too, because an invitation reserves no place and others may
    // have joined since it was sent.
    if (static_cast<std::int32_t>(Members(found->id).size()) >= found->capacity)
        return std::string(kGuildFullTerm);
    Join(*found, self.Id, caller_, kMembersRole);
    WriteDocument(*found);
    return std::nullopt;
}

// Builds a profile in layers, where later sources win: the stored profile, then the account's
// display name if the profile has none, then the statistics, then the id and guild given here.
// With a stored level of 3 and a level statistic of 5, the result says 5.
Json GuildGroups::ProfileOf(const std::string& playFabId, const std::string& guildName) {
    protocol::ProfileData profile;
    if (const auto stored = store_.GetValue(playFabId, DataKind::User, "Profile"))
        if (auto read = engine::ReadRecord<protocol::ProfileData>(stored->Value))
            profile = std::move(read).value();
    if (const auto account = store_.FindAccount(playFabId); account && !profile.playerName)
        profile.playerName = account->displayName;
    for (const auto& statistic : store_.GetStatistics(playFabId, {"level", "Trophies"}))
        (statistic.StatisticName == "level" ? profile.level : profile.trophies) = statistic.Value;
    profile.playerId = playFabId;
    profile.guildName = guildName;
    return engine::ToJsonValue(profile);
}

// Rebuilds the guild's document from the member rows and the document already there. Members,
// counts, capacity and trophies are computed anew, while level, experience, boss damage, perks and
// quests are carried over, so a player joining does not reset the guild's progress.
void GuildGroups::WriteDocument(const Group& group) {
    if (!documents_)
        return;
    Json document = documents_->Read(kCollection, group.name).value_or(Json::object());
    const std::string now = engine::ToInvariantText(now_);
    Json members = Json::array();
    // Summed in 64 bits and capped when stored: two members with 2000000000 each add up to
    // 4000000000, which is written as 2147483647.
    std::int64_t trophies = 0;
    std::vector<std::string> memberIds;
    for (const Member& member : Members(group.id)) {
        Json profile = ProfileOf(member.playFabId, group.name);
        trophies += profile.value("trophies", 0);
        // Members are stored as a list of JSON texts, not of objects, and MembersReply accepts
        // only texts when it reads them back.
        members.push_back(engine::DumpJson(profile));
        memberIds.push_back(member.playFabId);
    }
    // Contributions stay with their players: a departed member's are kept, a new one starts at 0.
    Json contributions = Json::array();
    std::vector<std::string> contributors;
    if (const auto old = document.find("guildContributions"); old != document.end() && old->is_array())
        for (const Json& text : *old)
            if (text.is_string())
                if (auto entry = engine::ReadRecord<protocol::GuildContribution>(text.get<std::string>())) {
                    // Remembers who has an entry already, so the loop below adds one only for
                    // members without. Entries that are no text or cannot be read are left out of
                    // the new list.
                    contributors.push_back(entry.value().playerId);
                    contributions.push_back(text);
                }
    for (const std::string& id : memberIds)
        if (std::find(contributors.begin(), contributors.end(), id) == contributors.end())
            contributions.push_back(engine::WriteRecord(protocol::GuildContribution{id, 0, now}));

    // Starts empty, so a field of the old document that is not named below is not passed on to
    // Set.
    Json fields = Json::object();
    fields["lastUpdate"] = now;
    fields["bossDamage"] = IntField(document, "bossDamage", 0);
    fields["currentNumber"] = static_cast<std::int32_t>(memberIds.size());
    fields["maxNumber"] = group.capacity;
    fields["level"] = IntField(document, "level", 1);
    fields["exp"] = IntField(document, "exp", 0);
    // The fallbacks here and below describe a guild without a document yet: level 1, no
    // experience, the first level's threshold, no perks and no quests.
    fields["nextLevelExp"] = IntField(document, "nextLevelExp", kFirstLevelExp);
    fields["trophies"] = static_cast<std::int32_t>(std::min<std::int64_t>(trophies, INT32_MAX));
    fields["members"] = std::move(members);
    fields["guildContributions"] = std::move(contributions);
    fields["guildPerks"] = TextField(document, "guildPerks", R"({"goldGain":0,"runGain":0,"expGain":0})");
    fields["quests"] = TextField(document, "quests", R"({"Missions":{}})");
    documents_->Set(kCollection, group.name, fields);
}

// Removes the guild with its open applications and invitations. The tables declare no foreign
// keys, so each one has to be cleared by hand or rows would be left pointing to a missing group.
void GuildGroups::Disband(const Group& group) {
    auto& db = store_.database();
    for (const char* table : {kMembersTable, kApplicationsTable, kInvitationsTable})
        db.Query(std::string("DELETE FROM ") + table + " WHERE group_id = ?1", group.id).Run();
    db.Query("DELETE FROM guild_groups WHERE id = ?1", group.id).Run();
    if (documents_)
        documents_->Delete(kCollection, group.name);
}

// Describes the caller's guild for the client: members, roles and applications from the rows,
// progress from the document. A caller without a guild still gets his own key and his invitations.
Json GuildGroups::MembersReply() {
    protocol::GuildMembersReply reply;
    const EntityKey self = CallerKey();
    reply.playerMemberShip = {self.Id, self.Type};
    if (const auto group = GroupOfPlayer(caller_)) {
        reply.inGuild = true;
        reply.groupEntityKey = {group->id, kGroupType};
        for (const Member& member : Members(group->id)) {
            // Members and roles are added side by side, so the same index in both lists means the
            // same player.
            reply.guildMembers.push_back({{member.entityId, kPlayerType}});
            reply.guildMembersRoles.push_back(member.role);
            if (auto profile =
                    engine::ReadRecord<protocol::ProfileData>(ProfileOf(member.playFabId, group->name)))
                reply.guildMembersProfiles.push_back(std::move(profile).value());
            if (member.playFabId == caller_)
                reply.isAdmin = member.role == kAdminsRole;
        }
        for (const std::string& entity : EntitiesOf(kApplicationsTable, group->id)) {
            reply.guildApplications.push_back({{{entity, kPlayerType}}});
            const auto account = store_.FindAccountByEntityId(entity);
            // The guild name is empty because an applicant does not belong to this guild yet.
            const Json profile = ProfileOf(account ? account->playFabId : std::string(), "");
            // A profile is added even when it cannot be read, so applications and their profiles
            // keep matching by index.
            reply.guildApplicationsProfiles.push_back(
                engine::ReadRecord<protocol::ProfileData>(profile).value_or(protocol::ProfileData{}));
        }
        protocol::GuildProperties& properties = reply.guildProperties;
        properties.guildName = group->name;
        // Without a writer or a document an empty object is used, and the reads below fall back to
        // the values of a new guild.
        const Json document =
            documents_ ? documents_->Read(kCollection, group->name).value_or(Json::object()) : Json::object();
        properties.trophies = IntField(document, "trophies", 0);
        properties.bossDamage = IntField(document, "bossDamage", 0);
        // Capacity and member count come from the rows and not from the document, which holds only
        // a copy of them.
        properties.maxNumber = group->capacity;
        properties.currentNumber = static_cast<std::int32_t>(reply.guildMembers.size());
        properties.level = IntField(document, "level", 1);
        properties.exp = IntField(document, "exp", 0);
        properties.nextLevelExp = IntField(document, "nextLevelExp", kFirstLevelExp);
        properties.lastUpdate = TextField(document, "lastUpdate", "");
        properties.questsBody = TextField(document, "quests", R"({"Missions":{}})");
        if (auto perks = engine::ReadRecord<protocol::GuildPerks>(TextField(document, "guildPerks", "{}")))
            properties.guildPerks = perks.value();
        // Both lists are texts in the document and go to the client as they are; the key decides
        // which of the two an entry joins.
        for (const char* key : {"members", "guildContributions"})
            if (const auto list = document.find(key); list != document.end() && list->is_array())
                for (const Json& text : *list)
                    if (text.is_string())
                        (std::string_view(key) == "members" ? properties.members
                                                            : properties.guildContributions)
                            .push_back(text.get<std::string>());
    }
    // Stands outside the guild block because invitations matter most to a player without a guild.
    // The join supplies the guild's name and drops invitations whose group no longer exists.
    auto invitations = store_.database().Query(
        "SELECT g.id, g.name FROM guild_invitations i JOIN guild_groups g ON g.id = i.group_id"
        " WHERE i.entity_id = ?1 ORDER BY i.position",
        self.Id);
    while (invitations.Step()) {
        reply.guildInvitations.push_back({{invitations.Text(0), kGroupType}});
        reply.guildInvitationsNames.push_back(invitations.Text(1));
    }
    return engine::ToJsonValue(reply);
}

// Writes the document only where the guild exists and has none, so a start leaves the document of
// a running guild as it is.
void GuildGroups::EnsureDocument(const std::string& name) {
    if (const auto group = GroupByName(name);
        group && documents_ && !documents_->Read(kCollection, group->name))
        WriteDocument(*group);
}

// Stores a guild from the content and returns whether it exists afterwards. All members are
// checked before the first insert, so a guild with an unusable member is skipped whole instead of
// being stored in part.
bool GuildGroups::Seed(const Json& guild) {
    const std::string name = guild.is_object() ? TextField(guild, "name", "") : std::string();
    if (NameRefusal(name)) {
        engine::Log::Warning("Sandbox content: the guild \"{}\" has no valid name; skipped", name);
        return false;
    }
    if (GroupByName(name))
        return true; // seeded at an earlier start
    const auto ids = guild.find("members");
    if (ids == guild.end() || !ids->is_array() || ids->empty()) {
        engine::Log::Warning("Sandbox content: the guild \"{}\" has no members; skipped", name);
        return false;
    }
    std::vector<std::pair<Account, std::string>> members;
    for (const Json& id : *ids) {
        const auto account = id.is_string() ? store_.FindAccount(id.get<std::string>()) : std::nullopt;
        // A player already in another guild is refused here, including one that an earlier entry
        // of the same content has just joined.
        if (!account || GroupOfPlayer(account->playFabId)) {
            engine::Log::Warning("Sandbox content: a member of the guild \"{}\" is no free player; skipped",
                                 name);
            return false;
        }
        const auto admins = guild.find("admins");
        // The first member is an admin in any case, which gives a seeded guild at least one. With
        // members A, B, C and admins C, both A and C become admins and B a plain member.
        const bool admin =
            members.empty() || (admins != guild.end() && admins->is_array() &&
                                std::find(admins->begin(), admins->end(), id) != admins->end());
        members.emplace_back(*account, admin ? kAdminsRole : kMembersRole);
    }
    auto& db = store_.database();
    // The id comes from the folded name, so it does not depend on the time of seeding. The dash
    // straight after the G keeps it apart from the ids Create makes, where a digit follows.
    const Group group{"G-" + AccountRules::Folded(name), name, IntField(guild, "maxNumber", kCapacity)};
    db.Query("INSERT INTO guild_groups (id, name, name_key, capacity) VALUES (?1, ?2, ?3, ?4)", group.id,
             name, AccountRules::Folded(name), group.capacity)
        .Run();
    for (const auto& [account, role] : members)
        Join(group, account.entityId, account.playFabId, role);
    if (const auto applicants = guild.find("applications");
        applicants != guild.end() && applicants->is_array())
        for (const Json& id : *applicants) {
            const auto account = id.is_string() ? store_.FindAccount(id.get<std::string>()) : std::nullopt;
            // Runs after the members have joined, so a member who is also listed as an applicant
            // is dropped here. Unlike a bad member, a bad applicant costs only his own entry.
            if (!account || GroupOfPlayer(account->playFabId)) {
                engine::Log::Warning(
                    "Sandbox content: an applicant to the guild \"{}\" is no free player; skipped", name);
                continue;
            }
            AddRow(kApplicationsTable, group.id, account->entityId, account->playFabId);
        }
    // Does nothing when this instance has no document writer; EnsureDocument can then supply the
    // document later.
    WriteDocument(group);
    return true;
}

} // namespace sandbox
