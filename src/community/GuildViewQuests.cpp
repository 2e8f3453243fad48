/*
 * Draws the guild's quests and its members' contributions as rows that persist between updates.
 * UpdateQuestsView keeps the latest input and then runs both drawing passes. They look rows up in
 * maps, quests by mission name and contributions by player id, so a repeated update refreshes a
 * row instead of adding a second one. A claim goes from a quest row's callback through ClaimQuest
 * to the backend, and nothing on that path changes the rows directly.
 */
#include "community/GuildContributionView.h"
#include "community/GuildQuestView.h"
#include "community/GuildView.h"
#include "community/GuildViewText.h"

#include "backend/PlayfabManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "missions/MissionRecords.h"

#include <algorithm>

namespace game {

namespace {

constexpr const char* kClaimFunction = "ClaimMissionRewardGuild";
constexpr const char* kSomethingWrong = "Something wrong!";

} // namespace

void GuildView::UpdateQuestsView(const MissionList& missions,
                                 const std::vector<protocol::ProfileData>& profiles,
                                 const std::vector<std::string>& contributions, bool isAdmin) {
    quests = {missions, profiles, contributions, isAdmin};
    ++questsRenders;
    DrawQuests(missions, isAdmin);
    DrawContributions(profiles, contributions);
}

void GuildView::DrawQuests(const MissionList& missions, bool isAdmin) {
    // The rows live under this panel: a row's removal finds the view standing.
    const GuildQuestView::RemoveAction onRemove = [this](const std::string& name) {
        questsViews.erase(name);
    };
    for (const auto& mission : missions) {
        if (!mission)
            continue;
        // Three conditions must hold together: an administrator is looking, the mission is not yet
        // marked completed, and its target is reached.
        const bool canClaim = isAdmin && !mission->completed && mission->TargetComplete();
        // The name is the row's identity, so two missions sharing a name in one list share one
        // row, and the later one's data is what it shows.
        if (auto known = questsViews.find(mission->name); known != questsViews.end()) {
            if (GuildQuestView* row = known->second.Get())
                row->UpdateView(*mission, canClaim, onRemove);
            continue;
        }
        auto* row = guildview::MakeRow<GuildQuestView>(questTemplate, questsParent);
        // A missing template or parent would fail the same way for the remaining missions, so the
        // loop stops here.
        if (!row)
            break;
        // The map entry exists before Setup hands over onRemove, so a removal has an entry to
        // erase. The claim callback copies the name because the loop's mission reference does not
        // outlive this pass.
        questsViews.emplace(mission->name, engine::Handle<GuildQuestView>(row));
        row->Setup(
            *mission, canClaim, [name = mission->name] { ClaimQuest(name); }, onRemove);
    }
}

void GuildView::DrawContributions(const std::vector<protocol::ProfileData>& profiles,
                                  const std::vector<std::string>& contributions) {
    const auto now = engine::Engine::Current().clock().system().UtcNow();
    for (const GuildContribution& entry : guildview::OrderContributions(contributions, now)) {
        const auto member =
            std::find_if(profiles.begin(), profiles.end(), [&](const protocol::ProfileData& p) {
                return p.playerId.value_or("") == entry.playerId;
            });
        // A contributor who has left the guild is not listed.
        if (member == profiles.end())
            continue;
        // New rows are made in the sorted order; a known player's row just gets its new points.
        if (auto known = guildContributionViews.find(entry.playerId); known != guildContributionViews.end()) {
            if (GuildContributionView* row = known->second.Get())
                row->UpdateView(entry.contributions);
            continue;
        }
        auto* row = guildview::MakeRow<GuildContributionView>(contributionTemplate, contributionParent);
        if (!row)
            break;
        row->Setup(*member, entry.contributions);
        guildContributionViews.emplace(entry.playerId, engine::Handle<GuildContributionView>(row));
    }
}

// Needs no view instance: the callbacks capture at most the quest's name, so a late answer does
// not depend on the panel still existing.
void GuildView::ClaimQuest(const std::string& name) {
    PlayfabManager* requests = PlayfabManager::Instance();
    if (!requests) {
        engine::Log::Error("No backend request layer to claim the guild quest {} with", name);
        return;
    }
    requests->ExecuteCloudFunction(
        kClaimFunction, engine::WriteRecord(RewardsRequestBody{name, 0, ""}),
        // A refusal shows its message; a success is seen in the guild's document, whose next snapshot
        // removes the quest's row.
        [](const engine::Json& result) { PlayfabManager::ReadResponse(result); },
        [] { PlayfabManager::ShowPopup(kSomethingWrong); }, true,
        [name] { engine::Log::Failure("{} answered without a result for {}", kClaimFunction, name); });
}

} // namespace game
