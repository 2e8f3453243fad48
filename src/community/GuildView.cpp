#include "community/GuildView.h"

#include "backend/Profile.h"
#include "engine/Button.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

#include <string>

namespace game {

void GuildView::UpdateApplicationsView(const std::vector<protocol::GuildApplication>& list,
                                       const std::vector<protocol::ProfileData>& profiles, KeyAction accept,
                                       KeyAction reject) {
    applications = {list, profiles, std::move(accept), std::move(reject)};
}

void GuildView::UpdateInvitationView(const std::vector<protocol::GuildInvitation>& list,
                                     const std::vector<std::string>& names, KeyAction accept) {
    invitations = {list, names, std::move(accept)};
}

void GuildView::UpdateMembersView(const std::vector<protocol::GuildMember>& list,
                                  const std::vector<protocol::ProfileData>& profiles,
                                  const std::vector<std::string>& roles, const GuildProperties& properties,
                                  KeyAction kick, KeyAction promote, bool isAdmin) {
    members = {list, profiles, roles, properties, std::move(kick), std::move(promote), isAdmin};
    ++membersViews;
}

void GuildView::UpdateQuestsView(const MissionList& missions,
                                 const std::vector<protocol::ProfileData>& profiles,
                                 const std::vector<std::string>& contributions, bool isAdmin) {
    quests = {missions, profiles, contributions, isAdmin};
    ++questsViews;
}

void GuildView::UpdatePerks(const GuildPerks& guildPerks) {
    perks = guildPerks;
    ++perksViews;
}

void GuildView::UpdateLeaderboardView(const std::vector<GuildProperties>& guilds, NameAction apply) {
    boards = {guilds, std::move(apply)};
    ++boardViews;
}

void GuildView::FocusLeaderBoard(bool inGuild) {
    focusedGuildBoard = inGuild;
}

void GuildView::SetupCost(std::int32_t gold, std::int32_t gem) {
    engine::Write(goldCostText, std::to_string(gold));
    engine::Write(gemsCostText, std::to_string(gem));
    if (engine::Button* button = createGoldButton.Get())
        button->interactable = Profile::GetGold() >= gold;
    if (engine::Button* button = createGemsButton.Get())
        button->interactable = Profile::GetGem() >= gem;
}

void GuildView::DisplayGuildPanel(bool show) {
    if (engine::Object* panel = guildPanel.Get())
        panel->SetActive(show);
    if (engine::Object* panel = guildInfoPanel.Get())
        panel->SetActive(!show);
}

} // namespace game
