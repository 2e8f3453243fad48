#pragma once

#include "community/GuildData.h"
#include "engine/Event.h"
#include "engine/Handle.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Button;
class InputField;
class Object;
class Text;
} // namespace engine

namespace game {

// The widgets of the guild panel and what the panel last gave its lists. The founding and search view
// (a name input with a gold and a gem founding button, and a guild name to apply to) is shown to a
// player in no guild; the guild view (an invitation by display name and leaving) to a member. The
// lists (applications, invitations, members, quests, perks, boards) keep what they are given for the
// rows that draw them.
struct GuildView {
    using KeyAction = std::function<void(const EntityKey&)>;
    using NameAction = std::function<void(const std::string&)>;

    engine::Handle<engine::Object> guildPanel; // the founding and search view
    engine::Handle<engine::InputField> guildNameInput;
    engine::Handle<engine::Text> goldCostText;
    engine::Handle<engine::Text> gemsCostText;
    engine::Handle<engine::Button> createGoldButton;
    engine::Handle<engine::Button> createGemsButton;
    engine::Handle<engine::InputField> searchInput;
    engine::Handle<engine::Button> applyButton;

    engine::Handle<engine::Object> guildInfoPanel; // the view of a member
    engine::Handle<engine::InputField> inviteInput;
    engine::Handle<engine::Button> inviteButton;
    engine::Handle<engine::Button> leaveButton;
    engine::Handle<engine::Button> closeButton;

    // Closes every open member admin panel (the member rows add to it).
    engine::Event<> onAdminPanelOpen;

    // What the lists were last given.
    struct Applications {
        std::vector<protocol::GuildApplication> applications;
        std::vector<protocol::ProfileData> profiles;
        KeyAction accept, reject;
    } applications;
    struct Invitations {
        std::vector<protocol::GuildInvitation> invitations;
        std::vector<std::string> names;
        KeyAction accept;
    } invitations;
    struct Members {
        std::vector<protocol::GuildMember> members;
        std::vector<protocol::ProfileData> profiles;
        std::vector<std::string> roles;
        GuildProperties properties;
        KeyAction kick, promote;
        bool isAdmin = false;
    } members;
    struct Quests {
        MissionList missions;
        std::vector<protocol::ProfileData> profiles;
        std::vector<std::string> contributions;
        bool isAdmin = false;
    } quests;
    GuildPerks perks;
    struct Boards {
        std::vector<GuildProperties> guilds;
        NameAction apply;
    } boards;
    // Whether the guild board (true) or the board of open guilds (false) was last brought forward.
    std::optional<bool> focusedGuildBoard;
    // Calls of each list, for the rows and tests that follow them.
    int membersViews = 0;
    int questsViews = 0;
    int perksViews = 0;
    int boardViews = 0;

    void UpdateApplicationsView(const std::vector<protocol::GuildApplication>& list,
                                const std::vector<protocol::ProfileData>& profiles, KeyAction accept,
                                KeyAction reject);
    void UpdateInvitationView(const std::vector<protocol::GuildInvitation>& list,
                              const std::vector<std::string>& names, KeyAction accept);
    void UpdateMembersView(const std::vector<protocol::GuildMember>& list,
                           const std::vector<protocol::ProfileData>& profiles,
                           const std::vector<std::string>& roles, const GuildProperties& properties,
                           KeyAction kick, KeyAction promote, bool isAdmin);
    void UpdateQuestsView(const MissionList& missions, const std::vector<protocol::ProfileData>& profiles,
                          const std::vector<std::string>& contributions, bool isAdmin);
    void UpdatePerks(const GuildPerks& guildPerks);
    void UpdateLeaderboardView(const std::vector<GuildProperties>& guilds, NameAction apply);
    void FocusLeaderBoard(bool inGuild);

    // The two founding prices as plain integers; each button is on when the balance reaches its price.
    void SetupCost(std::int32_t gold, std::int32_t gem);
    // The founding and search view shown (and the member's view hidden), or the other way round.
    void DisplayGuildPanel(bool show);
};

} // namespace game
