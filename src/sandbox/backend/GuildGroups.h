#pragma once

#include "engine/Clock.h"
#include "engine/Json.h"
#include "platform/backend/BackendTypes.h"
#include "sandbox/backend/SandboxTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

class Database;
class DocumentWriter;
class SandboxStore;
struct FunctionContext;

// The sandbox's guilds: backend groups with the roles "members" and "admins", join applications and
// invitations, in the sandbox's SQLite file (so every client on one sandbox folder sees the same guilds),
// and the guild's document in "Guilds", rewritten through the document writer after every change.
//
// The rules the screens only hide are enforced here: admins invite, remove applications, remove others
// and promote; anyone removes himself and withdraws his own application; a player belongs to one guild
// at most (a member cannot apply, be invited or accept); a full guild takes no one; the last admin
// cannot leave while others stay; the last member leaving disbands the guild (group and document go).
// Joining a guild drops the player's other applications and invitations.
//
// Built per operation for one calling player, inside the operation's transaction; it keeps nothing.
class GuildGroups {
public:
    using EntityKey = platform::backend::EntityKey;

    static constexpr const char* kMembersRole = "members";
    static constexpr const char* kAdminsRole = "admins";
    static constexpr const char* kGroupType = "group";
    static constexpr const char* kPlayerType = "title_player_account";
    static constexpr const char* kCollection = "Guilds";
    // The chat's room of every player: never a guild's name.
    static constexpr const char* kWorldRoom = "World";
    static constexpr std::int32_t kCapacity = 20;
    static constexpr std::size_t kMaxNameLength = 20;
    static constexpr std::int32_t kFirstLevelExp = 1000;

    GuildGroups(SandboxStore& store, DocumentWriter* documents, std::string callerPlayFabId,
                engine::UtcTime now);
    explicit GuildGroups(const FunctionContext& context);

    static void EnsureTables(Database& database);
    // Whether the player is a member of the guild of that name (the chat's check of a guild room).
    static bool IsMemberOfGuild(Database& database, std::string_view playFabId, std::string_view guildName);
    // Why a guild may not have this name (it is a document id, a chat room and rich text in chat rows):
    // empty, longer than kMaxNameLength, the world room's name in any case, or other than letters,
    // digits, inner blanks, '_' and '-'. None for a good name.
    static std::optional<std::string> NameRefusal(std::string_view name);

    // ---- The backend's group operations, as the caller ----
    Reply<EntityKey> FindGroup(std::string_view name);
    Reply<EntityKey> FindPlayerByDisplayName(std::string_view displayName);
    Reply<Done> Apply(const EntityKey& group, const EntityKey& entity, bool autoAcceptOutstandingInvite);
    Reply<Done> Invite(const EntityKey& group, const EntityKey& entity,
                       bool autoAcceptOutstandingApplication);
    Reply<Done> RemoveApplication(const EntityKey& group, const EntityKey& entity);
    Reply<Done> RemoveMembers(const EntityKey& group, const std::vector<EntityKey>& members);
    Reply<Done> ChangeRole(const EntityKey& group, std::string_view originRole,
                           std::string_view destinationRole, const std::vector<EntityKey>& members);

    // ---- What the guild functions use ----
    // The caller's own title player entity.
    EntityKey CallerKey();
    bool CallerInGuild();
    bool NameTaken(std::string_view name);
    // A new guild with the caller as its one admin, and its document. Check the name first.
    EntityKey Create(const std::string& name);
    // The caller accepts the invitation of group; a refusal's message is a translation term.
    std::optional<std::string> AcceptInvitation(const EntityKey& group);
    // The caller's guild record, as "GetGuildMembers" answers it.
    engine::Json MembersReply();
    // The caller's guild: its name, whether he is one of its admins, and its members' player ids in the
    // group's order. None for a player in no guild.
    struct CallerGuild {
        std::string name;
        bool isAdmin = false;
        std::vector<std::string> members;
    };
    std::optional<CallerGuild> GuildOfCaller();

    // Seeds a guild of content (name, members by player id, the first one an admin, "admins" naming
    // more, "applications" naming players in no guild who have applied) unless one of that name exists.
    // False, logged, for
    // a guild that cannot be made (a bad name, an unknown or already placed member).
    bool Seed(const engine::Json& guild);
    // Writes the document of the guild of that name when it has none.
    void EnsureDocument(const std::string& name);

private:
    struct Group {
        std::string id;
        std::string name;
        std::int32_t capacity = kCapacity;
    };
    struct Member {
        std::string entityId;
        std::string playFabId;
        std::string role;
    };

    std::optional<Group> GroupById(std::string_view id);
    std::optional<Group> GroupByName(std::string_view name);
    std::optional<Group> GroupOfPlayer(std::string_view playFabId);
    std::vector<Member> Members(const std::string& groupId);
    std::optional<Member> MemberOf(const std::string& groupId, std::string_view entityId);
    bool IsAdmin(const std::string& groupId, std::string_view playFabId);
    // The player of an entity key of type title player; none for anything else.
    std::optional<std::string> PlayerOfEntity(const EntityKey& entity);
    bool HasRow(const char* table, const std::string& groupId, std::string_view entityId);
    std::vector<std::string> EntitiesOf(const char* table, const std::string& groupId);
    void AddRow(const char* table, const std::string& groupId, const std::string& entityId,
                const std::string& playFabId);
    void RemoveRow(const char* table, const std::string& groupId, std::string_view entityId);
    // Puts the player into the group in that role and drops his applications and invitations.
    void Join(const Group& group, const std::string& entityId, const std::string& playFabId,
              const std::string& role);
    Reply<Group> AdminGroup(const EntityKey& group);
    // The player's public profile as the guild shows it (its guildName the one given).
    engine::Json ProfileOf(const std::string& playFabId, const std::string& guildName);
    // Rewrites the guild's document from the group: members in the group's order, a new member's
    // contribution at 0 and a departed one's kept.
    void WriteDocument(const Group& group);
    void Disband(const Group& group);
    static EntityKey GroupKey(const Group& group) { return {group.id, kGroupType}; }

    SandboxStore& store_;
    DocumentWriter* documents_;
    std::string caller_;
    engine::UtcTime now_;
};

} // namespace sandbox
