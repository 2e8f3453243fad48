/*
 * Builds the whole guild panel in code: a root with the controller, the founding view, the member
 * view, the leaderboards and the guild preview. As widgets are made, their handles go into the
 * controller's GuildView, through which the controller later fills them. Lists get only an empty
 * parent and the name of a row template, since their rows depend on data that comes later. Buttons
 * that need typed text are wired through WireInput, which passes the matching input field to a
 * controller method.
 */
#include "community/GuildController.h"

#include "community/GuildApplicationView.h"
#include "community/GuildContributionView.h"
#include "community/GuildInvitationView.h"
#include "community/GuildLeaderboardApplyView.h"
#include "community/GuildLeaderboardBossDamageView.h"
#include "community/GuildLeaderboardView.h"
#include "community/GuildMemberView.h"
#include "community/GuildQuestView.h"

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/InputField.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"

namespace game {

namespace {

// Deduces the widget type, so the lines below need not spell it out.
template <class T> engine::Handle<T> HandleOf(T& widget) {
    return engine::Handle<T>(&widget);
}

std::string Label(const char* term) {
    return engine::Engine::Current().localization().Translate(term);
}

// A button that runs an action of the panel's controller with an input of the panel.
void WireInput(engine::Button& button, GuildController& controller, engine::InputField& input,
               void (GuildController::*action)(engine::InputField&)) {
    // Both handles are checked at the click, since the listener may outlive the controller or the
    // input. The action receives the field rather than its text, so it reads what is typed at that
    // moment and can empty the field later.
    button.onClick.AddPersistentListener([self = engine::Handle<GuildController>(&controller),
                                          field = engine::Handle<engine::InputField>(&input), action] {
        GuildController* live = self.Get();
        engine::InputField* text = field.Get();
        if (live && text)
            (live->*action)(*text);
    });
}

// Makes an empty child that serves as the parent of rows added later, and returns it as the handle
// the view stores.
engine::Handle<engine::Object> List(engine::Object& parent, std::string name) {
    return engine::Handle<engine::Object>(&parent.AddChild(std::move(name)));
}

// A guild header: name, level, trophies, the experience bar and text, and the three perk lines (hidden
// until a guild has the perk).
void BuildHeader(engine::Object& parent, GuildViewModel& model) {
    // The same builder serves the player's guild and the previewed one; the model passed in
    // decides which handles are filled.
    model.nameText = HandleOf(engine::MakeText(parent, "GuildName", ""));
    model.rankText = HandleOf(engine::MakeText(parent, "GuildLevel", ""));
    model.trophiesCount = HandleOf(engine::MakeText(parent, "Trophies", ""));
    model.expBar = HandleOf(engine::MakeBar(parent, "ExpBar", 0));
    model.expText = HandleOf(engine::MakeText(parent, "ExpText", ""));
    engine::Object& perks = parent.AddChild("Perks");
    PerksView& view = model.perksView;
    // Each entry pairs a child name with the addresses of the two handles to fill: "GoldGain"
    // stores its object in goldGain and its text in goldGainText. A further perk needs one more
    // entry and two handles in PerksView.
    for (auto [name, line, text] : {std::tuple{"GoldGain", &view.goldGain, &view.goldGainText},
                                    std::tuple{"RuneGain", &view.runeGain, &view.runeGainText},
                                    std::tuple{"ExpGain", &view.expGain, &view.expGainText}}) {
        engine::Object& object = perks.AddChild(name);
        *text = HandleOf(engine::MakeText(object, "Text", ""));
        object.SetActive(false);
        *line = engine::Handle<engine::Object>(&object);
    }
}

// A board switch that shows its board while on.
engine::Toggle& BoardToggle(engine::Object& parent, engine::ToggleGroup& group, const char* name,
                            const char* label, engine::Object& board, bool on) {
    auto& toggle = engine::MakeToggle(parent, name, label, on);
    toggle.SetGroup(&group);
    // The listener below hears only later changes, so the board's first state is set by hand and
    // has to match the toggle's.
    board.SetActive(on);
    toggle.onValueChanged.AddPersistentListener(
        [target = engine::Handle<engine::Object>(&board)](bool isOn) { engine::Show(target, isOn); });
    return toggle;
}

void BuildBoards(engine::Object& root, GuildView& view) {
    engine::Object& boards = root.AddChild("GuildBoards");
    // One group joins the two switches; the guild board starts on, the open guilds off. The boss
    // damage board has no switch and is not hidden here.
    auto& group = boards.AddComponent<engine::ToggleGroup>();
    engine::Object& switches = boards.AddChild("BoardSwitches");
    // Both boards have to exist before their toggles, which take them by reference.
    engine::Object& guildBoard = boards.AddChild("GuildBoard");
    engine::Object& openBoard = boards.AddChild("OpenGuildsBoard");
    view.guildLeaderboardToggle =
        HandleOf(BoardToggle(switches, group, "GuildBoardToggle", "Guild board", guildBoard, true));
    view.applyLeaderboardToggle =
        HandleOf(BoardToggle(switches, group, "OpenGuildsToggle", "Open guilds", openBoard, false));
    view.leaderBoardParent = List(guildBoard, "GuildRows");
    view.leaderBoardApplyParent = List(openBoard, "OpenGuildRows");
    engine::Object& bossBoard = boards.AddChild("BossDamageBoard");
    engine::MakeText(bossBoard, "BossBoardTitle", "Boss damage");
    view.leaderBoardBossDamageParent = List(bossBoard, "BossDamageRows");
    // These are template names, not objects; no row is made yet.
    view.guildBarView = GuildLeaderboardView::kTemplate;
    view.guildApplyBarView = GuildLeaderboardApplyView::kTemplate;
    view.guildBossDamageBarView = GuildLeaderboardBossDamageView::kTemplate;

    engine::Object& preview = root.AddChild("GuildPreview");
    BuildHeader(preview, view.leaderboardGuildViewModel);
    view.previewGuildMembers = HandleOf(engine::MakeButton(preview, "PreviewMembersButton", "Members"));
    view.leaderboardContentMembersParent = List(preview, "PreviewMembers");
    auto& close = engine::MakeButton(preview, "ClosePreviewButton", "Close preview");
    // Closing only hides the preview, so its widgets and the handles to them stay for the next
    // guild shown.
    close.onClick.AddPersistentListener(
        [target = engine::Handle<engine::Object>(&preview)] { engine::Show(target, false); });
    preview.SetActive(false);
    view.previewPanel = engine::Handle<engine::Object>(&preview);
}

} // namespace

void GuildController::BuildPanel(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject(kSceneName);
    root.AddComponent<engine::Canvas>();
    engine::MakePanel(root, "Background");
    engine::MakeText(root, "Title", Label("Guild"));
    // Added before the child panels, because they store their handles in its guildView and wire
    // their buttons to it.
    auto& controller = root.AddComponent<GuildController>();
    GuildView& view = controller.guildView;

    // This child bears the same name as the root, whose name is kSceneName, so the name alone does
    // not tell the two apart.
    engine::Object& founding = root.AddChild("GuildPanel");
    engine::MakeText(founding, "FoundTitle", Label("CreateGuild"));
    // One name field serves both founding buttons, gold and gems.
    auto& name = engine::MakeInput(founding, "GuildNameInput", "Guild name");
    view.guildNameInput = HandleOf(name);
    // Both prices read 0 until OpenTab passes the real ones to SetupCost.
    view.goldCostText = HandleOf(engine::MakeText(founding, "GoldCost", "0"));
    auto& gold = engine::MakeButton(founding, "CreateGoldButton", "Found for gold");
    WireInput(gold, controller, name, &GuildController::CreateGuildGold);
    view.createGoldButton = HandleOf(gold);
    view.gemsCostText = HandleOf(engine::MakeText(founding, "GemsCost", "0"));
    auto& gems = engine::MakeButton(founding, "CreateGemsButton", "Found for gems");
    WireInput(gems, controller, name, &GuildController::CreateGuildGems);
    view.createGemsButton = HandleOf(gems);
    auto& search = engine::MakeInput(founding, "SearchInput", "Guild to join");
    view.searchInput = HandleOf(search);
    auto& apply = engine::MakeButton(founding, "ApplyButton", "Apply");
    // ApplyGuild is overloaded; the parameter type of WireInput selects the form that takes an
    // input field.
    WireInput(apply, controller, search, &GuildController::ApplyGuild);
    view.applyButton = HandleOf(apply);
    engine::Object& invitations = founding.AddChild("Invitations");
    engine::Object& hint =
        engine::MakeText(invitations, "InvitationsHint", "No guild has invited you yet").gameObject();
    // Hidden at first, since whether there are invitations is known only with the record.
    hint.SetActive(false);
    view.helpInvitationText = engine::Handle<engine::Object>(&hint);
    view.contentInvitationParent = List(invitations, "InvitationRows");
    view.invitationTemplate = GuildInvitationView::kTemplate;
    view.guildPanel = engine::Handle<engine::Object>(&founding);

    engine::Object& member = root.AddChild("GuildInfoPanel");
    BuildHeader(member.AddChild("GuildHeader"), view.guildViewModel);
    view.contentMembersParent = List(member, "Members");
    view.memberTemplate = GuildMemberView::kTemplate;
    view.rankViews = RankView::Bands();
    engine::Object& requests = member.AddChild("ApplicationsTab");
    engine::Image& mark = engine::MakeImage(requests, "ApplicationsMark", "NotificationDot");
    mark.described = true;
    // The count sits inside the mark's object, so hiding the mark hides the number with it.
    view.applicationsNotificationText = HandleOf(engine::MakeText(mark.gameObject(), "Count", "0"));
    mark.gameObject().SetActive(false);
    view.applicationsNotificationIcon = engine::Handle<engine::Object>(&mark.gameObject());
    view.contentApplicationParent = List(requests, "ApplicationRows");
    view.applicationTemplate = GuildApplicationView::kTemplate;
    // The tab is hidden on its own, so showing the member panel does not by itself show the
    // applications.
    requests.SetActive(false);
    view.requestTab = engine::Handle<engine::Object>(&requests);
    engine::MakeText(member, "QuestsTitle", "Quests");
    view.questsParent = List(member, "Quests");
    view.questTemplate = GuildQuestView::kTemplate;
    engine::MakeText(member, "ContributionsTitle", "Contributions");
    view.contributionParent = List(member, "Contributions");
    view.contributionTemplate = GuildContributionView::kTemplate;
    auto& invite = engine::MakeInput(member, "InviteInput", "Player to invite");
    view.inviteInput = HandleOf(invite);
    auto& inviteButton = engine::MakeButton(member, "InviteButton", "Invite");
    WireInput(inviteButton, controller, invite, &GuildController::InvitePlayer);
    view.inviteButton = HandleOf(inviteButton);
    auto& leave = engine::MakeButton(member, "LeaveButton", "Leave the guild");
    // LeaveGuild takes no input field, so it is bound with engine::Wire instead of WireInput, as
    // is Close below.
    leave.onClick.AddPersistentListener(engine::Wire(&controller, &GuildController::LeaveGuild));
    view.leaveButton = HandleOf(leave);
    view.guildInfoPanel = engine::Handle<engine::Object>(&member);
    // Until the record is there, neither view shows.
    founding.SetActive(false);
    member.SetActive(false);
    // The boards hang directly under the root, so hiding the founding and member panels does not
    // hide them.
    BuildBoards(root, view);

    // Also placed under the root, so the panel can be closed before a record has come.
    auto& close = engine::MakeButton(root, "CloseButton", "Close");
    close.onClick.AddPersistentListener(engine::Wire(&controller, &GuildController::Close));
    view.closeButton = HandleOf(close);
}

} // namespace game
