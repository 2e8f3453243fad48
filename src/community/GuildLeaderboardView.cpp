/*
 * Shows one guild on the general board as a row that can be refreshed in place. Build sets the
 * handles that UpdateView writes through, so it comes first.
 */
#include "community/GuildLeaderboardView.h"

#include "community/GuildViewText.h"
#include "engine/Button.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

namespace game {

void GuildLeaderboardView::UpdateView(const GuildProperties& guild, int rank, GuildAction onClick) {
    // The copy lets the row outlast the caller's guild, and it has to be current before the row is
    // handed to BindGuildButton below.
    guildProperties = guild;
    guildview::WriteBoardRow(guild, rank, guildName, guildLevel, leaderBoardRank);
    engine::Write(memebers, std::to_string(guild.currentNumber) + "/" + std::to_string(guild.maxNumber));
    guildview::BindGuildButton(onClickButton, *this, std::move(onClick));
}

GuildLeaderboardView& GuildLeaderboardView::Build(engine::Object& root) {
    auto& row = root.AddComponent<GuildLeaderboardView>();
    row.leaderBoardRank = &engine::MakeText(root, "Rank", "");
    row.guildName = &engine::MakeText(root, "GuildName", "");
    row.guildLevel = &engine::MakeText(root, "GuildLevel", "");
    row.memebers = &engine::MakeText(root, "Members", "");
    row.onClickButton = &engine::MakeButton(root, "ViewButton", "View");
    return row;
}

} // namespace game
