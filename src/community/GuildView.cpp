/*
 * Draws the guild's data into the panel's widgets and wires the rows' buttons to the actions the
 * caller supplies. The list updates first store what they were given, then draw one row for each
 * index their parallel lists share. Applications and invitations start again from an emptied
 * parent, while members are looked up by player id so that a known row is refreshed. Row callbacks
 * carry their own copies of the entity key and the action, so a click does not depend on the lists
 * the row was drawn from.
 */
#include "community/GuildView.h"

#include "backend/LoginManager.h"
#include "backend/Profile.h"
#include "community/GuildApplicationView.h"
#include "community/GuildInvitationView.h"
#include "community/GuildMemberView.h"
#include "community/GuildViewText.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"

#include <algorithm>
#include <string>

namespace game {

namespace {

// The number of indices every one of the side-by-side lists has; a difference is logged.
std::size_t CommonLength(const char* what, std::initializer_list<std::size_t> lengths) {
    // Lengths of 5, 5 and 3 give 3 and one logged error. At least one length must be passed, as
    // std::min has no result for an empty list.
    const std::size_t shortest = std::min(lengths);
    if (shortest != std::max(lengths))
        engine::Log::Error("The guild's {} lists differ in length; only the first {} are drawn", what,
                           shortest);
    return shortest;
}

// Builds a separate key from the two fields, for a row's callback to keep after the list it came
// from has been replaced.
EntityKey Copy(const EntityKey& key) {
    return EntityKey{key.Id, key.Type};
}

} // namespace

void PerksView::Show(const GuildPerks& perks) {
    const engine::Culture& culture = guildview::DeviceCulture();
    // Pairs each value with its widgets and its text term, so the three lines share one loop. The
    // references point into this view and are used only while the loop runs.
    struct Line {
        float value;
        const engine::Handle<engine::Object>& line;
        const engine::Handle<engine::Text>& text;
        const char* term;
    };
    for (const Line& line : {Line{perks.goldGain, goldGain, goldGainText, "VIP_Bonus1"},
                             Line{perks.runGain, runeGain, runeGainText, "Guild_Bonus1"},
                             Line{perks.expGain, expGain, expGainText, "VIP_Bonus3"}}) {
        engine::Show(line.line, line.value != 0);
        // A line at 0 is hidden and keeps its old text, which is harmless to leave because the
        // text is written again in the same call that shows the line.
        if (line.value != 0)
            engine::Write(line.text, guildview::PerkText(line.term, line.value, culture));
    }
}

// Leaves the perks alone: a caller that has them shows them through perksView, as UpdatePerks and
// PreviwGuild do.
void GuildViewModel::Show(const GuildProperties& guild) {
    engine::Write(nameText, guild.guildName);
    engine::Write(rankText, guildview::LevelText(guild.level));
    engine::Write(trophiesCount, std::to_string(guild.trophies));
    engine::Fill(expBar, guildview::ExpFill(guild.exp, guild.nextLevelExp, guild.guildName));
    engine::Write(expText, std::to_string(guild.exp) + " / " + std::to_string(guild.nextLevelExp));
}

void GuildView::UpdateApplicationsView(const std::vector<protocol::GuildApplication>& list,
                                       const std::vector<protocol::ProfileData>& profiles, KeyAction accept,
                                       KeyAction reject) {
    // The two actions are moved into the stored copy here, so the rows below must capture them
    // from applications and not from the emptied parameters.
    applications = {list, profiles, std::move(accept), std::move(reject)};
    engine::DestroyChildren(contentApplicationParent);
    const std::size_t count = CommonLength("applications", {list.size(), profiles.size()});
    for (std::size_t i = 0; i < count; ++i) {
        auto* row = guildview::MakeRow<GuildApplicationView>(applicationTemplate, contentApplicationParent);
        if (!row)
            break;
        const EntityKey key = Copy(list[i].Entity.Key);
        const protocol::ProfileData& profile = profiles[i];
        // A profile without a name or an image still gets its row, with an empty string in that
        // place. Both callbacks test their action first, because calling an empty std::function
        // throws.
        row->Setup(
            profile.playerName.value_or(""), std::to_string(profile.level), profile.image.value_or(""),
            [accept = applications.accept, key] {
                if (accept)
                    accept(key);
            },
            [reject = applications.reject, key] {
                if (reject)
                    reject(key);
            });
    }
    // Counts the indices the two lists share and not the raw applications: three applications with
    // two profiles read "2". At 0 the icon is hidden.
    engine::Write(applicationsNotificationText, std::to_string(count));
    engine::Show(applicationsNotificationIcon, count > 0);
}

void GuildView::UpdateInvitationView(const std::vector<protocol::GuildInvitation>& list,
                                     const std::vector<std::string>& names, KeyAction accept) {
    invitations = {list, names, std::move(accept)};
    engine::DestroyChildren(contentInvitationParent);
    // The hint is only ever brought up here; it starts as the panel was built.
    if (list.empty())
        engine::Show(helpInvitationText, true);
    const std::size_t count = CommonLength("invitations", {list.size(), names.size()});
    for (std::size_t i = 0; i < count; ++i) {
        auto* row = guildview::MakeRow<GuildInvitationView>(invitationTemplate, contentInvitationParent);
        if (!row)
            break;
        row->Setup(names[i], [onAccept = invitations.accept, group = Copy(list[i].Group)] {
            if (onAccept)
                onAccept(group);
        });
    }
}

void GuildView::UpdateMembersView(const std::vector<protocol::GuildMember>& list,
                                  const std::vector<protocol::ProfileData>& profiles,
                                  const std::vector<std::string>& roles, const GuildProperties& properties,
                                  KeyAction kick, KeyAction promote, bool isAdmin) {
    members = {list, profiles, roles, properties, std::move(kick), std::move(promote), isAdmin};
    ++membersViews;
    const LoginManager* login = LoginManager::Instance();
    // Stays empty when there is no login manager. The row's own-player test below therefore also
    // asks for a non-empty id, so that an empty key is not taken for the player.
    const std::string ownId = login ? login->entityKey.Id : std::string();
    const std::size_t count = CommonLength("members", {list.size(), profiles.size(), roles.size()});
    for (std::size_t i = 0; i < count; ++i) {
        const protocol::ProfileData& profile = profiles[i];
        // A known row gets its profile, role, admin state and ranks refreshed. Its kick and
        // promote callbacks stay those bound when it was set up, so the actions passed in this
        // call reach new rows only.
        if (auto known = memeberViews.find(profile.playerId.value_or("")); known != memeberViews.end()) {
            if (GuildMemberView* row = known->second.Get())
                row->UpdateView(profile, roles[i], isAdmin, rankViews);
            continue;
        }
        auto* row = guildview::MakeRow<GuildMemberView>(memberTemplate, contentMembersParent);
        if (!row)
            break;
        const EntityKey key = Copy(list[i].Key);
        // Wraps an action together with this member's key, giving the row a callback without
        // parameters. With an empty action the click does nothing.
        const auto bind = [key](const KeyAction& action) {
            return [action, key] {
                if (action)
                    action(key);
            };
        };
        // The rows live under this panel, so a row's click finds the view standing.
        row->Setup(
            profile, roles[i], onAdminPanelOpen, [this] { OpenAdminPanel(); }, bind(members.kick),
            bind(members.promote), isAdmin, !ownId.empty() && key.Id == ownId, rankViews);
        memeberViews.emplace(profile.playerId.value_or(""), engine::Handle<GuildMemberView>(row));
    }
    guildViewModel.Show(properties);
    // Set in both directions at every call, because the player may have gained or lost admin
    // rights since the last record.
    engine::Show(inviteButton, isAdmin);
    if (engine::InputField* input = inviteInput.Get())
        input->gameObject().SetActive(isAdmin);
    engine::Show(requestTab, isAdmin);
}

void GuildView::UpdatePerks(const GuildPerks& guildPerks) {
    perks = guildPerks;
    ++perksViews;
    guildViewModel.perksView.Show(guildPerks);
}

void GuildView::FocusLeaderBoard(bool inGuild) {
    // Recorded even when the toggle is missing, so it tells which board was asked for and not
    // whether a widget reacted.
    focusedGuildBoard = inGuild;
    if (engine::Toggle* toggle = (inGuild ? guildLeaderboardToggle : applyLeaderboardToggle).Get())
        toggle->SetIsOn(true);
}

void GuildView::OpenAdminPanel() {
    if (!onAdminPanelOpen.Empty())
        onAdminPanelOpen.Raise();
}

void GuildView::SetupCost(std::int32_t gold, std::int32_t gem) {
    // At a price of 500 a balance of 500 enables the button and 499 does not. The balance is read
    // only during this call, so a later change in gold or gems needs another call to be seen.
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
