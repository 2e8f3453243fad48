/*
 * Shows the player's standing in the PvP and PvE event races and submits the held event items.
 * Start sends separate backend reads for the catalogue, scores, ranks and boards; each answer is
 * stored in the screen's fields and drawn when it arrives, in whatever order that is. ShowRace
 * redraws the chosen tab from those fields and the current inventory, without a request of its
 * own. currentTab links the two: 1 means PvE and 0 means PvP, and late answers check it before
 * writing the shared score and rank texts.
 */
#include "world/EventsManager.h"

#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "community/LeaderboardEntryHandler.h"
#include "core/SoundManager.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "heroes/PlayerInventory.h"
#include "platform/backend/BackendClient.h"

#include <array>

namespace game {

namespace {

using platform::backend::PlayerLeaderboardEntry;

// What differs between the races: the statistic to rank by, the suffix of the item ids and the two
// localization keys of the description.
struct Race {
    const char* statistic;
    const char* kind;
    const char* info1;
    const char* info2;
};
// The order matters, as RaceOf uses the tab number as the index: PvP first, PvE second.
constexpr std::array<Race, 2> kRaces{{{EventsManager::kPvpStatistic, "Dessert", "Pvp_event1", "Pvp_event2"},
                                      {EventsManager::kPveStatistic, "Dinner", "Pve_event1", "Pve_event2"}}};
constexpr std::array<const char*, 3> kSizes{"Small", "Medium", "Big"};

// A tab other than 1 falls back to the PvP race, so the index stays within the array.
const Race& RaceOf(std::int32_t tab) {
    return kRaces[tab == 1 ? 1 : 0];
}

// Adds up all entries with the id, so an item listed twice with counts 2 and 3 gives 5.
std::int64_t HeldCount(const std::vector<protocol::InventoryItem>& items, const std::string& itemId) {
    std::int64_t count = 0;
    for (const auto& item : items)
        if (item.itemId == itemId)
            count += item.count;
    return count;
}

} // namespace

// In field order: the button shows while the event is active, the information text is written, the
// countdown shows unless the event has ended, and the status line is on.
EventStatusRow EventsManager::StatusRow() const {
    return {kEventStatus, EventStatusRow::ShowButton::WhenActive, true,
            EventStatusRow::ShowCountdown::UnlessEnded, true};
}

// Ids are joined from size and kind, such as "SmallDessert". Two of those worth 5 and one
// "BigDessert" worth 20 give 2 x 5 + 1 x 20 = 30.
std::int64_t EventsManager::RacePoints(const std::vector<protocol::InventoryItem>& items,
                                       const std::map<std::string, EventReward>& worth,
                                       std::string_view kind) {
    std::int64_t total = 0;
    for (const char* size : kSizes) {
        const std::string id = std::string(size) + std::string(kind);
        const auto found = worth.find(id);
        if (found != worth.end())
            total += HeldCount(items, id) * found->second.points;
    }
    return total;
}

void EventsManager::Start() {
    ReadEventCatalogue();
    ReadScores();
    GetPlayerRank(kPvpStatistic);
    GetPlayerRank(kPveStatistic);
    // Each inventory change reads the catalogue again, and its answer redraws the race, so the
    // counts follow the inventory. The token is kept for OnDestroy to unsubscribe with.
    itemsToken_ = PlayerInventory::AddOnItemsUpdate(engine::Wire(this, &EventsManager::ReadEventCatalogue));
    listening_ = true;
    ApplyEventStatus();
    UpdateLeaderboard();
}

void EventsManager::OnDestroy() {
    // The flag guards against removing a token that was not handed out, as when the screen is
    // destroyed before Start ran.
    if (listening_)
        PlayerInventory::RemoveOnItemsUpdate(itemsToken_);
    listening_ = false;
}

void EventsManager::ReadEventCatalogue() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    // The answer can arrive after the screen is destroyed. The callbacks therefore hold a handle
    // and check it, not a bare this.
    const engine::Handle<EventsManager> self(this);
    backend->GetCatalogItems(
        kEventsCatalog,
        [self](const std::vector<platform::backend::CatalogItem>& items) {
            EventsManager* screen = self.Get();
            if (!screen)
                return;
            // The new worths are gathered apart and replace the old map in one step, so items gone
            // from the catalogue disappear. A failed request keeps the earlier map. An entry that
            // does not read is logged and left out without stopping the others.
            std::map<std::string, EventReward> worth;
            for (const auto& item : items) {
                if (item.CustomData.empty())
                    continue;
                if (auto reward = engine::ReadRecord<EventReward>(item.CustomData))
                    worth[item.ItemId] = std::move(reward).value();
                else
                    engine::Log::Error("The event data of {} does not read: {}", item.ItemId, reward.error());
            }
            screen->eventRewards = std::move(worth);
            screen->ShowCurrentRace();
        },
        [](const platform::backend::BackendError& error) {
            engine::Log::Error("The catalogue {} could not be read: {}", kEventsCatalog, error.message);
        });
}

void EventsManager::ReadScores() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    const engine::Handle<EventsManager> self(this);
    backend->GetPlayerStatistics(
        {kPveStatistic, kPvpStatistic},
        [self](const std::vector<platform::backend::StatisticValue>& statistics) {
            EventsManager* screen = self.Get();
            if (!screen)
                return;
            // A statistic missing from the answer leaves its stored score as it was, 0 at first.
            // Both scores are stored, but just the open tab's one is written.
            for (const auto& statistic : statistics) {
                if (statistic.StatisticName == kPvpStatistic)
                    screen->pvpScore = statistic.Value;
                else if (statistic.StatisticName == kPveStatistic)
                    screen->pveScore = statistic.Value;
            }
            engine::Write(screen->score,
                          std::to_string(screen->currentTab == 1 ? screen->pveScore : screen->pvpScore));
        },
        [](const platform::backend::BackendError& error) {
            engine::Log::Error("The event scores could not be read: {}", error.message);
        });
}

void EventsManager::GetPlayerRank(const char* statistic) {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    const engine::Handle<EventsManager> self(this);
    // The name is copied into a string that the callbacks own, as they run after this call has
    // returned.
    const std::string name = statistic;
    backend->GetLeaderboardAroundPlayer(
        name, kAroundPlayerRows,
        [self, name](const std::vector<PlayerLeaderboardEntry>& rows) {
            EventsManager* screen = self.Get();
            if (!screen)
                return;
            // The read returns neighbours too, so the player's row is found by the id stored in
            // the preferences. If no row matches, the stored rank and its text stay unchanged.
            const std::string own = engine::Engine::Current().prefs().GetString(LoginManager::kPlayerIdPref);
            for (const PlayerLeaderboardEntry& row : rows) {
                if (row.PlayFabId != own)
                    continue;
                // The board's own place, not the row's index in this short read around the player.
                (name == kPveStatistic ? screen->pveRank : screen->pvpRank) = row.Position + 1;
                // True when the answer's race and the open tab agree: both PvE or both PvP. A PvP
                // answer arriving on the PvE tab is stored but not drawn. Position counts from 0,
                // so position 0 is shown as rank 1.
                if ((name == kPveStatistic) == (screen->currentTab == 1))
                    engine::Write(screen->rank, std::to_string(row.Position + 1));
                return;
            }
        },
        [name](const platform::backend::BackendError& error) {
            engine::Log::Error("The rank on {} could not be read: {}", name, error.message);
        });
}

// Requests both boards whichever tab is open, as each race has its own parent to fill.
void EventsManager::UpdateLeaderboard() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    const engine::Handle<EventsManager> self(this);
    for (const Race& race : kRaces) {
        const bool pve = std::string_view(race.statistic) == kPveStatistic;
        backend->GetLeaderboard(
            race.statistic, 0, kBoardRows,
            [self, pve](const std::vector<PlayerLeaderboardEntry>& rows) {
                EventsManager* screen = self.Get();
                if (!screen)
                    return;
                const engine::Handle<engine::Object>& parent =
                    pve ? screen->pveLeaderboardParent : screen->pvpLeaderboardParent;
                // The old entries go when the new rows arrive, not when they are requested, so a
                // failed request leaves the earlier board standing.
                engine::DestroyChildren(parent);
                engine::Object* under = parent.Get();
                if (!under)
                    return;
                for (const PlayerLeaderboardEntry& row : rows) {
                    engine::Object* made = engine::Engine::Current().resources().Instantiate(
                        screen->leaderboardEntryTemplate, under);
                    if (auto* entry = made ? made->GetComponent<LeaderboardEntryHandler>() : nullptr)
                        entry->Setup(row);
                }
            },
            [](const platform::backend::BackendError&) {});
    }
}

void EventsManager::OpenEventPanel() {
    SoundManager::PlayEffect("Popup");
    // The panel opens on the PvP race each time, and is filled before it is shown.
    currentTab = 0;
    ShowCurrentRace();
    engine::Show(eventPanel, true);
}

void EventsManager::OnTabClicked(std::int32_t tab) {
    SoundManager::PlayEffect("Click");
    currentTab = tab == 1 ? 1 : 0;
    ShowCurrentRace();
}

void EventsManager::UpdatePvP() {
    ShowRace(0);
}

void EventsManager::UpdatePvE() {
    ShowRace(1);
}

// Draws one race from stored data alone, so it can be called whenever a part of that data changes.
// It does not set currentTab; callers that switch tabs do that first.
void EventsManager::ShowRace(std::int32_t tab) {
    const Race& race = RaceOf(tab);
    for (const IconSet& set : iconSets)
        tab == 1 ? set.ApplyPvE() : set.ApplyPvP();
    const auto& localization = engine::Engine::Current().localization();
    engine::Write(eventInfoPart1, localization.Translate(race.info1));
    engine::Write(eventInfoPart2, localization.Translate(race.info2));
    // Cleared first so that the other race's rank does not remain when this one's is still
    // unknown.
    engine::Write(rank, "");
    const auto owned = PlayerInventory::GetOwnedItems();
    // Stands in when there is no item list. The counts and points then come out as 0, and items
    // can stay a reference in both cases.
    const std::vector<protocol::InventoryItem> none;
    const auto& items = owned ? *owned : none;
    engine::Write(points, std::to_string(RacePoints(items, eventRewards, race.kind)));
    // Both arrays follow the order of kSizes, so index 0 pairs "Small" with bronze, 1 "Medium"
    // with silver and 2 "Big" with gold.
    const std::array<engine::Handle<engine::Text>, 3> counts{bronzeCount, silverCount, goldCount};
    const std::array<engine::Handle<engine::Text>, 3> worths{bronzePoints, silverPoints, goldPoints};
    for (std::size_t i = 0; i < kSizes.size(); ++i) {
        const std::string id = std::string(kSizes[i]) + race.kind;
        engine::Write(counts[i], std::to_string(HeldCount(items, id)));
        if (const auto found = eventRewards.find(id); found != eventRewards.end())
            engine::Write(worths[i], " =" + std::to_string(found->second.points));
    }
    const bool pve = tab == 1;
    engine::Write(score, std::to_string(pve ? pveScore : pvpScore));
    const std::int32_t shownRank = pve ? pveRank : pvpRank;
    // Ranks start at 1, so 0 means that none has been read yet and the text stays blank.
    if (shownRank > 0)
        engine::Write(rank, std::to_string(shownRank));
}

void EventsManager::OnSubmitClicked() {
    SoundManager::PlayEffect("Click");
    SubmitPoints(RaceOf(currentTab).statistic);
}

// Sends just the statistic's name, not the points on display. After an accepted submission the
// inventory, scores, ranks and boards are all read again, since the shown values predate it.
void EventsManager::SubmitPoints(const char* statistic) {
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return;
    const engine::Handle<EventsManager> self(this);
    manager->ExecuteCloudFunction(
        kSubmitEventPoints, std::string(statistic),
        [self](const engine::Json& value) {
            if (!PlayfabManager::ReadResponse(value))
                return; // the refusal is in the pop-up
            EventsManager* screen = self.Get();
            if (!screen)
                return;
            // The counts are redrawn in the inventory's own callback, when the new list is in.
            // That runs later still, so the handle is checked once more.
            if (PlayfabManager* refresh = PlayfabManager::Instance())
                refresh->UpdatePlayerInventory([self](const platform::backend::GetUserInventoryResult&) {
                    if (EventsManager* again = self.Get())
                        again->ShowCurrentRace();
                });
            screen->ReadScores();
            screen->GetPlayerRank(kPvpStatistic);
            screen->GetPlayerRank(kPveStatistic);
            screen->UpdateLeaderboard();
        },
        {}, true);
}

void EventsManager::OnRewardsClicked() {
    SoundManager::PlayEffect("Click");
    const std::vector<std::string>& pictures = currentTab == 1 ? pveRewards : pvpRewards;
    // Stops at the shorter of the two lists, so a picture without a slot, or a slot without a
    // picture, is passed over.
    for (std::size_t i = 0; i < rewards.size() && i < pictures.size(); ++i)
        engine::Picture(rewards[i], pictures[i]);
    engine::Show(rewardsPanel, true);
}

} // namespace game
