#pragma once

#include "community/GuildData.h"
#include "community/RankView.h"
#include "engine/Event.h"
#include "engine/Handle.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class InputField;
class Object;
class Text;
class Toggle;
} // namespace engine

namespace game {

class GuildContributionView;
class GuildLeaderboardApplyView;
class GuildLeaderboardBossDamageView;
class GuildLeaderboardView;
class GuildMemberView;
class GuildQuestView;

// The three perk lines of a guild header, each an object holding its text.
struct PerksView {
    engine::Handle<engine::Object> goldGain;
    engine::Handle<engine::Object> runeGain;
    engine::Handle<engine::Object> expGain;
    engine::Handle<engine::Text> goldGainText;
    engine::Handle<engine::Text> runeGainText;
    engine::Handle<engine::Text> expGainText;

    // Each line shown exactly when its value is not 0, reading "{term} {value}%".
    void Show(const GuildPerks& perks);
};

// A guild's header: name, "Lvl n", trophies, the experience bar and "exp / next", and its perks.
struct GuildViewModel {
    engine::Handle<engine::Text> rankText;
    engine::Handle<engine::Text> nameText;
    engine::Handle<engine::Text> trophiesCount;
    engine::Handle<engine::Text> expText;
    engine::Handle<engine::Image> expBar;
    PerksView perksView;

    void Show(const GuildProperties& guild);
};

// The widgets of the guild panel and what the panel last gave its lists. The founding and search view
// (a name input with a gold and a gem founding button, a guild name to apply to, and the invitations
// received) is shown to a player in no guild; the guild view (the header, the members, the quests and
// contributions, an invitation by display name, the applications and leaving) to a member. The three
// guild boards and the preview of a tapped guild are shown to both.
//
// Member, quest, contribution and board rows are kept by key for the life of the panel and refreshed in
// place; application, invitation and preview member rows are rebuilt at every render. The lists the
// backend sends side by side are drawn for the indices they all have (a difference is logged).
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

    // The header, the lists and their row templates.
    GuildViewModel guildViewModel;
    engine::Handle<engine::Object> requestTab; // the applications, for admins
    engine::Handle<engine::Object> contentMembersParent;
    engine::Handle<engine::Object> contentApplicationParent;
    engine::Handle<engine::Object> contentInvitationParent;
    engine::Handle<engine::Object> helpInvitationText;
    engine::Handle<engine::Object> applicationsNotificationIcon;
    engine::Handle<engine::Text> applicationsNotificationText;
    std::string memberTemplate;
    std::string applicationTemplate;
    std::string invitationTemplate;
    std::vector<RankView> rankViews;

    engine::Handle<engine::Object> questsParent;
    engine::Handle<engine::Object> contributionParent;
    std::string questTemplate;
    std::string contributionTemplate;

    engine::Handle<engine::Toggle> guildLeaderboardToggle;
    engine::Handle<engine::Toggle> applyLeaderboardToggle;
    engine::Handle<engine::Object> leaderBoardParent;
    engine::Handle<engine::Object> leaderBoardApplyParent;
    engine::Handle<engine::Object> leaderBoardBossDamageParent;
    std::string guildBarView;
    std::string guildApplyBarView;
    std::string guildBossDamageBarView;
    GuildViewModel leaderboardGuildViewModel; // the preview
    engine::Handle<engine::Object> previewPanel;
    engine::Handle<engine::Button> previewGuildMembers;
    engine::Handle<engine::Object> leaderboardContentMembersParent;

    // Closes every open member admin panel (the member rows add to it).
    engine::Event<> onAdminPanelOpen;

    // The rows kept by key.
    std::map<std::string, engine::Handle<GuildMemberView>> memeberViews;                 // by player id
    std::map<std::string, engine::Handle<GuildQuestView>> questsViews;                   // by quest name
    std::map<std::string, engine::Handle<GuildContributionView>> guildContributionViews; // by player id
    std::map<std::string, engine::Handle<GuildLeaderboardView>> leaderboardViews;        // by guild name
    std::map<std::string, engine::Handle<GuildLeaderboardApplyView>> leaderboardApplyViews;
    std::map<std::string, engine::Handle<GuildLeaderboardBossDamageView>> leaderboardBossDamageViews;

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
    int questsRenders = 0;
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
    // Closes every member row's admin panel.
    void OpenAdminPanel();
    // The guild in the preview; its members button lists them.
    void PreviwGuild(const GuildProperties& guild);
    // The preview's member rows, rebuilt: role "member", no admin actions.
    void DisplayLeaderboardMembers(const GuildProperties& guild);

    // The two founding prices as plain integers; each button is on when the balance reaches its price.
    void SetupCost(std::int32_t gold, std::int32_t gem);
    // The founding and search view shown (and the member's view hidden), or the other way round.
    void DisplayGuildPanel(bool show);

private:
    void DrawQuests(const MissionList& missions, bool isAdmin);
    void DrawContributions(const std::vector<protocol::ProfileData>& profiles,
                           const std::vector<std::string>& contributions);
    // The claim of one quest's reward for the guild.
    static void ClaimQuest(const std::string& name);
};

} // namespace game
