/*
 * Draws the three guild boards from one snapshot and the preview of a tapped guild.
 * UpdateLeaderboardView orders the guilds by level for the first two boards and by boss damage for
 * the third, drops the rows of guilds that no longer belong, and then makes or refreshes the
 * others by guild name. A tap on a row of the level or damage board leads to PreviwGuild, whose
 * members button lists the members from its own copy of the guild, so a later snapshot does not
 * change what that click shows.
 */
#include "community/GuildLeaderboardApplyView.h"
#include "community/GuildLeaderboardBossDamageView.h"
#include "community/GuildLeaderboardView.h"
#include "community/GuildMemberView.h"
#include "community/GuildView.h"
#include "community/GuildViewText.h"

#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/UiBuild.h"

#include <set>

namespace game {

namespace {

constexpr const char* kPreviewRole = "member";

// The row of a guild in a board's map, made from the template under parent when there is none.
template <class Row>
Row* RowOf(std::map<std::string, engine::Handle<Row>>& rows, const std::string& name, const std::string& path,
           const engine::Handle<engine::Object>& parent) {
    if (auto known = rows.find(name); known != rows.end()) {
        // A row marked for destruction may still be reachable through its handle, so that is
        // tested as well. The stale entry has to be erased, because emplace below does not
        // overwrite an existing key.
        if (Row* row = known->second.Get(); row && !row->gameObject().IsDestroying())
            return row;
        rows.erase(known);
    }
    // A row that cannot be made is not stored, so the next update tries again.
    Row* row = guildview::MakeRow<Row>(path, parent);
    if (row)
        rows.emplace(name, engine::Handle<Row>(row));
    return row;
}

// Guilds no longer in the snapshot (or no longer on the board) lose their rows.
template <class Row>
void DropOthers(std::map<std::string, engine::Handle<Row>>& rows, const std::set<std::string>& shown) {
    // The iterator advances by hand: erase returns the next entry, and a step in the loop header
    // would then skip one.
    for (auto it = rows.begin(); it != rows.end();) {
        if (shown.count(it->first)) {
            ++it;
            continue;
        }
        if (Row* row = it->second.Get())
            engine::Destroy(row->gameObject());
        it = rows.erase(it);
    }
}

} // namespace

void GuildView::UpdateLeaderboardView(const std::vector<GuildProperties>& guilds, NameAction apply) {
    boards = {guilds, std::move(apply)};
    ++boardViews;
    // Read once, so that both orderings judge the guilds at the same moment.
    const auto now = engine::Engine::Current().clock().system().UtcNow();
    // The rows live under this panel, so a row's tap finds the view standing.
    const auto preview = [this](const GuildProperties& guild) { PreviwGuild(guild); };

    const std::vector<GuildProperties> byLevel = guildview::OrderByLevel(guilds, now);
    std::set<std::string> names;
    for (const GuildProperties& guild : byLevel)
        names.insert(guild.guildName);
    DropOthers(leaderboardViews, names);
    DropOthers(leaderboardApplyViews, names);
    for (std::size_t p = 0; p < byLevel.size(); ++p) {
        const GuildProperties& guild = byLevel[p];
        // Ranks count from 1 and sibling indices from 0: the first guild has rank 1 and index 0.
        const int rank = static_cast<int>(p) + 1;
        if (auto* row = RowOf(leaderboardViews, guild.guildName, guildBarView, leaderBoardParent)) {
            row->UpdateView(guild, rank, preview);
            row->gameObject().SetSiblingIndex(p);
        }
        if (auto* row =
                RowOf(leaderboardApplyViews, guild.guildName, guildApplyBarView, leaderBoardApplyParent)) {
            // The row is placed before UpdateView, which receives a callback that erases the row's
            // map entry, and it is not touched after that call. Erasing during the loop is
            // possible because the loop walks byLevel and not the map.
            row->gameObject().SetSiblingIndex(p);
            row->UpdateView(guild, rank, boards.apply,
                            [this](const std::string& name) { leaderboardApplyViews.erase(name); });
        }
    }

    const std::vector<GuildProperties> byDamage = guildview::OrderByBossDamage(guilds, now);
    std::set<std::string> damaging;
    for (const GuildProperties& guild : byDamage)
        if (guild.bossDamage > 0)
            damaging.insert(guild.guildName);
    DropOthers(leaderboardBossDamageViews, damaging);
    for (std::size_t p = 0; p < byDamage.size(); ++p) {
        const GuildProperties& guild = byDamage[p];
        // The rank is the place in the whole order: damages arriving as 90, 40 and 0 give ranks 1
        // and 2 and no third row.
        if (guild.bossDamage <= 0)
            continue;
        auto* row = RowOf(leaderboardBossDamageViews, guild.guildName, guildBossDamageBarView,
                          leaderBoardBossDamageParent);
        if (!row)
            continue;
        row->UpdateView(guild, static_cast<int>(p) + 1, preview);
        row->gameObject().SetSiblingIndex(p);
    }
}

void GuildView::PreviwGuild(const GuildProperties& guild) {
    engine::Show(previewPanel, true);
    leaderboardGuildViewModel.Show(guild);
    leaderboardGuildViewModel.perksView.Show(guild.guildPerks);
    if (engine::Button* button = previewGuildMembers.Get()) {
        // The same button serves each previewed guild. Without this, previewing "A" and then "B"
        // would make one click list the members of "A" first and then those of "B".
        button->onClick.RemoveAllListeners();
        // The button lives under this panel, so its click finds the view standing.
        button->onClick.AddListener([this, guild] { DisplayLeaderboardMembers(guild); });
    }
}

void GuildView::DisplayLeaderboardMembers(const GuildProperties& guild) {
    engine::DestroyChildren(leaderboardContentMembersParent);
    for (const std::string& text : guild.members) {
        // Each member is stored as text and read only when the list is opened. One that does not
        // read is logged and passed over, and the rest are still listed.
        auto profile = engine::ReadRecord<protocol::ProfileData>(text);
        if (!profile) {
            engine::Log::Error("A member of the guild {} does not read ({}); not listed", guild.guildName,
                               profile.error());
            continue;
        }
        auto* row = guildview::MakeRow<GuildMemberView>(memberTemplate, leaderboardContentMembersParent);
        if (!row)
            break;
        // The empty kick and promote actions and the two false flags, for admin and for the
        // player's own row, make these rows for viewing only.
        row->Setup(
            profile.value(), kPreviewRole, onAdminPanelOpen, [this] { OpenAdminPanel(); }, {}, {}, false,
            false, rankViews);
    }
}

} // namespace game
