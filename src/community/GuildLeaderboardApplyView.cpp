/*
 * Keeps one row of the open-guild board in step with its guild, and takes the row away once the
 * guild has no free place. Build must run first, since UpdateView writes through the handles it
 * sets.
 */
#include "community/GuildLeaderboardApplyView.h"

#include "community/GuildViewText.h"
#include "engine/Button.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

namespace game {

void GuildLeaderboardApplyView::UpdateView(const GuildProperties& guild, int rank, NameAction onClick,
                                           const NameAction& removeOnDestroy) {
    guildProperties = guild;
    guildview::WriteBoardRow(guild, rank, guildName, guildLevel, leaderBoardRank);
    engine::Write(memebers, std::to_string(guild.currentNumber) + "/" + std::to_string(guild.maxNumber));
    if (engine::Button* button = onApplyButton.Get()) {
        button->onClick.RemoveAllListeners();
        // The name is captured by value, so a click doesn't depend on the caller's guild still
        // existing. An empty onClick leaves a button that does nothing.
        button->onClick.AddListener([name = guild.guildName, onClick] {
            if (onClick)
                onClick(name);
        });
    }
    // At 29/30 the row stays; at 30/30 or above it goes. The callback runs before Destroy, while
    // the row still exists.
    if (guild.currentNumber >= guild.maxNumber) {
        if (removeOnDestroy)
            removeOnDestroy(guild.guildName);
        engine::Destroy(gameObject());
    }
}

GuildLeaderboardApplyView& GuildLeaderboardApplyView::Build(engine::Object& root) {
    auto& row = root.AddComponent<GuildLeaderboardApplyView>();
    row.leaderBoardRank = &engine::MakeText(root, "Rank", "");
    row.guildName = &engine::MakeText(root, "GuildName", "");
    row.guildLevel = &engine::MakeText(root, "GuildLevel", "");
    row.memebers = &engine::MakeText(root, "Members", "");
    row.onApplyButton = &engine::MakeButton(root, "ApplyButton", "Apply");
    return row;
}

} // namespace game
