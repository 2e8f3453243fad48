/*
 * Shows a member's profile beside a points total. Setup writes the whole row and passes the points
 * to UpdateView, which can later change that number alone. Build has to create the widgets first,
 * with placeholder pictures and a total of 0.
 */
#include "community/GuildContributionView.h"

#include "community/GuildViewText.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

#include <string>

namespace game {

void GuildContributionView::Setup(const protocol::ProfileData& profile, std::int32_t contribution) {
    // Name, picture and frame are optional in the profile; a missing one is passed on as empty
    // text.
    engine::Write(playerName, profile.playerName.value_or(""));
    engine::Write(playerLevel, guildview::LevelText(profile.level));
    UpdateView(contribution);
    guildview::ShowPicture(playerImage, profile.image.value_or(""));
    guildview::ShowFrame(playerFrame, profile.frame.value_or(""));
}

void GuildContributionView::UpdateView(std::int32_t contribution) {
    engine::Write(contributionLevel, std::to_string(contribution));
}

GuildContributionView& GuildContributionView::Build(engine::Object& root) {
    auto& row = root.AddComponent<GuildContributionView>();
    row.playerImage = &engine::MakeImage(root, "PlayerImage", "DefaultAvatar");
    row.playerFrame = &engine::MakeImage(root, "PlayerFrame", "DefaultFrame");
    row.playerName = &engine::MakeText(root, "PlayerName", "");
    row.playerLevel = &engine::MakeText(root, "PlayerLevel", "");
    row.contributionLevel = &engine::MakeText(root, "Contribution", "0");
    return row;
}

} // namespace game
