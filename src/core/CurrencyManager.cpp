/*
 * Redraws the balance labels on each currency event and runs routines that count down recharges
 * and timed packages. Start fills a table pairing label lists with balance getters, subscribes to
 * the event and starts the countdowns. When a recharge falls due, a countdown requests one read;
 * its answer stores the new recharge time and redraws the bar. Package checks store their result
 * in static flags, which decide whether a package routine takes over the food or axe labels. Times
 * left follow the server clock, while waits and timeouts follow real time.
 */
#include "core/CurrencyManager.h"

#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Statics.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "heroes/InventoryHUB.h"
#include "heroes/PlayerInventory.h"

#include <chrono>
#include <cmath>

namespace game {

namespace {

using std::chrono::duration_cast;

// Written by CheckFoodPackage and CheckMinePackage, then read by UpdateCurrencyPackages, so a
// check has to come before that read.
engine::Static<bool> foodPackageActive{false};
engine::Static<bool> minePackageActive{false};

// The components of a span as its parts, with the sign of the span on each (a passed time gives zero
// or negative parts).
long long Hours(CurrencyManager::TimeSpan span) {
    return duration_cast<std::chrono::hours>(span).count() % 24;
}
// The cast truncates toward zero and % keeps the sign: a span of -90 seconds gives -1 minute here
// and -30 from Seconds.
long long Minutes(CurrencyManager::TimeSpan span) {
    return duration_cast<std::chrono::minutes>(span).count() % 60;
}
long long Seconds(CurrencyManager::TimeSpan span) {
    return duration_cast<std::chrono::seconds>(span).count() % 60;
}

// No item or no expiration leaves the span at zero, which fails the strict comparison. An expired
// item also gives false, with a negative span, so use the span as time left only when the flag is
// true.
std::pair<bool, CurrencyManager::TimeSpan>
CheckPackage(const std::optional<platform::backend::ItemInstance>& item, engine::UtcTime now) {
    CurrencyManager::TimeSpan remaining{};
    if (item && item->Expiration)
        remaining = *item->Expiration - now;
    return {remaining > CurrencyManager::TimeSpan::zero(), remaining};
}

} // namespace

// Prefers the time held by the game manager and falls back to the engine's own UTC clock when
// there is no manager.
engine::UtcTime CurrencyManager::ServerNow() {
    if (const GameManager* manager = GameManager::Instance())
        return manager->serverTime;
    return engine::Engine::Current().clock().system().UtcNow();
}

double CurrencyManager::RealNow() {
    return engine::Engine::Current().clock().realtimeSinceStartup();
}

bool CurrencyManager::FoodPackageActive() {
    return *foodPackageActive;
}
bool CurrencyManager::MinePackageActive() {
    return *minePackageActive;
}

std::pair<bool, CurrencyManager::TimeSpan> CurrencyManager::CheckFoodPackage() {
    const InventoryHUB* hub = InventoryHUB::Instance();
    // Without a hub this counts as no package, and the shared flag is cleared as well.
    const auto answer = CheckPackage(hub ? hub->foodPackage : std::nullopt, ServerNow());
    foodPackageActive = answer.first;
    return answer;
}

std::pair<bool, CurrencyManager::TimeSpan> CurrencyManager::CheckMinePackage() {
    const InventoryHUB* hub = InventoryHUB::Instance();
    const auto answer = CheckPackage(hub ? hub->minePackage : std::nullopt, ServerNow());
    minePackageActive = answer.first;
    return answer;
}

std::string CurrencyManager::FoodCountdownText(TimeSpan left) {
    // The form changes at exactly one hour: 3600 seconds gives "Next: 1H:0M:0S", 3599 gives "Next:
    // 59M:59S".
    if (left >= std::chrono::hours(1))
        return AxeCountdownText(left);
    return "Next: " + std::to_string(Minutes(left)) + "M:" + std::to_string(Seconds(left)) + "S";
}

std::string CurrencyManager::AxeCountdownText(TimeSpan left) {
    return "Next: " + std::to_string(Hours(left)) + "H:" + std::to_string(Minutes(left)) +
           "M:" + std::to_string(Seconds(left)) + "S";
}

std::string CurrencyManager::PackageText(TimeSpan left) {
    // Minutes are taken as a fraction so that ceil has something to round: 90 seconds is 1.5 and
    // shows "Rem. 2M", where whole minutes would already have dropped to 1.
    const double minutes = std::chrono::duration<double, std::ratio<60>>(left).count();
    return "Rem. " + std::to_string(static_cast<long long>(std::ceil(minutes))) + "M";
}

std::int32_t CurrencyManager::GetTokens() {
    const auto owned = PlayerInventory::GetOwnedItems();
    if (!owned)
        return 0;
    for (const auto& item : *owned)
        if (item.itemId == "Boss Token")
            return item.count;
    return 0;
}

void CurrencyManager::UpdateField(const Texts& texts, const std::string& text) {
    for (const auto& label : texts)
        engine::Write(label, text);
}

void CurrencyManager::Start() {
    if (foodPackageTimer)
        StopRoutine(foodPackageTimer);
    if (minePackageTimer)
        StopRoutine(minePackageTimer);
    // The table points at this component's own label lists, so labels added to them later are
    // picked up at the next redraw.
    currencyUpdate = {{&goldTexts, Profile::GetGold},
                      {&runeTexts, Profile::GetMagicRune},
                      {&foodTexts, Profile::GetFood},
                      {&gemTexts, Profile::GetGem},
                      {&axeTexts, Profile::GetMineAxe},
                      {&keysTexts, Profile::GetBossKey},
                      {&tokensTexts, &CurrencyManager::GetTokens}};
    currencyToken = Profile::SubscribeToCurrenyUpdate(engine::Wire(this, &CurrencyManager::UpdateCurrencyUI));
    // Lets OnDestroy skip the unsubscribe when Start never ran and currencyToken is still its
    // default.
    subscribed = true;
    // The recharge times and maxima are taken before the countdowns start and before the first
    // redraw, as both read them.
    if (const auto recharge = Profile::GetFoodRechargeTime()) {
        food.nextCharge = recharge->RechargeTime;
        food.max = recharge->RechargeMax;
    }
    if (const auto recharge = Profile::GetMineRechargeTime()) {
        axe.nextCharge = recharge->RechargeTime;
        axe.max = recharge->RechargeMax;
    }
    if (foodTimerText)
        StartRoutine(FoodCountdown());
    if (axeTimerText)
        StartRoutine(AxeCountdown());
    UpdateCurrencyUI();
}

void CurrencyManager::OnDestroy() {
    if (subscribed)
        Profile::UnsubscribeFromCurrenyUpdate(currencyToken);
    subscribed = false;
}

// Order matters here. The plain balances are written first, which replaces the old text, so the
// "/max" suffix never piles up over repeated redraws: food 7 with max 10 and extendLimit 5 gives
// "7/15". The two package checks then refresh the flags that UpdateCurrencyPackages reads last.
// While a package runs, its labels get no suffix, because the package routine overwrites them.
void CurrencyManager::UpdateCurrencyUI() {
    for (const auto& [texts, balance] : currencyUpdate)
        UpdateField(*texts, std::to_string(balance()));
    if (!CheckFoodPackage().first)
        for (const auto& label : foodTexts)
            if (engine::Text* text = label.Get())
                text->text += "/" + std::to_string(food.max + extendLimit);
    if (!CheckMinePackage().first)
        for (const auto& label : axeTexts)
            if (engine::Text* text = label.Get())
                text->text += "/" + std::to_string(axe.max);
    UpdateCurrencyPackages();
}

void CurrencyManager::UpdateCurrencyPackages() {
    if (!gameObject().activeInHierarchy())
        return;
    if (*foodPackageActive) {
        // Each redraw restarts the routine, so the old one is stopped first; otherwise every
        // currency event would add another writer to the same labels.
        if (foodPackageTimer)
            StopRoutine(foodPackageTimer);
        foodPackageTimer = StartRoutine(FoodPackageCountdown());
    }
    if (*minePackageActive) {
        if (minePackageTimer)
            StopRoutine(minePackageTimer);
        minePackageTimer = StartRoutine(MinePackageCountdown());
    }
}

// Checks the package again before each text, so a changed or removed hub item is noticed within
// one kPackageStep. On leaving the loop the flag is false, so the redraw puts the balance and
// maximum back without starting this routine again.
engine::Routine CurrencyManager::FoodPackageCountdown() {
    for (auto check = CheckFoodPackage(); check.first; check = CheckFoodPackage()) {
        UpdateField(foodTexts, PackageText(check.second));
        co_await engine::WaitForSecondsRealtime{kPackageStep};
    }
    UpdateCurrencyUI();
}

engine::Routine CurrencyManager::MinePackageCountdown() {
    for (auto check = CheckMinePackage(); check.first; check = CheckMinePackage()) {
        UpdateField(axeTexts, PackageText(check.second));
        co_await engine::WaitForSecondsRealtime{kPackageStep};
    }
    UpdateCurrencyUI();
}

void CurrencyManager::RequestRecharge(bool forFood) {
    PlayfabManager* manager = PlayfabManager::Instance();
    // The pending flag stays false here, so the countdown's wait ends at once and it tries again
    // after kReadPause.
    if (!manager)
        return;
    (forFood ? foodReadPending : axeReadPending) = true;
    // The answer may come after the bar is destroyed, so the callbacks hold a handle and check it
    // before touching any member.
    const engine::Handle<CurrencyManager> self(this);
    manager->UpdatePlayerCurrency(
        [self, forFood](const platform::backend::GetUserInventoryResult&) {
            CurrencyManager* bar = self.Get();
            if (!bar)
                return;
            (forFood ? bar->foodReadPending : bar->axeReadPending) = false;
            const auto recharge = forFood ? Profile::GetFoodRechargeTime() : Profile::GetMineRechargeTime();
            Regeneration& regeneration = forFood ? bar->food : bar->axe;
            // Without recharge data the earlier time and maximum stay in force.
            if (recharge) {
                regeneration.nextCharge = recharge->RechargeTime;
                regeneration.max = recharge->RechargeMax;
            }
            // The read's own currency event redrew the bar before the new maximum was taken.
            bar->UpdateCurrencyUI();
            // Brings back a timer that the countdown hid at a full balance. If the balance is
            // still full, the countdown's next pass hides it again.
            engine::Show(engine::Handle<engine::Object>(
                             forFood ? (bar->foodTimerText ? &bar->foodTimerText->gameObject() : nullptr)
                                     : (bar->axeTimerText ? &bar->axeTimerText->gameObject() : nullptr)),
                         true);
        },
        [self, forFood] {
            // A failed read only clears the flag; the recharge time stays in the past, so the
            // countdown asks again after its pause.
            if (CurrencyManager* bar = self.Get())
                (forFood ? bar->foodReadPending : bar->axeReadPending) = false;
        });
}

// Counts down to the next recharge and, once it has passed while the balance is below the maximum,
// asks for the new balance and recharge time: one read at a time, and a pause after each answer, so a
// backend that has not moved the recharge time yet is not asked every tick. A read that failed or whose
// access check did not pass ends the wait at once; one that never answers is given up after kReadGiveUp.
engine::Routine CurrencyManager::FoodCountdown() {
    while (true) {
        food.rechargeTime = food.nextCharge - ServerNow();
        // Worked out anew on each pass, so a change to extendLimit takes effect at the next tick.
        const std::int32_t limit = food.max + extendLimit;
        if (food.rechargeTime <= TimeSpan::zero() && Profile::GetFood() < limit) {
            RequestRecharge(true);
            // The deadline is computed once, when the wait begins: a read sent at real time 100 is
            // given up at 130.
            co_await engine::WaitUntil{
                [this, giveUp = RealNow() + kReadGiveUp] { return !foodReadPending || RealNow() >= giveUp; }};
            // Needed after a timeout, when no answer has cleared the flag. A late answer is still
            // applied by its callback.
            foodReadPending = false;
            co_await engine::WaitForSecondsRealtime{kReadPause};
            // Goes back to recompute the time left from the nextCharge the answer may have moved,
            // before any text is written.
            continue;
        }
        // A full balance hides the timer but does not end the loop, so spending food later can
        // still lead to a request.
        if (Profile::GetFood() >= limit)
            engine::Show(
                engine::Handle<engine::Object>(foodTimerText ? &foodTimerText->gameObject() : nullptr),
                false);
        engine::Write(foodTimerText, FoodCountdownText(food.rechargeTime));
        co_await engine::WaitForSecondsRealtime{kCountdownStep};
    }
}

// Works as FoodCountdown does, but the limit is the plain maximum, without extendLimit, and the
// text always includes hours.
engine::Routine CurrencyManager::AxeCountdown() {
    while (true) {
        axe.rechargeTime = axe.nextCharge - ServerNow();
        if (axe.rechargeTime <= TimeSpan::zero() && Profile::GetMineAxe() < axe.max) {
            RequestRecharge(false);
            co_await engine::WaitUntil{
                [this, giveUp = RealNow() + kReadGiveUp] { return !axeReadPending || RealNow() >= giveUp; }};
            axeReadPending = false;
            co_await engine::WaitForSecondsRealtime{kReadPause};
            continue;
        }
        if (Profile::GetMineAxe() >= axe.max)
            engine::Show(engine::Handle<engine::Object>(axeTimerText ? &axeTimerText->gameObject() : nullptr),
                         false);
        engine::Write(axeTimerText, AxeCountdownText(axe.rechargeTime));
        co_await engine::WaitForSecondsRealtime{kCountdownStep};
    }
}

CurrencyManager& CurrencyManager::Build(engine::Object& parent) {
    engine::Object& bar = parent.AddChild("CurrencyBar");
    auto& manager = bar.AddComponent<CurrencyManager>();
    // Pairs each label's name with the list it belongs to, so one loop can create a label and file
    // it through the member pointer.
    const std::pair<const char*, Texts CurrencyManager::*> balances[] = {
        {"Gold", &CurrencyManager::goldTexts},    {"Runes", &CurrencyManager::runeTexts},
        {"Food", &CurrencyManager::foodTexts},    {"Gems", &CurrencyManager::gemTexts},
        {"Axes", &CurrencyManager::axeTexts},     {"Keys", &CurrencyManager::keysTexts},
        {"Tokens", &CurrencyManager::tokensTexts}};
    for (const auto& [name, texts] : balances)
        (manager.*texts).push_back(&engine::MakeText(bar, name, "0"));
    // Start runs a countdown only for a timer text that is set, so both must be in place before it
    // runs.
    manager.foodTimerText = &engine::MakeText(bar, "FoodTimer", "");
    manager.axeTimerText = &engine::MakeText(bar, "AxeTimer", "");
    return manager;
}

} // namespace game
