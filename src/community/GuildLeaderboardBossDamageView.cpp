/*
 * Shows one guild's standing by boss damage as a board row. Build creates the widgets once, and
 * UpdateView can then be called again whenever the guild or its rank changes.
 */
#include "community/GuildLeaderboardBossDamageView.h"

#include "community/GuildViewText.h"
#include "engine/Button.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

namespace game {

void GuildLeaderboardBossDamageView::UpdateView(const GuildProperties& guild, int rank, GuildAction onClick) {
    // Stored before the button is bound, so the row passed to BindGuildButton already holds the
    // new guild and not the one shown before.
    guildProperties = guild;
    guildview::WriteBoardRow(guild, rank, guildName, guildLevel, leaderBoardRank);
    engine::Write(damageDone, guildview::DamageText(guild.bossDamage));
    guildview::BindGuildButton(onClickButton, *this, std::move(onClick));
}

GuildLeaderboardBossDamageView& GuildLeaderboardBossDamageView::Build(engine::Object& root) {
    auto& row = root.AddComponent<GuildLeaderboardBossDamageView>();
    row.leaderBoardRank = &engine::MakeText(root, "Rank", "");
    row.guildName = &engine::MakeText(root, "GuildName", "");
    row.guildLevel = &engine::MakeText(root, "GuildLevel", "");
    row.damageDone = &engine::MakeText(root, "Damage", "");
    row.onClickButton = &engine::MakeButton(root, "ViewButton", "View");
    return row;
}

} // namespace game
