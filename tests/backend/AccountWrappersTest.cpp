// The request layer's account wrappers against the sandbox's scripts: redeeming a code into the reward
// panel, spending a currency, creating the campaign, the default hero data and the mute's failure.
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/GameManager.h"
#include "core/PopupHandler.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "heroes/PlayerInventory.h"
#include "missions/MissionTracker.h"
#include "missions/MissionsUpdateHandler.h"
#include "missions/RewardController.h"
#include "protocol/CurrencyKeys.h"
#include "sandbox/backend/FunctionContext.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/RedeemFunctions.h"
#include "support/TestWorld.h"
#include "world/CampaignManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using game::GameManager;
using game::PlayfabManager;
using game::RewardController;
using sandbox::FunctionContext;
using sandbox::FunctionOutcome;
using testing_support::TestWorld;

struct AccountWrappersTest : ::testing::Test {
    // Stays ahead of engine, which is a reference taken from it: members are initialised in the
    // order they are declared.
    TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    PlayfabManager* playfab = nullptr;
    std::string playFabId;
    // Filled by the listener SetUp adds, one entry for each ended task; the tests use its size to
    // tell that a call ended no further task.
    std::vector<game::CampaignManager::TaskTable> tasks;
    std::vector<std::pair<std::string, std::string>>
        profileReports; // as the local mission listeners hear them

    // The request layer's reports with this name, as "name=value" texts.
    std::vector<std::string> ReportsNamed(const std::string& name) const {
        std::vector<std::string> found;
        for (const auto& [reported, value] : profileReports)
            if (reported == name)
                found.push_back(reported + "=" + value);
        return found;
    }

    // The listeners are added last, after the sign-in, so reports and tasks raised while signing
    // in are not in the lists the tests count.
    void SetUp() override {
        world.Open("Login");
        playfab = PlayfabManager::Instance();
        ASSERT_NE(playfab, nullptr);
        playFabId = world.SignInAsGuest();
        ASSERT_FALSE(playFabId.empty());
        auto& assets = GameManager::Instance()->assetsManager;
        // Gold has an icon and the sword has a sprite, while gems get neither; that gives the
        // redeem test its three picture cases.
        assets.icons = {"GD"};
        assets.gameSprites = {"SwordCommonArt"};
        game::ItemDB sword;
        sword.itemID = "Sword_Common";
        sword.itemSprite = "SwordCommonArt";
        sword.category = "Weapons";
        game::PlayerInventory::UpdateItemsDB({sword}, {}, {});
        game::CampaignManager::taskEndedEvent().Add(
            [this](const game::CampaignManager::TaskTable& table) { tasks.push_back(table); });
        game::MissionsUpdateHandler::missionsEvents(game::TaskType::Profile)
            .Add([this](const game::TriggerTable& table) {
                for (const auto& entry : table)
                    profileReports.push_back(entry);
            });
    }

    // Returns "" when no popup is up, so comparing with a message also checks that the popup is
    // showing.
    std::string PopupText() {
        auto* popup = game::PopupHandler::Instance();
        return popup->IsShowing() ? popup->view.errorMessage->text : std::string();
    }
    // Reads the sandbox's own store, not the client's copy in Profile, so a test can tell what was
    // really granted or spent from what the client shows.
    std::int32_t Balance(const char* code) {
        sandbox::PlayerInventoryStore inventory(world.sandbox().store(), world.sandbox().economy(), playFabId,
                                                sandbox::SandboxBackend::Now());
        return inventory.Balances().at(code);
    }
    // The scene and its root object share one name. Null means the panel's scene is not there,
    // which the tests use to wait for the panel to open and to go.
    engine::Object* Panel() {
        engine::Scene* scene = engine.scenes().GetSceneByName(RewardController::kPanelName);
        return scene ? scene->FindRoot(RewardController::kPanelName) : nullptr;
    }
    // Call it once Panel() is not null, with the name of a child that carries a Text.
    std::string PanelText(const char* child) {
        return Panel()->Find(child)->GetComponent<engine::Text>()->text;
    }
};

TEST_F(AccountWrappersTest, RedeemedCodeRefreshesReportsAndShowsItsRewardLine) {
    struct Case {
        const char* code;
        const char* picture; // the catalogue's picture, else the icon, else nothing
        const char* name;
        const char* amount;
    };
    const std::vector<Case> cases{
        {"FIRSTBLADE", "SwordCommonArt", "Common Sword", "x1"},
        {"WELCOME500", "GD", "Gold", "x500"},
        {"GEMSTART", "", "Gems", "x25"},
    };
    // All cases run in one world without a reset, so tasks and reports add up: after the case at
    // index i there must be i + 1 of each, which also catches a redeem reported twice.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.code);
        playfab->RedeemCode(c.code);
        ASSERT_TRUE(engine.RunUntil([&] { return RewardController::Instance() && Panel(); }, 2.0));
        engine.RunFor(0.5);
        EXPECT_EQ(Panel()->Find("Reward")->GetComponent<engine::Image>()->sprite, c.picture);
        EXPECT_EQ(PanelText("RewardName"), c.name);
        EXPECT_EQ(PanelText("RewardAmount"), c.amount);
        EXPECT_FALSE(playfab->IsLoading());
        EXPECT_EQ(tasks.size(), i + 1);
        EXPECT_EQ(tasks.back(), (game::CampaignManager::TaskTable{{"Profile", "RedeemCode"}}));
        EXPECT_EQ(ReportsNamed("Redeem").size(), i + 1);
        // One press dismisses the one line and the panel goes.
        Panel()->Find("NextButton")->GetComponent<engine::Button>()->Click();
        // The old panel must be gone before the next code is redeemed, or the wait at the top of
        // the loop would end at once on it and the checks would read the previous reward.
        ASSERT_TRUE(engine.RunUntil([&] { return !Panel(); }, 1.0));
    }
    // The refresh brought the granted sword and gold into the stores.
    ASSERT_TRUE(game::PlayerInventory::GetOwnedItems());
    EXPECT_EQ(game::PlayerInventory::GetOwnedItems()->size(), 1u);
    EXPECT_EQ(game::Profile::GetGold(), Balance("GD"));
    // The guest starts with 1000 gold and WELCOME500 adds 500.
    EXPECT_EQ(Balance("GD"), 1500);
}

TEST_F(AccountWrappersTest, RefusedRedeemsShowTheirMessageAndGrantNothing) {
    playfab->RedeemCode("WELCOME500");
    ASSERT_TRUE(engine.RunUntil([&] { return RewardController::Instance(); }, 2.0));
    // The first redeem succeeds and sets the baseline: the refusals below must leave this count,
    // and the single ended task, unchanged.
    const std::size_t reports = ReportsNamed("Redeem").size();
    struct Case {
        const char* what;
        const char* code;
        std::string popup;
        std::function<void()> arrange;
    };
    // The first two codes are refused with the sandbox's own messages; the last two reach the
    // client as an answer without a result and as a failed call, for which it has messages of its
    // own.
    const std::vector<Case> cases{
        {"used", "WELCOME500", std::string(sandbox::kCodeUsed), {}},
        {"unknown", "NOSUCHCODE", std::string(sandbox::kUnknownCode), {}},
        {"no result", "GEMSTART", PlayfabManager::kErrorHappened,
         [&] { world.backend().NoResultNext("RedeemCode"); }},
        {"no connection", "GEMSTART", PlayfabManager::kConnectionTimeOut,
         [&] { world.backend().FailNext("RedeemCode"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first two cases carry an empty function, and calling that would throw.
        if (c.arrange)
            c.arrange();
        playfab->RedeemCode(c.code);
        engine.RunFor(0.5);
        EXPECT_EQ(PopupText(), c.popup);
        EXPECT_FALSE(playfab->IsLoading());
        EXPECT_EQ(ReportsNamed("Redeem").size(), reports);
        EXPECT_EQ(tasks.size(), 1u);
    }
    EXPECT_EQ(Balance("GD"), 1500);
    // A GEMSTART redeem that went through would have added 25 and made this 75.
    EXPECT_EQ(Balance("GM"), 50); // the failed GEMSTART redeems granted nothing
}

TEST_F(AccountWrappersTest, SpendingReportsAndRefreshesOnlyWhenTheSandboxTookIt) {
    int succeeded = 0;
    playfab->SubstractCurrency(150, protocol::CurrencyKeys::GD, [&] { ++succeeded; });
    // Waits for the callback and for the refreshed balance, 1000 - 150 = 850, as the callback
    // alone does not show that the refresh has arrived.
    ASSERT_TRUE(engine.RunUntil([&] { return succeeded == 1 && game::Profile::GetGold() == 850; }, 2.0));
    EXPECT_EQ(ReportsNamed("SpendGD"), std::vector<std::string>{"SpendGD=150"});
    EXPECT_FALSE(playfab->IsLoading());

    int failed = 0;
    // Zero, a negative amount and more than the 850 left: each must run the failure callback once
    // and leave the success count at 1.
    for (std::int32_t amount : {0, -5, 5000}) {
        SCOPED_TRACE(amount);
        playfab->SubstractCurrency(
            amount, protocol::CurrencyKeys::GD, [&] { ++succeeded; }, [&] { ++failed; });
        engine.RunFor(0.5);
        EXPECT_EQ(PopupText(), "Something went wrong, try again in abit");
        EXPECT_FALSE(playfab->IsLoading());
    }
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(failed, 3);
    // A spend that goes on with the next one from its success keeps the overlay up for that one.
    int chained = 0;
    // The inner spend starts inside the outer one's success callback, so when chained reaches 1
    // the second call is still under way and the overlay must not have been taken down by the end
    // of the first.
    playfab->SubstractCurrency(50, protocol::CurrencyKeys::GD, [&] {
        ++chained;
        playfab->SubstractCurrency(50, protocol::CurrencyKeys::GD, [&] { ++chained; });
    });
    ASSERT_TRUE(engine.RunUntil([&] { return chained == 1; }, 2.0));
    EXPECT_TRUE(playfab->IsLoading());
    ASSERT_TRUE(engine.RunUntil([&] { return chained == 2; }, 2.0));
    EXPECT_FALSE(playfab->IsLoading());
    world.backend().FailNext("SubstractCurrency");
    playfab->SubstractCurrency(
        10, protocol::CurrencyKeys::GD, [&] { ++succeeded; }, [&] { ++failed; });
    engine.RunFor(0.5);
    EXPECT_EQ(failed, 4);
    EXPECT_FALSE(playfab->IsLoading());
    // The three spends that succeeded, 150, 50 and 50, are reported; the four that failed are not.
    EXPECT_EQ(ReportsNamed("SpendGD").size(), 3u);
    // 1000 - 150 - 50 - 50 = 750, so none of the failed amounts was taken, nor was the -5 paid in.
    EXPECT_EQ(Balance("GD"), 750);
}

TEST_F(AccountWrappersTest, CreatedCampaignIsStoredAndKeptOnASecondCreation) {
    playfab->CreateCampain();
    ASSERT_TRUE(engine.RunUntil([] { return !GameManager::Instance()->GetCampaignChapters().empty(); }, 2.0));
    // A copy, not a reference, so the comparison at the end is with the list as the first creation
    // left it.
    const auto chapters = GameManager::Instance()->GetCampaignChapters();
    ASSERT_EQ(chapters.size(), 3u);
    EXPECT_EQ(chapters[0].name, "Chapter1");
    EXPECT_FALSE(chapters[0].started);
    EXPECT_FALSE(chapters[0].completed);
    EXPECT_EQ(chapters[0].tasks.size(), 3u);
    EXPECT_EQ(chapters[2].name, "Chapter3");
    playfab->CreateCampain();
    engine.RunFor(0.5);
    EXPECT_EQ(GameManager::Instance()->GetCampaignChapters(), chapters);
}

TEST_F(AccountWrappersTest, DefaultHeroDataRunsItsActionWithOrWithoutAResult) {
    // The test registers its own script under this name, which simply answers true, so the first
    // pass has a result to receive.
    world.sandbox().RegisterCloudScript("SetDefaultHeroData",
                                        [](FunctionContext&) { return FunctionOutcome::Value(true); });
    for (bool withResult : {true, false}) {
        SCOPED_TRACE(withResult);
        if (!withResult)
            world.backend().NoResultNext("SetDefaultHeroData");
        // Counted afresh in each pass: the action must run exactly once, whether or not the answer
        // carries a result.
        int ran = 0;
        playfab->SetDefaultHeroData([&] { ++ran; });
        engine.RunFor(0.5);
        EXPECT_EQ(ran, 1);
    }
}

TEST_F(AccountWrappersTest, MuteThatCannotBeSentEndsTheAppOnOk) {
    world.backend().FailNext("MutePlayer");
    playfab->MutePlayer("someone", 2, "spam");
    engine.RunFor(0.5);
    // Searches within the text instead of comparing it whole, so the popup may say more than this
    // message.
    EXPECT_NE(PopupText().find(PlayfabManager::kCheckConnection), std::string::npos);
    // The failure alone must not end the app; the quit is requested by the press of the popup's
    // button, hence the check before and after it.
    EXPECT_FALSE(engine.application().quitRequested());
    game::PopupHandler::Instance()->view.button->Click();
    EXPECT_TRUE(engine.application().quitRequested());
}

} // namespace
