/*
 * Fills one row with an applicant's name, level and picture and hooks the two callbacks to its
 * accept and reject buttons. Build creates the widgets and stores their handles; Setup then writes
 * through them, so it comes second.
 */
#include "community/GuildApplicationView.h"

#include "community/GuildViewText.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

namespace game {

void GuildApplicationView::Setup(const std::string& name, const std::string& level, const std::string& image,
                                 std::function<void()> onAcceptClick, std::function<void()> onRejectClick) {
    engine::Write(playerName, name);
    engine::Write(playerLevel, "[Lvl " + level + "]");
    guildview::ShowPicture(playerImage, image);
    // The callback is added without clearing earlier ones, so a row is set up once; a second Setup
    // would leave both on the button. An empty callback adds nothing.
    if (engine::Button* button = acceptButton.Get(); button && onAcceptClick)
        button->onClick.AddListener(std::move(onAcceptClick));
    if (engine::Button* button = rejectButton.Get(); button && onRejectClick)
        button->onClick.AddListener(std::move(onRejectClick));
}

GuildApplicationView& GuildApplicationView::Build(engine::Object& root) {
    auto& row = root.AddComponent<GuildApplicationView>();
    row.playerImage = &engine::MakeImage(root, "PlayerImage", "DefaultAvatar");
    row.playerName = &engine::MakeText(root, "PlayerName", "");
    row.playerLevel = &engine::MakeText(root, "PlayerLevel", "");
    row.acceptButton = &engine::MakeButton(root, "AcceptButton", "Accept");
    row.rejectButton = &engine::MakeButton(root, "RejectButton", "Reject");
    return row;
}

} // namespace game
