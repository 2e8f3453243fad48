/*
 * Runs PlayfabManager's inventory and currency refreshes against the sandbox backend and checks
 * what reaches Profile, PlayerInventory, the listeners and the pop-up. The fixture opens the login
 * scene, signs a guest in and loads a three-weapon item list. A test then changes the account on
 * the backend side through Inventory() or Grant(), which leaves the game's own copy as it was, and
 * pulls the change over with Refresh(). Failures are arranged by call name just before the refresh
 * they should hit, so a refresh that sets up a starting state has to run first.
 */
#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "backend/UpdatePlayerName.h"
#include "community/ArenaController.h"
#include "core/PopupHandler.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "heroes/InventoryHUB.h"
#include "heroes/PlayerInventory.h"
#include "protocol/ProfileData.h"
#include "sandbox/backend/FunctionContext.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxContent.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using game::PlayerInventory;
using game::PlayfabManager;
using game::Profile;
using platform::backend::GetUserInventoryResult;
using sandbox::FunctionContext;
using sandbox::FunctionOutcome;
using testing_support::TestWorld;

// The repository's sandbox content with two chest-cooldown items in the package catalogue.
engine::Json ContentWithCooldownItems() {
    auto content = sandbox::SandboxContent::FromDirectory(std::string(ORRINDALE_ASSETS_DIR) + "/sandbox");
    engine::Json json = content.value();
    // The rename test grants both ids from the Packages catalogue, so they are added to it here
    // before the world is built from this content.
    for (const char* id : {"ChestCooldown1h", "ArenaChestCooldownBig"})
        json["catalogs"]["Packages"].push_back({{"ItemId", id}, {"DisplayName", id}});
    return json;
}

struct InventoryRefreshTest : ::testing::Test {
    // Declared before engine, which is bound to it: members are initialised in declaration order.
    TestWorld world{{.gameScreens = true, .sandboxContent = ContentWithCooldownItems()}};
    engine::Engine& engine = world.engine();
    PlayfabManager* playfab = nullptr;
    std::string playFabId;
    // Counts runs of the chest cooldown function, through the handler that SetUp registers.
    int cooldownCalls = 0;

    void SetUp() override {
        world.Open("Login");
        // Looked up after the scene is open and kept for the whole test; the assertion stops a
        // test that would otherwise run on a null manager.
        playfab = PlayfabManager::Instance();
        ASSERT_NE(playfab, nullptr);
        // Inventory() opens the store of this player id, so the sign-in has to come before the
        // first grant.
        playFabId = world.SignInAsGuest();
        ASSERT_FALSE(playFabId.empty());
        std::vector<std::optional<game::ItemDB>> catalogue;
        for (const char* id : {"Sword_Common", "Axe_Rare", "Bow_Legendary"}) {
            game::ItemDB record;
            record.itemID = id;
            record.category = "Weapons";
            catalogue.emplace_back(record);
        }
        // The ids are the ones the tests grant as weapons, so an owned item has a record in the
        // game's item list. The other two lists stay empty.
        PlayerInventory::UpdateItemsDB(catalogue, {}, {});
        // Stands in for the real cooldown logic: it changes nothing, answers true and counts, so a
        // test can tell how many calls a refresh sent.
        world.sandbox().RegisterFunction(game::ArenaController::kDecreaseChestCooldown,
                                         [this](FunctionContext&) {
                                             ++cooldownCalls;
                                             return FunctionOutcome::Value(true);
                                         });
    }

    sandbox::PlayerInventoryStore Inventory() {
        // Built anew on every call, so the time it works with is that of the call. It writes
        // straight to the sandbox's store, and the game does not hear of it before a refresh.
        return sandbox::PlayerInventoryStore(world.sandbox().store(), world.sandbox().economy(), playFabId,
                                             sandbox::SandboxBackend::Now());
    }
    std::string Grant(const std::string& version, const std::string& itemId) {
        auto granted = Inventory().GrantItem(version, itemId);
        EXPECT_TRUE(granted.ok());
        // A failed grant is reported above and gives an empty id rather than ending the test here.
        // Two failed grants would then have equal ids, which the rename test rules out with its
        // own assertion.
        return granted.ok() ? granted.value().ItemInstanceId : std::string();
    }
    bool Refresh(PlayfabManager::InventoryCallback success = {}, PlayfabManager::FailureCallback failed = {},
                 bool showLoading = false) {
        bool ended = false;
        // Both outcomes set ended, so a true result of Refresh says that the refresh finished
        // within the limit, not that it succeeded. A test that cares which way it went passes a
        // callback and counts.
        playfab->UpdatePlayerInventory(
            [&, success](const GetUserInventoryResult& inventory) {
                ended = true;
                if (success)
                    success(inventory);
            },
            [&, failed] {
                ended = true;
                if (failed)
                    failed();
            },
            showLoading);
        return engine.RunUntil([&] { return ended; }, 2.0);
    }
    std::string PopupText() {
        auto* popup = game::PopupHandler::Instance();
        // The text is read while the pop-up is active, so a message left in a hidden pop-up does
        // not count; an empty string means that nothing is shown.
        return popup->view.popup->activeSelf() ? popup->view.errorMessage->text : std::string();
    }
};

TEST_F(InventoryRefreshTest, OneRefreshAppliesCurrenciesItemsAndPlayerDataThenTellsEveryoneInOrder) {
    Grant("Weapons", "Sword_Common");
    ASSERT_TRUE(Inventory().AddCurrency("GD", 250).ok());
    protocol::ProfileData profile;
    profile.playerName = "Aldric";
    profile.level = 7;
    bool written = false;
    // Written through the client's backend call and waited for, so that the refresh below is sure
    // to find both keys. XP travels as text and must come out as the number 420.
    world.backend().UpdateUserData({{"Profile", engine::WriteRecord(profile)}, {"XP", "420"}},
                                   [&] { written = true; }, {});
    ASSERT_TRUE(engine.RunUntil([&] { return written; }, 1.0));

    std::vector<std::string> order;
    const GetUserInventoryResult* successSaw = nullptr;
    const GetUserInventoryResult* listenerSaw = nullptr;
    // Three kinds of hearers are registered: one for items, the system listeners, and the success
    // callback given to the refresh itself. Each writes its name to order.
    PlayerInventory::AddOnItemsUpdate([&] { order.push_back("items"); });
    auto listener = [&](const GetUserInventoryResult& inventory) {
        order.push_back("listener");
        listenerSaw = &inventory;
    };
    playfab->AddOnSystemUpdate(listener);
    const auto second = playfab->AddOnSystemUpdate(listener); // added twice: called twice
    const auto removed =
        playfab->AddOnSystemUpdate([&](const GetUserInventoryResult&) { order.push_back("removed"); });
    // The handle stands for one registration, so the two entries of the other listener must
    // survive this removal.
    playfab->RemoveOnSystemUpdate(removed);

    ASSERT_TRUE(Refresh([&](const GetUserInventoryResult& inventory) {
        order.push_back("success");
        successSaw = &inventory;
        // The stores are up to date when the caller hears of it.
        EXPECT_EQ(Profile::GetGold(), inventory.VirtualCurrency.at("GD"));
        EXPECT_EQ(Profile::GetExp(), 420);
        EXPECT_EQ(Profile::GetProfileData().level, 7);
    }));
    // The items are announced first, the caller hears next and the system listeners come last.
    // Code in a success callback therefore runs before the listeners have reacted.
    EXPECT_EQ(order, (std::vector<std::string>{"items", "success", "listener", "listener"}));
    // Addresses are compared, and the result is not read again once the callbacks are over.
    EXPECT_EQ(successSaw, listenerSaw); // the same inventory result
    ASSERT_TRUE(PlayerInventory::GetOwnedItems());
    ASSERT_EQ(PlayerInventory::GetOwnedItems()->size(), 1u);
    EXPECT_EQ(PlayerInventory::GetOwnedItems()->at(0).itemId, "Sword_Common");
    // The guest starts with 1000 gold, and the 250 added above make 1250.
    EXPECT_EQ(Profile::GetGold(), 1250);
    EXPECT_TRUE(world.log().Faults().empty());
    playfab->RemoveOnSystemUpdate(second);
}

// The sandbox changes the statistics and the stored profile together, so a refresh never brings back a
// level the player has left behind.
TEST_F(InventoryRefreshTest, AStatisticChangeReachesTheStoredProfileSoARefreshKeepsTheNewLevel) {
    protocol::ProfileData profile;
    profile.playerName = "Aldric";
    profile.level = 3;
    profile.trophies = 10;
    Profile::Setup(profile, true);
    // Lets anything that Setup sends reach the backend first; a late write of level 3 would
    // otherwise undo the statistic set next.
    engine.RunFrames(5);
    // The level goes from 3 to 4 and the trophies from 10 to 25 in the sandbox alone, while the
    // game still holds the old numbers.
    world.sandbox().store().SetStatistic(playFabId, "level", 4);
    world.sandbox().store().SetStatistic(playFabId, "Trophies", 25);
    ASSERT_TRUE(Refresh());
    EXPECT_EQ(Profile::GetProfileData().level, 4);
    EXPECT_EQ(Profile::GetProfileData().trophies, 25);
    // The name has no statistic, so finding it unchanged shows that the two numbers were merged
    // into the profile rather than replacing it.
    EXPECT_EQ(Profile::GetProfileData().playerName, "Aldric");
}

TEST_F(InventoryRefreshTest, RenameItemsOpenTheNameEntryOnceForTheFirstAndCooldownItemsNeedTheArena) {
    ASSERT_NE(game::UpdatePlayerName::instance(), nullptr) << "the login scene builds the name entry";
    game::UpdatePlayerName& nameEntry = *game::UpdatePlayerName::instance();
    const std::string first = Grant("Packages", "AccountRename");
    const std::string later = Grant("Packages", "AccountRename");
    // The same item granted twice gives two instances, which is what lets the test see which of
    // them the name entry was opened for.
    ASSERT_NE(first, later);
    Grant("Packages", "ArenaChestCooldownBig");
    Grant("Packages", "ChestCooldown1h");

    ASSERT_TRUE(Refresh());
    EXPECT_TRUE(nameEntry.isPackageItem);
    EXPECT_EQ(nameEntry.itemInstanceId, first);
    // Opened for a package item, the entry has no callback waiting for the new name.
    EXPECT_FALSE(nameEntry.onNameUpdate);
    EXPECT_EQ(cooldownCalls, 0); // the arena is closed: nothing for the cooldown item

    // Both the arena and the emptied id are needed before the second refresh: the first makes the
    // cooldown items count, the second proves that the id is written again and not left over.
    engine.scenes().activeScene().CreateObject("ArenaPanel").AddComponent<game::ArenaController>();
    nameEntry.itemInstanceId.clear();
    ASSERT_TRUE(Refresh());
    // The cooldown call may still be on its way when the refresh reports its end, so a few more
    // frames let it arrive.
    engine.RunFrames(5);
    EXPECT_EQ(nameEntry.itemInstanceId, first);
    EXPECT_EQ(cooldownCalls, 1); // one call, however many cooldown items
}

TEST_F(InventoryRefreshTest, AFailedInventoryReadShowsTheTimeOutAndLeavesTheItemsAsTheyWere) {
    Grant("Weapons", "Axe_Rare");
    // Gives the game one owned item to hold on to. It has to come before FailNext, or this refresh
    // would use up the failure.
    ASSERT_TRUE(Refresh());
    const auto before = PlayerInventory::GetOwnedItems();
    // Known to the sandbox alone. A read that got through would bring two items, so an unchanged
    // list below shows that the failed one touched nothing.
    Grant("Weapons", "Bow_Legendary");

    world.backend().FailNext("GetUserInventory");
    int failed = 0;
    int listened = 0;
    playfab->AddOnSystemUpdate([&](const GetUserInventoryResult&) { ++listened; });
    // The overlay is asked for, so finding it gone afterwards shows that the failure path takes it
    // down.
    ASSERT_TRUE(Refresh(
        {}, [&] { ++failed; }, true));
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(listened, 0);
    EXPECT_FALSE(playfab->IsLoading());
    EXPECT_EQ(PopupText(), PlayfabManager::kConnectionTimeOut);
    EXPECT_TRUE(world.log().Contains("Could not load the data due to"));
    EXPECT_EQ(PlayerInventory::GetOwnedItems(), before);
}

TEST_F(InventoryRefreshTest, AFailedPlayerDataReadKeepsTheNewInventoryAndShowsNoPopup) {
    Grant("Weapons", "Axe_Rare");
    // The inventory read succeeds and the player data read fails. The items already received are
    // not undone, yet the caller gets the failure callback.
    world.backend().FailNext("GetUserData");
    int failed = 0;
    playfab->DisplayLoading(true); // someone else's overlay
    ASSERT_TRUE(Refresh(
        {}, [&] { ++failed; }, false));
    EXPECT_EQ(failed, 1);
    // This refresh never asked for the overlay but hides it all the same, because the overlay is
    // one shared state and not counted per caller.
    EXPECT_FALSE(playfab->IsLoading());
    EXPECT_EQ(PopupText(), "");
    ASSERT_TRUE(PlayerInventory::GetOwnedItems());
    EXPECT_EQ(PlayerInventory::GetOwnedItems()->size(), 1u);
}

TEST_F(InventoryRefreshTest, ARefusedAccessCheckReadsNothingAndFreesTheCaller) {
    // Another device, no result, no connection: nothing is read, the overlay comes down and the failure
    // action runs, so a caller waiting on the refresh is not left waiting. The other device's pop-up
    // (whose button ends the app) is the one left showing.
    struct Case {
        bool anotherDevice;
        bool noResult;
        const char* popup;
    };
    const Case cases[] = {
        {true, false, PlayfabManager::kLoggedFromAnotherDevice},
        {false, true, PlayfabManager::kErrorHappened},
        {false, false, PlayfabManager::kConnectionTimeOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup);
        // The three arrangements differ in how long they last: a registered function answers until
        // it is replaced, while NoResultNext and FailNext are used up by one call.
        if (c.anotherDevice)
            world.sandbox().RegisterFunction("IsValidAccess",
                                             [](FunctionContext&) { return FunctionOutcome::Value(false); });
        else if (c.noResult)
            world.backend().NoResultNext("IsValidAccess");
        else
            world.backend().FailNext("IsValidAccess");
        int succeeded = 0;
        int failed = 0;
        // Called directly instead of through Refresh(), so that ten full frames run and a second
        // callback would show in the counts.
        playfab->UpdatePlayerInventory([&](const GetUserInventoryResult&) { ++succeeded; },
                                       [&] {
                                           ++failed;
                                           // Checked inside the action: the overlay is already
                                           // down when the caller hears of the failure, so the
                                           // caller may show its own.
                                           EXPECT_FALSE(playfab->IsLoading());
                                       },
                                       true);
        engine.RunFrames(10);
        EXPECT_EQ(succeeded, 0);
        EXPECT_EQ(failed, 1);
        EXPECT_FALSE(PlayerInventory::GetOwnedItems());
        EXPECT_FALSE(playfab->IsLoading());
        EXPECT_EQ(PopupText(), c.popup);
        // Puts a passing check back, since the refusal of the first case would otherwise answer
        // the later ones too.
        world.sandbox().RegisterFunction("IsValidAccess",
                                         [](FunctionContext&) { return FunctionOutcome::Value(true); });
    }
}

TEST_F(InventoryRefreshTest, TheCurrencyRefreshTouchesOnlyTheCurrencies) {
    Grant("Weapons", "Axe_Rare");
    // Takes 400 from the starting 1000, which leaves the 600 expected below.
    ASSERT_TRUE(Inventory().SubtractCurrency("GD", 400).ok());
    int listened = 0;
    playfab->AddOnSystemUpdate([&](const GetUserInventoryResult&) { ++listened; });
    bool done = false;
    playfab->UpdatePlayerCurrency([&](const GetUserInventoryResult&) { done = true; }, {}, true);
    ASSERT_TRUE(engine.RunUntil([&] { return done; }, 2.0));
    EXPECT_EQ(Profile::GetGold(), 600);
    // The granted axe is in the same backend inventory but must not show up: this refresh leaves
    // the items alone and tells no system listener.
    EXPECT_FALSE(PlayerInventory::GetOwnedItems());
    EXPECT_EQ(listened, 0);
    EXPECT_FALSE(playfab->IsLoading());

    world.backend().FailNext("GetUserInventory");
    int failed = 0;
    playfab->UpdatePlayerCurrency(
        {}, [&] { ++failed; }, true);
    engine.RunFrames(10);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(PopupText(), PlayfabManager::kConnectionTimeOut);
    // The failed read leaves the last known amount in place instead of resetting it.
    EXPECT_EQ(Profile::GetGold(), 600);
}

} // namespace
