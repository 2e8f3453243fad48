/*
 * Shows one guild invitation as a row; Build creates the widgets and Setup then fills in the name
 * and the accept action.
 */
#include "community/GuildInvitationView.h"

#include "engine/Button.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

namespace game {

void GuildInvitationView::Setup(const std::string& guildName, std::function<void()> onAcceptClick) {
    engine::Write(guildText, guildName);
    // Listeners are added without clearing earlier ones, so a second Setup on the same row would
    // make one click accept twice.
    if (engine::Button* button = acceptButton.Get(); button && onAcceptClick)
        button->onClick.AddListener(std::move(onAcceptClick));
}

GuildInvitationView& GuildInvitationView::Build(engine::Object& root) {
    auto& row = root.AddComponent<GuildInvitationView>();
    row.guildText = &engine::MakeText(root, "GuildName", "");
    row.acceptButton = &engine::MakeButton(root, "AcceptButton", "Accept");
    return row;
}

} // namespace game
