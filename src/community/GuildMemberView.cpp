/*
 * Fills one guild member's row and runs its admin panel. Build makes the widgets and wires the
 * manage and back buttons; Setup then adds the member's actions and ties the row to the list's
 * shared close signal. Setup appends listeners, so it belongs to a fresh row, and later changes go
 * through UpdateView, which refreshes the texts and the viewer's admin standing but keeps the
 * actions.
 */
#include "community/GuildMemberView.h"

#include "community/GuildViewText.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

namespace game {

namespace {

// Build's transitions and the open and close methods share these trigger names; a trigger without
// a matching transition would leave the animator where it is.
constexpr const char* kOpen = "Open";
constexpr const char* kClose = "Close";

} // namespace

void GuildMemberView::Setup(const protocol::ProfileData& profile, const std::string& role,
                            engine::Event<>& closeAdminPanel, Action openPanel, Action kickPlayer,
                            Action promotePlayer, bool viewerIsAdmin, bool ownRow,
                            const std::vector<RankView>& rankViews) {
    Fill(profile, role, rankViews);
    if (openPanel)
        onPanelOpen.Add(std::move(openPanel));
    closeAdminPanel.Add([self = engine::Handle<GuildMemberView>(this)] {
        if (GuildMemberView* row = self.Get())
            row->CloseAdminPanel();
    });
    for (auto [button, action] :
         {std::pair{&kickButton, &kickPlayer}, std::pair{&promoteButton, &promotePlayer}}) {
        // Visibility is settled before the action is moved away, because a moved-from
        // std::function no longer tells reliably whether it was set.
        engine::Show(*button, static_cast<bool>(*action));
        if (engine::Button* live = button->Get(); live && *action)
            live->onClick.AddListener(std::move(*action));
    }
    isAdmin = viewerIsAdmin;
    isPlayer = ownRow;
    // Comes last because it reads isAdmin, isPlayer and the visibility the loop gave the two
    // action buttons.
    ShowOpenButton();
}

void GuildMemberView::UpdateView(const protocol::ProfileData& profile, const std::string& role,
                                 bool viewerIsAdmin, const std::vector<RankView>& rankViews) {
    Fill(profile, role, rankViews);
    isAdmin = viewerIsAdmin;
    ShowOpenButton();
}

// Asks for each button's own active flag, since both sit inside a panel that is hidden while
// closed. An admin viewing another member with only a kick action still gets the open button; with
// neither action he doesn't.
void GuildMemberView::ShowOpenButton() {
    // Only a row whose panel can open offers to: an admin's, on another member, with actions bound.
    const bool actions = (kickButton && kickButton->gameObject().activeSelf()) ||
                         (promoteButton && promoteButton->gameObject().activeSelf());
    engine::Show(openButton, isAdmin && !isPlayer && actions);
}

void GuildMemberView::Fill(const protocol::ProfileData& profile, const std::string& role,
                           const std::vector<RankView>& rankViews) {
    engine::Write(playerName, profile.playerName.value_or(""));
    engine::Write(playerLevel, guildview::LevelText(profile.level));
    engine::Write(playerRank, role);
    // A count no band holds keeps the badge the row has.
    if (const auto band = RankView::Find(rankViews, profile.trophies))
        engine::Picture(playerRankBadge, band->rankIcon);
    guildview::ShowPicture(playerImage, profile.image.value_or(""));
    guildview::ShowFrame(playerFrame, profile.frame.value_or(""));
    // An absent or empty time leaves the label as it was, unlike the name above, which is
    // overwritten with an empty text.
    const std::string online = profile.lastOnline.value_or("");
    if (online.empty())
        return;
    // A text that does not read as a date stays shown as it came.
    const auto age = guildview::AgeText(online, engine::Engine::Current().clock().system().UtcNow());
    engine::Write(lastOnline, age.value_or(online));
}

void GuildMemberView::OpenAdminPanel() {
    // Raised before the check and before the panel is shown: this row listens to the list's close
    // signal too, so closing the others afterwards would also shut the panel just opened.
    onPanelOpen.Raise();
    if (!isAdmin || isPlayer)
        return;
    if (engine::Animator* animator = adminPanelAnimator.Get())
        animator->SetTrigger(kOpen);
    engine::Show(adminPanel, true);
}

// Doesn't check whether the panel is open, so the shared signal can call it on each row, closed
// ones included.
void GuildMemberView::CloseAdminPanel() {
    if (engine::Animator* animator = adminPanelAnimator.Get())
        animator->SetTrigger(kClose);
    engine::Show(adminPanel, false);
}

GuildMemberView& GuildMemberView::Build(engine::Object& root) {
    auto& row = root.AddComponent<GuildMemberView>();
    // The animator sits on the row's root and not on the panel, so hiding the panel doesn't
    // deactivate the object that carries it.
    auto& animator = root.AddComponent<engine::Animator>();
    animator.controller = "GuildMemberAdminPanel";
    animator.AddTransition(kOpen, "Opened");
    animator.AddTransition(kClose, "Closed");
    animator.Play("Closed");
    row.adminPanelAnimator = &animator;
    row.playerImage = &engine::MakeImage(root, "PlayerImage", "DefaultAvatar");
    row.playerFrame = &engine::MakeImage(root, "PlayerFrame", "DefaultFrame");
    row.playerName = &engine::MakeText(root, "PlayerName", "");
    row.playerLevel = &engine::MakeText(root, "PlayerLevel", "");
    row.playerRank = &engine::MakeText(root, "PlayerRank", "");
    row.playerRankBadge = &engine::MakeImage(root, "RankBadge", "Rank_Bronze");
    row.playerRankBadge->described = true;
    row.lastOnline = &engine::MakeText(root, "LastOnline", "");
    auto& open = engine::MakeButton(root, "ManageButton", "Manage");
    // The handle is looked up at click time, so a click that arrives after the row is gone does
    // nothing.
    open.onClick.AddPersistentListener([self = engine::Handle<GuildMemberView>(&row)] {
        if (GuildMemberView* live = self.Get())
            live->OpenAdminPanel();
    });
    row.openButton = &open;
    engine::Object& panel = root.AddChild("AdminPanel");
    row.kickButton = &engine::MakeButton(panel, "KickButton", "Remove");
    row.promoteButton = &engine::MakeButton(panel, "PromoteButton", "Promote");
    auto& close = engine::MakeButton(panel, "CloseAdminButton", "Back");
    close.onClick.AddPersistentListener([self = engine::Handle<GuildMemberView>(&row)] {
        if (GuildMemberView* live = self.Get())
            live->CloseAdminPanel();
    });
    // Matches the "Closed" state the animator starts in, so a new row begins with its panel shut
    // in both respects.
    panel.SetActive(false);
    row.adminPanel = &panel;
    return row;
}

} // namespace game
