// The sanctum of mysteries' half of the underworld screen: the shop, the highest level, the day's entries
// with their countdowns, the week's pass and the sanctum's start.
#include "world/UnderworldManager.h"

#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/GameManager.h"
#include "core/LoadingManager.h"
#include "core/Settings.h"
#include "core/SoundManager.h"
#include "engine/Clock.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/JsonHelper.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/UiBuild.h"
#include "heroes/PlayerInventory.h"
#include "missions/RewardController.h"
#include "missions/RewardUIEffectManager.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/backend/BackendClient.h"
#include "protocol/GameServerRecords.h"
#include "protocol/ResetTimes.h"
#include "shops/ShopRecords.h"
#include "world/BattlePassItemSOMView.h"
#include "world/SOMShopItemView.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace game {

namespace {

using engine::Log;
using std::chrono::duration_cast;

// Compared with an offer's catalog; a match puts the offer under the weapons parent and gives it a
// description preview.
constexpr const char* kWeaponsCatalog = "Weapons";
// Compared with an offer's currencyCode; a match sends the offer to the shared orb-trade view,
// whatever its catalog.
constexpr const char* kOrbCurrency = "Underworld Orb";

engine::UtcTime UtcNow() {
    return engine::Engine::Current().clock().system().UtcNow();
}

std::string RewardPicture(const std::string& itemId) {
    const std::string sprite = GameManager::GameSprite(itemId);
    return sprite.empty() ? GameManager::IconSprite(itemId) : sprite;
}

// A stored time, or the epoch for one that does not read (so it counts as passed).
engine::UtcTime TimeOf(const std::string& text) {
    return engine::FromInvariantText(text).value_or(engine::UtcTime{});
}

struct Parts {
    long long days, hours, minutes, seconds;
};

// Splits a time span for display. 90061 seconds become 1 day, 1 hour, 1 minute and 1 second.
// Fractions are cut off, so with 0.4 seconds left all the parts are already 0 although the time
// has not yet passed; the callers therefore test the full duration, not these parts.
Parts PartsOf(engine::SystemClock::duration remaining) {
    const auto total = duration_cast<std::chrono::seconds>(remaining).count();
    return {total / 86400, (total / 3600) % 24, (total / 60) % 60, total % 60};
}

} // namespace

void ShowOneReward(const std::string& itemId, const std::string& name, std::int32_t amount) {
    if (!itemId.empty())
        RewardController::Open(std::make_shared<RewardQueue>(
            RewardQueue{RewardModel{RewardPicture(itemId), name, amount, false}}));
}

// Turns the title data's offer list into shop views. Missing or empty data leaves the shop empty,
// and unreadable data is logged as well. It is meant to run once, from Awake: the views are added
// without removing earlier ones, so a second call would show the weapon and resource offers twice.
void UnderworldManager::BuildSanctumShop() {
    const auto& titleData = LoginManager::titleData();
    const auto found = titleData.find(kSOMShopKey);
    if (found == titleData.end() || found->second.empty())
        return;
    const auto items = engine::JsonHelper::FromJson<ShopItem>(found->second);
    if (!items) {
        Log::Error("The title data \"{}\" does not read: {}", kSOMShopKey, items.error());
        return;
    }
    const engine::Handle<UnderworldManager> self(this);
    for (const ShopItem& item : *items) {
        SOMShopItemView* view = nullptr;
        const bool weapon = item.catalog == kWeaponsCatalog;
        const bool orbTrade = item.currencyCode == kOrbCurrency;
        // The currency is tested before the catalog, so a weapon priced in orbs goes to the
        // orb-trade view but still gets its preview.
        if (orbTrade) {
            view = orbTradeItemView.Get();
        } else {
            engine::Object* parent = weapon ? weaponsShopParent.Get() : resourcesShopParent.Get();
            engine::Object* made =
                parent ? engine::Engine::Current().resources().Instantiate(sOMShopItemView, parent) : nullptr;
            view = made ? made->GetComponent<SOMShopItemView>() : nullptr;
        }
        // Without a view, because the parent, the template or the orb-trade view is missing, the
        // offer is left out and the loop goes on.
        if (!view)
            continue;
        // A copy for the buy callback, which runs long after the parsed list is gone.
        const BuyRequest request{item.itemId, item.catalog, item.amount};
        // Stays empty for anything but weapons, and is passed on empty.
        std::function<void()> preview;
        if (weapon)
            preview = [itemId = item.itemId] {
                if (RewardUIEffectManager* effects = RewardUIEffectManager::Instance())
                    effects->ShowItemDescription(PlayerInventory::GetItemDataBase(itemId));
            };
        // The one orb-trade view shows the last orb offer, and buys that one only.
        view->Setup(
            GameManager::IconOrGameSprite(item.itemId), item.amount, item.itemPrice,
            [self, request] {
                if (UnderworldManager* screen = self.Get())
                    screen->BuyItem(request);
            },
            std::move(preview), orbTrade);
    }
}

// Sends the purchase to the backend and shows what was granted. The callback needs nothing of the
// screen, so the reward still appears if the panel is closed while the request is running.
void UnderworldManager::BuyItem(const BuyRequest& buyRequest) {
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return;
    manager->ExecuteCloudFunction(
        kBuySOMShop, engine::WriteRecord(buyRequest), [](const engine::Json& value) {
            SoundManager::PlayEffect("Buy");
            // The refresh is requested before the reply is examined, so the inventory is fetched
            // again even when the purchase was refused.
            if (PlayfabManager* refresh = PlayfabManager::Instance())
                refresh->UpdatePlayerInventory({}, {}, true);
            const auto reply = PlayfabManager::ReadResponse(value);
            if (!reply)
                return; // the refusal is in the pop-up
            // The result is itself a shop item record, so the pop-up shows the item and amount the
            // backend reports, not those of the request.
            const auto granted = engine::ReadRecord<ShopItem>(reply->result);
            if (!granted) {
                Log::Error("{} answered what is not a shop item: {}", kBuySOMShop, granted.error());
                return;
            }
            ShowOneReward(granted->itemId, granted->itemId, granted->amount);
        });
}

void UnderworldManager::LoadSanctumStatistic() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    const engine::Handle<UnderworldManager> self(this);
    backend->GetPlayerStatistics(
        {kSanctumStatistic},
        [self](const std::vector<platform::backend::StatisticValue>& statistics) {
            UnderworldManager* screen = self.Get();
            if (!screen)
                return;
            // A player without this statistic gets 0, which is written like any other value.
            std::int32_t value = 0;
            for (const auto& statistic : statistics)
                if (statistic.StatisticName == kSanctumStatistic)
                    value = statistic.Value;
            engine::Write(screen->highestLevel, std::to_string(value));
        },
        [](const platform::backend::BackendError& error) { PlayfabManager::ShowPopup(error.message); });
}

// Fetches the stored entry record and hands it to ApplyEntry. If the request fails, ApplyEntry
// does not run, so the countdowns are not started and the pass is not built by this call.
void UnderworldManager::LoadSanctumEntry() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    const engine::Handle<UnderworldManager> self(this);
    backend->GetUserReadOnlyData(
        {PersonalSOMEntry::kKey},
        [self](const platform::backend::UserData& data) {
            // A player with no record yet is an ordinary case: ApplyEntry accepts a null pointer
            // and starts a new record.
            if (UnderworldManager* screen = self.Get())
                screen->ApplyEntry(platform::backend::FindValue(data, PersonalSOMEntry::kKey));
        },
        [](const platform::backend::BackendError& error) {
            Log::Warning("The sanctum record could not be read: {}", error.message);
        });
}

// Brings the stored record up to the present, keeps it in personalSOMEntry and draws the sanctum
// from it. The order matters: passed resets are applied first, then the record is stored, and only
// then do the ticks and BuildPass read it. The changes stay in memory; nothing here writes the
// record back.
void UnderworldManager::ApplyEntry(const std::string* stored) {
    const engine::UtcTime now = UtcNow();
    PersonalSOMEntry entry;
    bool fresh = true;
    if (stored) {
        if (auto read = engine::ReadRecord<PersonalSOMEntry>(*stored)) {
            entry = std::move(read).value();
            fresh = false;
        } else {
            Log::Error("The sanctum record does not read: {}", read.error());
        }
    }
    // A missing record and an unreadable one are treated alike: default values, with both resets
    // set to their next UTC time.
    if (fresh) {
        entry = PersonalSOMEntry{};
        entry.resetTime = engine::ToInvariantText(protocol::NextUtcMidnight(now));
        entry.weeklyResetTime = engine::ToInvariantText(protocol::NextUtcMonday(now));
    }
    // The day and the week are checked separately. A record last used on Tuesday and opened on
    // Wednesday gets its daily entries back but keeps its weekly count and claims. A reset time
    // that does not read also counts as passed and is replaced.
    if (TimeOf(entry.resetTime) <= now) {
        entry.resetTime = engine::ToInvariantText(protocol::NextUtcMidnight(now));
        entry.currentEntries = PersonalSOMEntry::kDailyEntries;
    }
    // A passed week counts from nothing, as the backend will count it at the next entry.
    if (TimeOf(entry.weeklyResetTime) <= now) {
        entry.weeklyResetTime = engine::ToInvariantText(protocol::NextUtcMonday(now));
        entry.amountOfEntries = 0;
        entry.claimedPoints.clear();
    }
    personalSOMEntry = std::move(entry);
    engine::Write(freeEntry, fmt::format("{0}/3", personalSOMEntry.currentEntries));
    // Both routines wait a second before their first tick, so the texts are filled here at once.
    TickDaily();
    TickWeekly();
    // The routines loop without end, so they are started once only; another call merely changes
    // the record they read.
    if (!countdownsRunning_) {
        countdownsRunning_ = true;
        StartRoutine(UpdateTime());
        StartRoutine(UpdateWeeklyTime());
    }
    BuildPass();
}

// Rebuilds the whole pass from the title data and personalSOMEntry. It runs after the record is
// applied and again at the weekly reset, so the old views are removed first.
void UnderworldManager::BuildPass() {
    for (const auto& view : tierViews_)
        if (BattlePassItemSOMView* old = view.Get())
            engine::Destroy(old->gameObject());
    // Cleared before the checks below, so an early return leaves an empty list and no handles to
    // destroyed views.
    tierViews_.clear();
    const auto& titleData = LoginManager::titleData();
    const auto found = titleData.find(BattlePassSOMItem::kTitleKey);
    if (found == titleData.end() || found->second.empty())
        return;
    const auto tiers = engine::JsonHelper::FromJson<BattlePassSOMItem>(found->second);
    if (!tiers) {
        Log::Error("The title data \"{}\" does not read: {}", BattlePassSOMItem::kTitleKey, tiers.error());
        return;
    }
    GameManager* manager = GameManager::Instance();
    engine::Object* parent = rewardParents.Get();
    if (!parent)
        return;
    const auto& claimed = personalSOMEntry.claimedPoints;
    const std::int32_t entries = personalSOMEntry.amountOfEntries;
    const engine::Handle<UnderworldManager> self(this);
    for (std::size_t i = 0; i < tiers->size(); ++i) {
        const BattlePassSOMItem& tier = (*tiers)[i];
        engine::Object* made =
            manager ? manager->CreateGO(battlePassItemSOMView, parent)
                    : engine::Engine::Current().resources().Instantiate(battlePassItemSOMView, parent);
        BattlePassItemSOMView* view = made ? made->GetComponent<BattlePassItemSOMView>() : nullptr;
        if (!view)
            continue;
        // A tier is current once the entries reach the level of the tier before it; the first
        // always is. With levels 2, 5 and 9 and 5 entries, all three are current, while with 4
        // entries the third is not.
        const bool current = i == 0 || entries >= (*tiers)[i - 1].level;
        // claimedPoints holds tier levels, not positions: claiming the tier of level 5 is recorded
        // as 5.
        const bool isClaimed = std::find(claimed.begin(), claimed.end(), tier.level) != claimed.end();
        // The last tier is recognised by its level. Reading back() is valid here because the loop
        // body runs only when the list has tiers.
        const bool endPoint = tier.level == tiers->back().level;
        const auto index = static_cast<std::int32_t>(i);
        // The reward's amount and item id are copied into the callback, since the tier list is
        // local to this method.
        view->Setup(static_cast<float>(tier.level), current, isClaimed, static_cast<float>(entries), endPoint,
                    tier, [self, index, amount = tier.amount, itemId = tier.itemId] {
                        if (UnderworldManager* screen = self.Get())
                            screen->OnClaimClicked(index, amount, itemId);
                    });
        tierViews_.emplace_back(view);
    }
}

// Claims a tier by its position in the pass. On success the pop-up shows the amount and item
// passed in from the title data; the reply only decides whether the claim was accepted.
void UnderworldManager::OnClaimClicked(std::int32_t index, std::int32_t amount, const std::string& itemName) {
    const engine::Handle<UnderworldManager> self(this);
    // A claim that is refused or fails gives the tier its claim button back.
    const auto restore = [self, index] {
        UnderworldManager* screen = self.Get();
        // The pass may have been rebuilt or emptied by a weekly reset while the request was
        // running, so the index is checked against the present list.
        if (!screen || index < 0 || static_cast<std::size_t>(index) >= screen->tierViews_.size())
            return;
        if (BattlePassItemSOMView* view = screen->tierViews_[static_cast<std::size_t>(index)].Get())
            view->RestoreClaim();
    };
    PlayfabManager* manager = PlayfabManager::Instance();
    // The button is restored even when no request could be sent; otherwise the tier would stay
    // without it.
    if (!manager)
        return restore();
    manager->ExecuteCloudFunction(
        kClaimSOMBattleItem, std::to_string(index),
        [restore, amount, itemName](const engine::Json& value) {
            if (!PlayfabManager::ReadResponse(value))
                return restore();
            ShowOneReward(itemName, itemName, amount);
            if (PlayfabManager* refresh = PlayfabManager::Instance())
                refresh->UpdatePlayerInventory({}, {}, true);
        },
        restore, true, restore);
}

// Writes the time left and then applies a passed reset. The tick that meets the deadline therefore
// still shows the old countdown, and the next one starts from the new midnight. Days are folded
// into hours, so 1 day and 2 hours would read as 26H.
void UnderworldManager::TickDaily() {
    const auto remaining = TimeOf(personalSOMEntry.resetTime) - UtcNow();
    const Parts parts = PartsOf(remaining);
    engine::Write(remainTime, fmt::format("{0}H: {1}M: {2}S", parts.days * 24 + parts.hours, parts.minutes,
                                          parts.seconds));
    if (remaining <= engine::SystemClock::duration::zero()) {
        personalSOMEntry.resetTime = engine::ToInvariantText(protocol::NextUtcMidnight(UtcNow()));
        personalSOMEntry.currentEntries = PersonalSOMEntry::kDailyEntries;
        engine::Write(freeEntry, fmt::format("{0}/3", PersonalSOMEntry::kDailyEntries));
    }
}

void UnderworldManager::TickWeekly() {
    const auto remaining = TimeOf(personalSOMEntry.weeklyResetTime) - UtcNow();
    const Parts parts = PartsOf(remaining);
    // Translated on every tick, so a change of language shows up within about a second.
    const std::string reset = engine::Engine::Current().localization().Translate("Reset");
    engine::Write(remainWeeklyTime, fmt::format("<color=yellow> {0}: </color>{1}D: {2}H: {3}M: {4}S", reset,
                                                parts.days, parts.hours, parts.minutes, parts.seconds));
    if (remaining <= engine::SystemClock::duration::zero()) {
        // The start of a UTC Monday is also a daily reset. The two countdowns run in separate
        // routines and this one may get there first, so the daily tick is run here before the pass
        // is rebuilt. If the day was already reset, it only rewrites the daily text.
        TickDaily();
        personalSOMEntry.weeklyResetTime = engine::ToInvariantText(protocol::NextUtcMonday(UtcNow()));
        personalSOMEntry.amountOfEntries = 0;
        personalSOMEntry.claimedPoints.clear();
        // The tier views were set up with the old entry count and claims, so they must be made
        // anew to show the cleared week.
        BuildPass();
    }
}

// The wait only sets the pace. Each tick works out the remaining time from the clock again, so a
// late wake-up does not make the countdown drift.
engine::Routine UnderworldManager::UpdateTime() {
    while (true) {
        co_await engine::WaitForSecondsRealtime{1};
        TickDaily();
    }
}

engine::Routine UnderworldManager::UpdateWeeklyTime() {
    while (true) {
        co_await engine::WaitForSecondsRealtime{1};
        TickWeekly();
    }
}

void UnderworldManager::LoadSanctumOfMysteries() {
    SoundManager::PlayEffect("Click");
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return;
    protocol::GameServerRequest request;
    // The sanctum is requested at level 1 whatever underworld level is chosen; lastClickedLevel is
    // not used here.
    request.level = 1;
    request.gameMode = protocol::GameMode::SanctumOfMysteries;
    manager->StartGame(request, [] {
        if (LoadingManager* loading = LoadingManager::Instance())
            loading->DisplayLoadingBar(true);
        // The event is sent from StartGame's callback, not on the click, and is skipped when no
        // analytics client exists. A missing player id is sent as empty text.
        if (auto* analytics = platform::analytics::CurrentAnalytics())
            analytics->TrackEvent(Settings::Current().sanctumEntryEventToken,
                                  {{"playerid", Profile::GetProfileData().playerId.value_or("")}});
    });
}

} // namespace game
