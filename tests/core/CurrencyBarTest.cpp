// The currency bar: balances with their maxima, the regeneration countdown texts, the unlimited packages'
// minutes, and the recharge read that goes out one at a time with a pause after each answer.
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/CurrencyManager.h"
#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "heroes/InventoryHUB.h"
#include "sandbox/backend/LocalBackend.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using game::CurrencyManager;
using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;
using testing_support::TestWorld;

struct CountdownCase {
    CurrencyManager::TimeSpan left;
    const char* food;
    const char* axe;
};

TEST(CurrencyBarTexts, CountdownsShowTheirComponents) {
    const CountdownCase cases[] = {
        {minutes(4) + seconds(7), "Next: 4M:7S", "Next: 0H:4M:7S"},
        {seconds(59), "Next: 0M:59S", "Next: 0H:0M:59S"},
        {minutes(59) + seconds(59) + milliseconds(900), "Next: 59M:59S", "Next: 0H:59M:59S"},
        // An hour or more: the food countdown shows its hours, as the pick-axe one does.
        {hours(1), "Next: 1H:0M:0S", "Next: 1H:0M:0S"},
        {hours(2) + minutes(5) + seconds(3), "Next: 2H:5M:3S", "Next: 2H:5M:3S"},
        // Days are not shown.
        {hours(25) + minutes(1), "Next: 1H:1M:0S", "Next: 1H:1M:0S"},
        {CurrencyManager::TimeSpan::zero(), "Next: 0M:0S", "Next: 0H:0M:0S"},
        // A passed time gives negative components.
        {-(minutes(1) + seconds(2)), "Next: -1M:-2S", "Next: 0H:-1M:-2S"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(CurrencyManager::FoodCountdownText(entry.left), entry.food);
        EXPECT_EQ(CurrencyManager::AxeCountdownText(entry.left), entry.axe);
    }
}

TEST(CurrencyBarTexts, PackageMinutesRoundUp) {
    const std::pair<CurrencyManager::TimeSpan, const char*> cases[] = {
        {minutes(42) + seconds(10), "Rem. 43M"},
        {minutes(42), "Rem. 42M"},
        {milliseconds(1), "Rem. 1M"},
        {hours(2), "Rem. 120M"},
        {minutes(59) + seconds(1), "Rem. 60M"},
    };
    for (const auto& [left, text] : cases)
        EXPECT_EQ(CurrencyManager::PackageText(left), text);
}

struct CurrencyBarTest : ::testing::Test {
    TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    std::vector<engine::Json> journal;

    void SetUp() override {
        world.Open("Login");
        ASSERT_FALSE(world.SignInAsGuest().empty());
        engine.journal().SetSink(
            [this](const std::string& line) { journal.push_back(engine::Json::parse(line)); });
    }
    void TearDown() override { engine.journal().SetSink({}); }

    engine::UtcTime Now() { return game::GameManager::Instance()->serverTime; }

    // The store's balances and recharge records as an inventory read would leave them.
    void SetCurrencies(std::int32_t foodBalance, std::int32_t foodMax, CurrencyManager::TimeSpan foodLeft,
                       std::int32_t axes = 2, std::int32_t axeMax = 5) {
        platform::backend::GetUserInventoryResult inventory;
        inventory.VirtualCurrency = {{"GD", 120}, {"GM", 7}, {"RN", 3}, {"FD", foodBalance}, {"MN", axes}};
        inventory.VirtualCurrencyRechargeTimes["FD"] = {0, Now() + foodLeft, foodMax};
        inventory.VirtualCurrencyRechargeTimes["MN"] = {0, Now() + hours(1) + minutes(2), axeMax};
        game::Profile::UpdateProfileCurreny(inventory);
    }

    CurrencyManager& Bar(std::int32_t extendLimit = 0) {
        auto& parent = engine.scenes().activeScene().CreateObject("Screen");
        CurrencyManager& bar = CurrencyManager::Build(parent);
        bar.extendLimit = extendLimit;
        engine.RunFrames(1);
        return bar;
    }
    static std::string Shown(const CurrencyManager::Texts& texts) { return texts.front()->text; }

    int InventoryReads() const {
        int reads = 0;
        for (const auto& line : journal)
            if (line.value("kind", "") == "backend.call" && line.value("name", "") == "GetUserInventory")
                ++reads;
        return reads;
    }
};

TEST_F(CurrencyBarTest, BalancesWithMaximaAndCountdowns) {
    SetCurrencies(35, 50, minutes(4) + seconds(7));
    CurrencyManager& bar = Bar(10);
    EXPECT_EQ(Shown(bar.goldTexts), "120");
    EXPECT_EQ(Shown(bar.gemTexts), "7");
    EXPECT_EQ(Shown(bar.runeTexts), "3");
    // extendLimit raises the food maximum, not the pick-axe one.
    EXPECT_EQ(Shown(bar.foodTexts), "35/60");
    EXPECT_EQ(Shown(bar.axeTexts), "2/5");
    EXPECT_EQ(Shown(bar.tokensTexts), "0");
    EXPECT_EQ(bar.foodTimerText->text, "Next: 4M:7S");
    EXPECT_EQ(bar.axeTimerText->text, "Next: 1H:2M:0S");
    engine.RunFor(3.0);
    EXPECT_EQ(bar.foodTimerText->text, "Next: 4M:4S");
    // A currency read redraws the bar.
    SetCurrencies(12, 50, minutes(3));
    EXPECT_EQ(Shown(bar.foodTexts), "12/60");
}

TEST_F(CurrencyBarTest, FullFoodHidesItsCountdown) {
    SetCurrencies(60, 50, minutes(2));
    CurrencyManager& bar = Bar(10);
    engine.RunFor(1.5);
    EXPECT_FALSE(bar.foodTimerText->gameObject().activeSelf());
    EXPECT_TRUE(bar.axeTimerText->gameObject().activeSelf());
}

TEST_F(CurrencyBarTest, PackageShowsMinutesUntilItExpires) {
    // Full food, so no recharge read replaces the balances meanwhile.
    SetCurrencies(60, 60, minutes(4));
    platform::backend::ItemInstance package;
    package.ItemId = "UnlimitedFood_1D";
    package.Expiration = Now() + minutes(42) + seconds(10);
    game::InventoryHUB::Instance()->foodPackage = package;
    CurrencyManager& bar = Bar();
    EXPECT_TRUE(CurrencyManager::FoodPackageActive());
    EXPECT_FALSE(CurrencyManager::MinePackageActive());
    EXPECT_EQ(Shown(bar.foodTexts), "Rem. 43M");
    EXPECT_EQ(Shown(bar.axeTexts), "2/5");
    engine.RunFor(60.0 * 42 + 15);
    EXPECT_FALSE(CurrencyManager::FoodPackageActive());
    EXPECT_EQ(Shown(bar.foodTexts), "60/60");
}

TEST_F(CurrencyBarTest, PackageWithoutExpirationIsNotRunning) {
    SetCurrencies(35, 60, minutes(4));
    platform::backend::ItemInstance package;
    package.ItemId = "UnlimitedMines_1D";
    game::InventoryHUB::Instance()->minePackage = package;
    CurrencyManager& bar = Bar();
    EXPECT_FALSE(CurrencyManager::MinePackageActive());
    EXPECT_EQ(Shown(bar.axeTexts), "2/5");
}

// A passed recharge time with food below the maximum asks for one read and waits for its answer; a slow
// backend is not asked again while the read is on its way, and the next read waits the pause.
TEST_F(CurrencyBarTest, PassedRechargeAsksOneReadAtATime) {
    SetCurrencies(10, 60, -seconds(1));
    world.backend().DelayNext("GetUserInventory", 6.0);
    const int before = InventoryReads();
    CurrencyManager& bar = Bar();
    engine.RunFor(5.5);
    EXPECT_EQ(InventoryReads() - before, 1);
    EXPECT_TRUE(bar.FoodReadPending());
    engine.RunFor(1.0);
    EXPECT_FALSE(bar.FoodReadPending());
}

TEST_F(CurrencyBarTest, FailedReadsArePacedByThePause) {
    SetCurrencies(10, 60, -seconds(1), 5, 5);
    world.backend().FailNext("GetUserInventory", 100);
    world.backend().SetLatency(1.0);
    const int before = InventoryReads();
    Bar();
    // Each read takes the access check's second and its own before it fails; the next one waits the pause
    // after that: reads near 0, 4 and 8 s, where a countdown that does not wait would ask every 2 s.
    engine.RunFor(10.0);
    EXPECT_EQ(InventoryReads() - before, 3);
    // The bar keeps its values.
    EXPECT_EQ(game::Profile::GetFood(), 10);
}

// The read's currency event redraws the bar before the new maximum is taken; the bar then shows the new
// one, not the maximum it had before the read.
TEST_F(CurrencyBarTest, SuccessfulReadShowsTheNewMaximum) {
    SetCurrencies(10, 60, -seconds(1), 5, 5);
    CurrencyManager& bar = Bar();
    engine.RunFor(3.0);
    EXPECT_FALSE(bar.FoodReadPending());
    // The sandbox's guest has full food: 30 of 30, so its countdown is hidden.
    EXPECT_EQ(bar.FoodMax(), 30);
    EXPECT_EQ(Shown(bar.foodTexts), "30/30");
    EXPECT_FALSE(bar.foodTimerText->gameObject().activeSelf());
}

} // namespace
