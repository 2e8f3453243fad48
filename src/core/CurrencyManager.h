#pragma once

#include "engine/Behaviour.h"
#include "engine/Clock.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Object;
class Text;
} // namespace engine

namespace game {

// The currency bar of a screen: every balance written into its text widgets, the food and pick-axe
// regeneration countdowns, and the minutes left of an unlimited-food or unlimited-mines package in
// place of that balance. It follows the player-data store's currency event, so every currency or
// inventory read redraws it. Main thread only; the countdowns are routines of the bar's object.
class CurrencyManager : public engine::Behaviour {
public:
    using Texts = std::vector<engine::Handle<engine::Text>>;
    using TimeSpan = engine::SystemClock::duration;

    static constexpr double kCountdownStep = 1.0; // real seconds between two countdown texts
    static constexpr double kPackageStep = 2.0;   // real seconds between two package checks
    // Real seconds to wait after a recharge read that did not bring a later recharge time, before asking
    // again: one read at a time, never one per countdown tick.
    static constexpr double kReadPause = 2.0;
    // Real seconds after which a read that never answered no longer holds the countdown.
    static constexpr double kReadGiveUp = 30.0;

    Texts goldTexts, runeTexts, foodTexts, gemTexts, axeTexts, keysTexts, tokensTexts;
    engine::Handle<engine::Text> foodTimerText;
    engine::Handle<engine::Text> axeTimerText;
    std::int32_t extendLimit = 0;

    void Start() override;
    void OnDestroy() override;

    void UpdateCurrencyUI();
    static void UpdateField(const Texts& texts, const std::string& text);
    // The count of the first owned "Boss Token" item; 0 without one.
    static std::int32_t GetTokens();

    // The last package checks' answers; they outlive the bar.
    static bool FoodPackageActive();
    static bool MinePackageActive();
    // Whether the item hub's package is running, with its time left (zero when not running). A package
    // without an expiration time counts as not running.
    static std::pair<bool, TimeSpan> CheckFoodPackage();
    static std::pair<bool, TimeSpan> CheckMinePackage();

    // "Next: 4M:7S"; with an hour or more left "Next: 1H:4M:7S", as the pick-axe countdown.
    static std::string FoodCountdownText(TimeSpan left);
    // "Next: 1H:4M:7S"; the hours component, days not shown.
    static std::string AxeCountdownText(TimeSpan left);
    // "Rem. 43M": the whole minutes left, rounded up.
    static std::string PackageText(TimeSpan left);

    std::int32_t FoodMax() const { return food.max; }
    std::int32_t AxeMax() const { return axe.max; }
    // Whether a recharge read of the countdowns is on its way.
    bool FoodReadPending() const { return foodReadPending; }
    bool AxeReadPending() const { return axeReadPending; }

    // The bar under parent: one text per balance, the two countdown texts, and the bar behaviour.
    static CurrencyManager& Build(engine::Object& parent);

private:
    // Shared by the food and pick-axe countdowns.
    struct Regeneration {
        engine::UtcTime nextCharge{};
        std::int32_t max = 0;
        TimeSpan rechargeTime{};
    };

    void UpdateCurrencyPackages();
    engine::Routine FoodPackageCountdown();
    engine::Routine MinePackageCountdown();
    engine::Routine FoodCountdown();
    engine::Routine AxeCountdown();
    // Asks for one currency read; pending stays true until it answers either way.
    void RequestRecharge(bool food);

    static engine::UtcTime ServerNow();
    static double RealNow();

    engine::EventToken currencyToken{};
    std::vector<std::pair<const Texts*, std::function<std::int32_t()>>> currencyUpdate;
    engine::RoutineHandle foodPackageTimer;
    engine::RoutineHandle minePackageTimer;
    Regeneration food;
    Regeneration axe;
    bool foodReadPending = false;
    bool axeReadPending = false;
    bool subscribed = false;
};

} // namespace game
