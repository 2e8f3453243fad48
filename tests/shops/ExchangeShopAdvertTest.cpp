// The exchange shop's advert offers: the tiles by the day's flags, the food advert with daily mission 4,
// the pick-axe advert, a grant the backend refuses and an advert that fails to show.
#include "ExchangeShopWorld.h"

#include "core/RewardedAdsHandler.h"
#include "missions/DailyMissionMaster.h"
#include "sandbox/ads/RecordingAdverts.h"
#include "sandbox/backend/AdvertFunctions.h"
#include "world/CampaignManager.h"

namespace shops_test {
namespace {

using game::DailyMissionMaster;
using game::ExchangeManager;

struct ExchangeShopAdvertTest : ExchangeShopWorld {
    DailyMissionMaster& Daily() {
        DailyMissionMaster* daily = DailyMissionMaster::Instance();
        EXPECT_NE(daily, nullptr);
        return *daily;
    }
    // Called before the shop opens. Availability arrives only while the engine runs, hence the
    // wait of up to five seconds.
    void AdvertsReady() {
        game::RewardedAdsHandler::InitServices();
        ASSERT_TRUE(engine.RunUntil([&] { return world.adverts().IsRewardedVideoAvailable(); }, 5.0));
    }
    // Takes the shop's method as a pointer so that the food and pick-axe adverts share the same
    // steps. It waits for an available advert again, because a test may call it twice, then runs
    // one second past the advert's length so that the grant and its answers have arrived before
    // the checks.
    void Watch(ExchangeManager& shop, void (ExchangeManager::*watch)()) {
        ASSERT_TRUE(engine.RunUntil([&] { return world.adverts().IsRewardedVideoAvailable(); }, 5.0));
        (shop.*watch)();
        engine.RunFor(sandbox::RecordingAdverts::kWatchSeconds + 1.0);
    }
};

TEST_F(ExchangeShopAdvertTest, EachTileShowsWhileItsOfferIsUnusedToday) {
    // The four rows cover each combination of the two flags, to show that neither tile depends on
    // the other's. The food flag is a bool, while the mine flag is a string in which only the
    // completed value hides the tile here.
    const std::tuple<bool, const char*, bool, bool> cases[] = {
        {false, "", true, true},
        {true, "", false, true},
        {false, DailyMissionMaster::kCompleted, true, false},
        {true, DailyMissionMaster::kCompleted, false, false},
    };
    for (const auto& [food, mine, foodShown, mineShown] : cases) {
        // The flags are set before the shop opens, and each row opens a new shop so that its tiles
        // start from that row's flags.
        Daily().AdWatchedAlready = food;
        Daily().mineAdAvailability = mine;
        ExchangeManager& shop = OpenShop();
        EXPECT_EQ(shop.adToFoodItem->activeSelf(), foodShown);
        EXPECT_EQ(shop.adToMineTicketItem->activeSelf(), mineShown);
        shop.ClosePanel();
        engine.RunFor(0.2);
    }
}

TEST_F(ExchangeShopAdvertTest, TheFoodAdvertGrantsFoodAndMarksTheFoodMissionReady) {
    AdvertsReady();
    Daily().AdWatchedAlready = false;
    // The mission has to be in progress first, so that the later ready state can only come from
    // this advert.
    Daily().dailyMissions[4] = DailyMissionMaster::kInProgress;
    ExchangeManager& shop = OpenShop();
    const std::int32_t food = Balance("FD");
    std::vector<game::CampaignManager::TaskTable> raised;
    // Subscribed after the shop has opened, so the task raised by opening is not in the list. The
    // handler writes to a local vector, so it is removed before the test ends.
    const auto token = game::CampaignManager::taskEndedEvent().Add(
        [&](const game::CampaignManager::TaskTable& task) { raised.push_back(task); });
    Watch(shop, &ExchangeManager::WatchAdForFood);
    game::CampaignManager::taskEndedEvent().Remove(token);

    EXPECT_EQ(raised, (std::vector<game::CampaignManager::TaskTable>{{{"Exchange", "UseDragon"}}}));
    EXPECT_EQ(CallsNamed(ExchangeManager::kFoodScript).size(), 1u);
    EXPECT_TRUE(world.log().Contains("Getting Food for Ad Reward..."));
    EXPECT_TRUE(world.log().Contains("Food gained, ad complete."));
    EXPECT_EQ(Balance("FD"), food + 10);
    EXPECT_TRUE(Daily().AdWatchedAlready);
    EXPECT_EQ(Daily().Slot(4), DailyMissionMaster::kReadyToClaim);
    // The slot number is sent as a JSON string, so the quotes are part of the expected argument.
    EXPECT_EQ(CallsNamed("MarkMissionAsReady"), std::vector<std::string>{R"("4")"});
    EXPECT_TRUE(world.log().Contains("Mission UI Activated"));
    EXPECT_EQ(RewardLine(), (std::pair<std::string, std::string>{"Food", "x10"}));
    EXPECT_FALSE(shop.adToFoodItem->activeSelf());
    EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());
    // The flag must also reach the player's stored data in the backend, not just the object in
    // memory.
    const auto watched =
        world.sandbox().store().GetValue(playFabId, sandbox::DataKind::User, "FoodADWatched");
    ASSERT_TRUE(watched);
    EXPECT_EQ(watched->Value, "true");
}

TEST_F(ExchangeShopAdvertTest, ASecondFoodAdvertOnOneDayIsRefusedAndChangesNothing) {
    AdvertsReady();
    ExchangeManager& shop = OpenShop();
    // The first advert uses up the day's grant. Its reward panel is then closed, or the empty
    // reward line expected at the end would still show the first grant.
    Watch(shop, &ExchangeManager::WatchAdForFood);
    game::RewardController::Instance()->ClosePanel();
    engine.RunFor(0.2);
    // The tile shows again, as after a restart on a day the flag was lost: the backend still refuses.
    Daily().AdWatchedAlready = false;
    Daily().dailyMissions[4] = DailyMissionMaster::kInProgress;
    engine::Show(shop.adToFoodItem, true);
    const std::int32_t food = Balance("FD");
    // Drops the first advert's calls, which may include its mission call, so that the check below
    // sees only the second attempt.
    calls.clear();
    Watch(shop, &ExchangeManager::WatchAdForFood);
    // A refusal shows the backend's message and leaves the balance, flag and mission as they were
    // just set. Local state therefore follows the backend's answer and not the end of the advert.
    EXPECT_EQ(PopupText(), sandbox::kAdvertUsedToday);
    EXPECT_EQ(Balance("FD"), food);
    EXPECT_FALSE(Daily().AdWatchedAlready);
    EXPECT_EQ(Daily().Slot(4), DailyMissionMaster::kInProgress);
    EXPECT_TRUE(CallsNamed("MarkMissionAsReady").empty());
    EXPECT_TRUE(shop.adToFoodItem->activeSelf());
    EXPECT_EQ(RewardLine().first, "");
    EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());
}

TEST_F(ExchangeShopAdvertTest, ThePickAxeAdvertGrantsOnceAndIsRecordedForTheDay) {
    AdvertsReady();
    // An empty string means the offer is unused today.
    Daily().mineAdAvailability = "";
    ExchangeManager& shop = OpenShop();
    const std::int32_t axes = Balance("MN");
    Watch(shop, &ExchangeManager::WatchAdForMine);
    EXPECT_EQ(CallsNamed(ExchangeManager::kMineScript).size(), 1u);
    EXPECT_EQ(Balance("MN"), axes + 1);
    EXPECT_EQ(Daily().mineAdAvailability, DailyMissionMaster::kCompleted);
    // One write of the player's data goes with the grant, alongside the change of the flag in
    // memory.
    EXPECT_EQ(CallsNamed("UpdateUserData").size(), 1u);
    EXPECT_EQ(RewardLine(), (std::pair<std::string, std::string>{"PickAxe", "x1"}));
    EXPECT_FALSE(shop.adToMineTicketItem->activeSelf());

    // Refused the same day: the message, no line, the tile stays hidden, nothing granted.
    game::RewardController::Instance()->ClosePanel();
    engine.RunFor(0.2);
    // Only the flag in memory and the tile are reset. The backend keeps its own record of the day,
    // which is what refuses the second grant.
    Daily().mineAdAvailability = "";
    engine::Show(shop.adToMineTicketItem, true);
    Watch(shop, &ExchangeManager::WatchAdForMine);
    EXPECT_EQ(PopupText(), sandbox::kAdvertUsedToday);
    // Still measured from the balance before the first advert, so both attempts together add one.
    EXPECT_EQ(Balance("MN"), axes + 1);
    EXPECT_EQ(Daily().mineAdAvailability, "");
    // Unlike the food tile, which stays visible after a refusal, this one is hidden again.
    EXPECT_FALSE(shop.adToMineTicketItem->activeSelf());
    EXPECT_EQ(RewardLine().first, "");
    EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());
}

TEST_F(ExchangeShopAdvertTest, AnAdvertWatchedToItsEndIsGrantedAfterTheShopClosed) {
    AdvertsReady();
    Daily().AdWatchedAlready = false;
    ExchangeManager& shop = OpenShop();
    const std::int32_t food = Balance("FD");
    // Started directly and not through Watch, because the shop has to close one second in, while
    // the advert is still running.
    shop.WatchAdForFood();
    engine.RunFor(1.0);
    shop.ClosePanel();
    engine.RunFor(sandbox::RecordingAdverts::kWatchSeconds + 1.0);
    // The shop is gone by now, so its reference must not be used from here on. The grant, the flag
    // and the reward line have to work without it.
    EXPECT_EQ(ExchangeManager::Instance(), nullptr);
    EXPECT_EQ(Balance("FD"), food + 10);
    EXPECT_TRUE(Daily().AdWatchedAlready);
    EXPECT_EQ(RewardLine(), (std::pair<std::string, std::string>{"Food", "x10"}));
}

TEST_F(ExchangeShopAdvertTest, AGrantWithoutAResultTakesTheOverlayDown) {
    AdvertsReady();
    ExchangeManager& shop = OpenShop();
    // The script call completes without a result, as opposed to a refusal with a message. The
    // loading overlay must still come down, the tile stays for another try, and the error is
    // logged under the script's name.
    world.backend().NoResultNext(ExchangeManager::kFoodScript);
    Watch(shop, &ExchangeManager::WatchAdForFood);
    EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());
    EXPECT_TRUE(shop.adToFoodItem->activeSelf());
    EXPECT_FALSE(world.log().Of(engine::LogType::Error, ExchangeManager::kFoodScript).empty());
}

TEST_F(ExchangeShopAdvertTest, AnAdvertThatFailsToShowSaysSo) {
    AdvertsReady();
    ExchangeManager& shop = OpenShop();
    // The failure comes before a reward is earned, so the grant script must not be called at all.
    // The player sees one text and the log gets another.
    world.adverts().FailNextShow();
    Watch(shop, &ExchangeManager::WatchAdForMine);
    EXPECT_EQ(PopupText(), ExchangeManager::kAdFailed);
    EXPECT_FALSE(world.log().Of(engine::LogType::Error, ExchangeManager::kAdFailedLog).empty());
    EXPECT_TRUE(CallsNamed(ExchangeManager::kMineScript).empty());
}

} // namespace
} // namespace shops_test
