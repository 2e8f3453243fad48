// The town's panels that come with their own content: the events, the profile with its wallet, the
// news, the exchange shop, the boss and the mine, the king chest and the wallet panel, each opened over
// empty, full and broken data without a failure of our own.
#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "community/NewsManager.h"
#include "community/PlayerProfileUI.h"
#include "community/StatusItemHandler.h"
#include "engine/Button.h"
#include "engine/Object.h"
#include "engine/PointerTrigger.h"
#include "engine/Scene.h"
#include "engine/Toggle.h"
#include "heroes/HeroTestWorld.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxContent.h"
#include "shops/ChestManager.h"
#include "shops/ExchangeManager.h"
#include "support/LocalHttpServer.h"
#include "support/TestWorld.h"
#include "world/Buff_Shop_EventsManager.h"
#include "world/EventsManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testing_support::TestWorld;

// The town and the map under an active, an ended and an unreadable event (and a sale likewise), signed
// in as the guest: each event screen shows what its status allows, every event panel opens, and no
// failure of our own is logged.
TEST(ScreensOpenTest, TheTownAndTheMapOpenUnderAnActiveAnEndedAndAnUnreadableEvent) {
    const char* statuses[] = {
        R"({"isActive":true,"date":"31/12/2099 18:00:00.000000","status":"Open","message":"Event/Eclipse/Info","isInfoPanel":true})",
        R"({"isActive":false,"date":"01/01/2020 00:00:00.000000","status":"Ended","message":"","isInfoPanel":false})",
        "{not a status"};
    for (const char* status : statuses) {
        for (const char* scene : {"Town", "Map"}) {
            SCOPED_TRACE(std::string(scene) + " under " + status);
            TestWorld world{{.gameScreens = true}};
            ASSERT_TRUE(world.screens().Open("Login"));
            world.engine().RunFrames(1);
            ASSERT_FALSE(world.SignInAsGuest().empty());
            auto& titleData = game::LoginManager::titleData();
            titleData["EventStatus"] = status;
            titleData["DiscountStatus"] = status;
            titleData["EventBuffs"] =
                R"([{"name":"Lunar","type":2,"value":20,"start":"22:00:00","end":"02:00:00"}])";
            ASSERT_TRUE(world.screens().Open(scene));
            world.engine().RunFor(0.5);
            if (auto* event =
                    world.engine().scenes().FindObject(game::Buff_Shop_EventsManager::kObjectName)) {
                auto* screen = event->GetComponent<game::Buff_Shop_EventsManager>();
                screen->OpenEventPanel();
                screen->OnShopClicked();
                screen->OnBuffsClicked();
                auto* points = world.engine().scenes().FindObject(game::EventsManager::kObjectName);
                points->GetComponent<game::EventsManager>()->OpenEventPanel();
                points->GetComponent<game::EventsManager>()->OnTabClicked(1);
                points->GetComponent<game::EventsManager>()->OnRewardsClicked();
            }
            world.engine().RunFor(1.5);
            for (const auto& fault : world.log().Faults())
                ADD_FAILURE() << fault.message;
        }
    }
}


// The profile panel over the town for a player without a wallet, with a linked wallet whose pictures
// are still and animated (served on loopback), and with animated wallet pictures only; the toggles and
// the wallet group are built and no failure of our own is logged.
TEST(ScreensOpenTest, TheProfilePanelOpensUnlinkedLinkedAndWithGifWalletPictures) {
    testing_support::LocalHttpServer pictures;
    pictures.Route("/owl.png", {.body = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)});
    pictures.Route("/fox.gif", {.body = "GIF89a\x01\0\x01\0"});
    ASSERT_TRUE(pictures.Start());
    constexpr const char* kAddress = "0xfB6916095ca1df60bB79Ce92cE3Ea74c37c5d359";
    enum class Case { Unlinked, Linked, GifsOnly };
    for (Case kind : {Case::Unlinked, Case::Linked, Case::GifsOnly}) {
        SCOPED_TRACE(static_cast<int>(kind));
        auto content = sandbox::SandboxContent::FromDirectory(std::string(ORRINDALE_ASSETS_DIR) + "/sandbox");
        ASSERT_TRUE(content);
        engine::Json wallet = {{"items", (*content)["wallets"][kAddress]["items"]},
                               {"pictures", engine::Json::array()}};
        for (const char* path : kind == Case::GifsOnly ? std::vector<const char*>{"/fox.gif", "/fox.gif"}
                                                       : std::vector<const char*>{"/owl.png", "/fox.gif"})
            wallet["pictures"].push_back({{"itemName", path + 1}, {"iconImage", pictures.Url(path)}});
        (*content)["wallets"] = {{kAddress, wallet}};
        TestWorld world{{.gameScreens = true, .sandboxContent = *content}};
        ASSERT_TRUE(world.screens().Open("Login"));
        world.engine().RunFrames(1);
        const std::string player = world.SignInAsGuest();
        ASSERT_FALSE(player.empty());
        if (kind != Case::Unlinked)
            world.sandbox().store().SetData(player, sandbox::DataKind::Internal, "Wallet.Address", kAddress,
                                            "Private", TestWorld::DefaultNow());
        ASSERT_TRUE(world.screens().Open("Town"));
        world.engine().RunFor(1.0);
        // The first showing asks for the link and the pictures; the second builds their toggles.
        for (int showing = 0; showing < 2; ++showing) {
            ASSERT_TRUE(world.screens().Open(game::PlayerProfileUI::kSceneName, true));
            ASSERT_TRUE(world.engine().RunUntil(
                [&] { return world.engine().scenes().GetSceneByName(game::PlayerProfileUI::kSceneName); },
                2.0));
            world.engine().RunFor(5.0);
            engine::Scene* panel = world.engine().scenes().GetSceneByName(game::PlayerProfileUI::kSceneName);
            ASSERT_NE(panel, nullptr);
            auto* display = panel->root(0).GetComponentInChildren<game::PlayerProfileUI>(true);
            ASSERT_NE(display, nullptr);
            EXPECT_EQ(game::PlayerProfileUI::walletLinked(), kind != Case::Unlinked);
            EXPECT_EQ(display->connectPanel.Get()->activeSelf(), kind != Case::Unlinked);
            EXPECT_EQ(display->walletIcons().size(), showing == 1 && kind != Case::Unlinked ? 2u : 0u);
            for (const auto& toggle : display->walletIcons())
                toggle.Get()->Click();
            world.engine().RunFor(1.0);
            world.engine().scenes().UnloadScene(game::PlayerProfileUI::kSceneName);
            world.engine().RunFrames(2);
        }
        for (const auto& fault : world.log().Faults())
            ADD_FAILURE() << fault.message;
    }
}

// The town's news with no news and with the sandbox's, signed in: the panel opens by itself, every row
// opens its details, and the toggle is ticked and cleared.
TEST(ScreensOpenTest, TheTownsNewsAndItsDetailsOpenWithNoNewsAndFullNews) {
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full news" : "no news");
        auto content = sandbox::SandboxContent::FromDirectory(std::string(ORRINDALE_ASSETS_DIR) + "/sandbox");
        ASSERT_TRUE(content);
        if (!full)
            content->erase("news");
        TestWorld world{{.gameScreens = true, .sandboxContent = *content}};
        ASSERT_TRUE(world.screens().Open("Login"));
        world.engine().RunFrames(1);
        ASSERT_FALSE(world.SignInAsGuest().empty());
        ASSERT_TRUE(world.screens().Open("Town"));
        world.engine().RunFor(1.0);
        engine::Object* holder = world.engine().scenes().FindObject(game::NewsManager::kObjectName);
        ASSERT_NE(holder, nullptr);
        auto& news = *holder->GetComponent<game::NewsManager>();
        EXPECT_TRUE(news.newsPanel.Get()->activeSelf());
        EXPECT_EQ(news.itemsHistory.size(), full ? 3u : 0u);
        for (const auto& row : news.itemsHistory) {
            row.Get()->button.Get()->Click();
            world.engine().RunFrames(1);
            EXPECT_TRUE(news.detailsPanel.Get()->activeSelf());
        }
        news.dontShowAgainToggle.Get()->SetIsOn(true);
        news.dontShowAgainToggle.Get()->SetIsOn(false);
        world.engine().RunFor(1.0);
        for (const auto& fault : world.log().Faults())
            ADD_FAILURE() << fault.message;
    }
}

// The exchange shop over the town, signed in: with no deal read, and on each day of the week with its
// deal and the packages; each tab shown once.
TEST(ScreensOpenTest, TheExchangeShopOpensWithNoDealsAndWithEachDaysDeal) {
    for (int day = -1; day < 7; ++day) {
        SCOPED_TRACE(day);
        TestWorld world{{.gameScreens = true}};
        world.engine().clock().system().SetUtcNow(TestWorld::DefaultNow() +
                                                  std::chrono::days(day < 0 ? 0 : day));
        ASSERT_TRUE(world.screens().Open("Login"));
        world.engine().RunFrames(1);
        ASSERT_FALSE(world.SignInAsGuest().empty());
        ASSERT_TRUE(world.screens().Open("Town"));
        world.engine().RunFor(1.0);
        if (day < 0) {
            world.backend().FailNext("GetTime");
            world.backend().FailNext("GetUserInventory");
        }
        ASSERT_TRUE(world.screens().Open(game::ExchangeManager::kSceneName, true));
        world.engine().RunFor(1.0);
        auto* shop = game::ExchangeManager::Instance();
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(shop->deals.size(), day < 0 ? 0u : 1u);
        EXPECT_EQ(shop->packages.size(), day < 0 ? 0u : 2u);
        shop->OpenPackageTab();
        shop->OpenBossTab();
        world.engine().RunFor(1.0);
        for (const auto& fault : world.log().Faults())
            ADD_FAILURE() << fault.message;
    }
}

// The boss panel and the mine screen, signed in, with the boss fallen, up, and up without a health to
// count on.
TEST(ScreensOpenTest, TheBossPanelAndTheMineOpenWithNoBossABossAndABrokenBoss) {
    for (const char* boss : {"fallen", "alive", "broken"}) {
        SCOPED_TRACE(boss);
        TestWorld world{{.gameScreens = true}};
        ASSERT_TRUE(world.screens().Open("Login"));
        world.engine().RunFrames(1);
        ASSERT_FALSE(world.SignInAsGuest().empty());
        if (std::string(boss) == "fallen")
            world.documents().Merge("BossStatus", "Frost Wyrm", {{"aliveTest", false}, {"currentHealth", 0}});
        if (std::string(boss) == "broken")
            world.documents().Set("BossStatus", "Frost Wyrm", {{"aliveTest", true}, {"health", 0}});
        ASSERT_TRUE(world.screens().Open("Town"));
        world.engine().RunFor(1.0);
        for (const char* panel : {"BossPanel", "MinePanel"}) {
            ASSERT_TRUE(world.screens().Open(panel, true));
            world.engine().RunFor(2.0);
            EXPECT_TRUE(world.engine().scenes().GetSceneByName(panel));
        }
        for (const auto& fault : world.log().Faults())
            ADD_FAILURE() << fault.message;
    }
}

// The town's king chest with no chest and with three, pressed: the panel mid-reveal, with a result, and
// closed again.
TEST(ScreensOpenTest, TheTownsKingChestOpensWithNoChestAndWithChests) {
    for (int chests : {0, 3}) {
        SCOPED_TRACE(std::to_string(chests) + " chests");
        TestWorld world{{.gameScreens = true}};
        ASSERT_TRUE(world.screens().Open("Login"));
        world.engine().RunFrames(1);
        const std::string player = world.SignInAsGuest();
        ASSERT_FALSE(player.empty());
        sandbox::PlayerInventoryStore inventory(world.sandbox().store(), world.sandbox().economy(), player,
                                                TestWorld::DefaultNow());
        for (int i = 0; i < chests; ++i)
            ASSERT_TRUE(
                inventory.GrantItem(game::ChestManager::kCatalog, game::ChestManager::kContainerItemId).ok());
        ASSERT_TRUE(world.screens().Open("Town"));
        world.engine().RunFor(1.0);
        engine::Object* object = world.engine().scenes().FindObject("TownCanvas");
        object = object ? object->Find("KingChest") : nullptr;
        ASSERT_NE(object, nullptr);
        auto* chest = object->GetComponent<game::ChestManager>();
        ASSERT_NE(chest, nullptr);
        EXPECT_EQ(chest->_chest, chests);
        EXPECT_EQ(chest->chestSprite.Get()->activeSelf(), chests > 0);
        if (chests > 0) {
            chest->SearchForKingChestsInInventory();
            world.engine().RunFor(1.0);
            EXPECT_TRUE(chest->Revealing());
            world.engine().RunFor(2.0);
            EXPECT_TRUE(chest->chestBackground.Get()->activeSelf());
        }
        chest->CloseChestPanel();
        world.engine().RunFor(1.0);
        EXPECT_FALSE(chest->chestPanel.Get()->activeSelf());
        for (const auto& fault : world.log().Faults())
            ADD_FAILURE() << fault.message;
    }
}

// The wallet panel over the profile, for a player with and without a linked wallet, with no items and
// with tradable items, potions and a history of mints: the tiles and rows are built, and the hold runs,
// with no failure of our own.
TEST(ScreensOpenTest, TheWalletPanelOpensEmptyFullLinkedAndUnlinked) {
    constexpr const char* kAddress = "0x7E5F4552091A69125d5DfCb7b8C2659029395Bdf";
    for (bool linked : {false, true})
        for (bool full : {false, true}) {
            SCOPED_TRACE(std::string(linked ? "linked" : "unlinked") + (full ? ", full" : ", empty"));
            heroes_test::HeroWorld heroes;
            heroes.LoadTitleItems();
            if (full) {
                for (const char* item : {"Axe_NFT", "Axe_NFT", "Staff_NFT", "Sword_Common"})
                    ASSERT_TRUE(heroes.Inventory().GrantItem("Weapons", item).ok());
                heroes.store().SetBalance(heroes.playFabId, "TP", {2, {}});
                heroes.store().SetData(
                    heroes.playFabId, sandbox::DataKind::ReadOnly, "TransactionHistory",
                    R"({"Items":[{"hash":"0x01","timeStamp":"t","status":"1","address":"a","cryptoId":"Axe_NFT_Token"},)"
                    R"({"hash":"0x02","timeStamp":"t","status":"3","address":"a","cryptoId":"Unknown"}]})",
                    "Private", TestWorld::DefaultNow());
            }
            if (linked)
                heroes.store().SetData(heroes.playFabId, sandbox::DataKind::Internal, "Wallet.Address",
                                       kAddress, "Private", TestWorld::DefaultNow());
            game::Profile::SetWalletAddress(linked ? std::optional<std::string>(kAddress) : std::nullopt);
            bool refreshed = false;
            game::PlayfabManager::Instance()->UpdatePlayerInventory(
                [&](const platform::backend::GetUserInventoryResult&) { refreshed = true; });
            ASSERT_TRUE(heroes.engine.RunUntil([&] { return refreshed; }, 5.0));
            ASSERT_TRUE(heroes.world.screens().Open(game::PlayerProfileUI::kSceneName, true));
            heroes.engine.RunFor(1.0);
            ASSERT_TRUE(heroes.world.screens().Open("WalletPanel", true));
            heroes.engine.RunFor(1.0);
            engine::Scene* panel = heroes.engine.scenes().GetSceneByName("WalletPanel");
            ASSERT_NE(panel, nullptr);
            // The first tile picked, then a hold to the end: a refusal is a pop-up, not a failure.
            for (const char* name : {"PickButton", "WithdrawButton"})
                for (auto* button : panel->root(0).GetComponentsInChildren<engine::Button>(false))
                    if (button->gameObject().name() == name) {
                        button->Click();
                        break;
                    }
            if (auto* hold = panel->root(0).GetComponentInChildren<engine::PointerTrigger>(true))
                hold->Press();
            heroes.engine.RunFor(3.0);
            for (const auto& fault : heroes.world.log().Faults())
                ADD_FAILURE() << fault.message;
        }
}

} // namespace
