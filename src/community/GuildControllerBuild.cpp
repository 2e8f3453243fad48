#include "community/GuildController.h"

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/InputField.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

namespace game {

namespace {

template <class T> engine::Handle<T> HandleOf(T& widget) {
    return engine::Handle<T>(&widget);
}

std::string Label(const char* term) {
    return engine::Engine::Current().localization().Translate(term);
}

// A button that runs an action of the panel's controller with an input of the panel.
void WireInput(engine::Button& button, GuildController& controller, engine::InputField& input,
               void (GuildController::*action)(engine::InputField&)) {
    button.onClick.AddPersistentListener([self = engine::Handle<GuildController>(&controller),
                                          field = engine::Handle<engine::InputField>(&input), action] {
        GuildController* live = self.Get();
        engine::InputField* text = field.Get();
        if (live && text)
            (live->*action)(*text);
    });
}

} // namespace

void GuildController::BuildPanel(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject(kSceneName);
    root.AddComponent<engine::Canvas>();
    engine::MakePanel(root, "Background");
    engine::MakeText(root, "Title", Label("Guild"));
    auto& controller = root.AddComponent<GuildController>();
    GuildView& view = controller.guildView;

    engine::Object& founding = root.AddChild("GuildPanel");
    engine::MakeText(founding, "FoundTitle", Label("CreateGuild"));
    auto& name = engine::MakeInput(founding, "GuildNameInput", "Guild name");
    view.guildNameInput = HandleOf(name);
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
    WireInput(apply, controller, search, &GuildController::ApplyGuild);
    view.applyButton = HandleOf(apply);
    view.guildPanel = engine::Handle<engine::Object>(&founding);

    engine::Object& member = root.AddChild("GuildInfoPanel");
    auto& invite = engine::MakeInput(member, "InviteInput", "Player to invite");
    view.inviteInput = HandleOf(invite);
    auto& inviteButton = engine::MakeButton(member, "InviteButton", "Invite");
    WireInput(inviteButton, controller, invite, &GuildController::InvitePlayer);
    view.inviteButton = HandleOf(inviteButton);
    auto& leave = engine::MakeButton(member, "LeaveButton", "Leave the guild");
    leave.onClick.AddPersistentListener(engine::Wire(&controller, &GuildController::LeaveGuild));
    view.leaveButton = HandleOf(leave);
    view.guildInfoPanel = engine::Handle<engine::Object>(&member);
    // Until the record is there, neither view shows.
    founding.SetActive(false);
    member.SetActive(false);

    auto& close = engine::MakeButton(root, "CloseButton", "Close");
    close.onClick.AddPersistentListener(engine::Wire(&controller, &GuildController::Close));
    view.closeButton = HandleOf(close);
}

} // namespace game
