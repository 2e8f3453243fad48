// The king chest over a signed-in guest: the count from the refreshes and the openings, the reveal on
// the game clock, the result of each bundle with its analytics event, and the failures.
#include "shops/ChestManager.h"
#include "backend/Profile.h"
#include "core/PopupHandler.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxContent.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace shops_test {
namespace {

using game::ChestManager;
using platform::analytics::ResourceEvent;
using platform::analytics::ResourceFlow;
using platform::backend::GetUserInventoryResult;
using platform::backend::ItemInstance;

// The repository's content, the king chest holding only the given contents; "mysteryFromChest" is a
// bundle of 5 gold the client has no reward for.
engine::Json ContentWithChestOf(const std::vector<std::string>& contents) {
    auto content = sandbox::SandboxContent::FromDirectory(std::string(ORRINDALE_ASSETS_DIR) + "/sandbox");
    engine::Json json = content.value();
    json["catalogs"]["KingChests"][0]["Container"]["ItemContents"] = contents;
    json["catalogs"]["KingChests"].push_back(
        {{"ItemId", "mysteryFromChest"}, {"Bundle", {{"BundledVirtualCurrencies", {{"GD", 5}}}}}});
    return json;
}

struct ChestWorld {
    testing_support::TestWorld world;
    engine::Engine& engine = world.engine();
    std::string playFabId;
    ChestManager* chest = nullptr;

    explicit ChestWorld(int chests, std::optional<engine::Json> content = std::nullopt)
        : world({.gameScreens = true, .sandboxContent = std::move(content)}) {
        world.Open("Login");
        playFabId = world.SignInAsGuest();
        sandbox::PlayerInventoryStore inventory(world.sandbox().store(), world.sandbox().economy(), playFabId,
                                                testing_support::TestWorld::DefaultNow());
        for (int i = 0; i < chests; ++i)
            EXPECT_TRUE(inventory.GrantItem(ChestManager::kCatalog, ChestManager::kContainerItemId).ok());
        EXPECT_TRUE(world.screens().Open(ChestManager::kSceneName, true));
        engine.RunFor(0.5); // the first refresh
        engine::Object* root = engine.scenes().FindObject("KingChestCanvas");
        engine::Object* object = root ? root->Find("KingChest") : nullptr;
        chest = object ? object->GetComponent<ChestManager>() : nullptr;
    }

    bool PictureShown() { return chest->chestSprite.Get()->activeSelf(); }
    void PressOpen() {
        ASSERT_TRUE(
            chest->chestSprite.Get()->Find("OpenChestButton")->GetComponent<engine::Button>()->Click());
    }
    // The shown reward picture, "" while the result is hidden.
    std::string ShownPicture() {
        engine::Object* result = chest->chestBackground.Get();
        if (!result->activeSelf())
            return {};
        engine::Object& pictures = result->child(0);
        std::string shown;
        for (std::size_t i = 0; i < pictures.childCount(); ++i)
            if (pictures.child(i).activeSelf())
                shown += pictures.child(i).name();
        return shown;
    }
    std::string Amount() {
        return chest->chestBackground.Get()->Find("Amount")->GetComponent<engine::Text>()->text;
    }
    std::vector<ResourceEvent> Resources() {
        std::vector<ResourceEvent> events;
        for (const auto& event : world.analytics().events())
            if (const auto* resource = std::get_if<ResourceEvent>(&event))
                events.push_back(*resource);
        return events;
    }
    int Clicks() {
        const auto& plays = engine.audio().plays();
        return static_cast<int>(
            std::count_if(plays.begin(), plays.end(), [](const auto& play) { return play.clip == "Click"; }));
    }
    std::string Popup() {
        auto* popup = game::PopupHandler::Instance();
        return popup && popup->IsShowing() ? popup->view.errorMessage.Get()->text : std::string();
    }
};

TEST(ChestManagerRewardTest, EachBundleHasItsAmountPictureAndCurrency) {
    struct Case {
        const char* content;
        game::ChestReward reward;
    };
    const Case cases[] = {
        {"goldFromChest", {"200", "Gold", "GD", 200}}, {"GemFromChest", {"50", "Gem", "GM", 50}},
        {"RuneFromChest", {"50", "Rune", "RN", 50}},   {"bigRunesFromChest", {"100", "Rune", "RN", 100}},
        {"mysteryFromChest", {"", "Gold", "", 0}},     {"goldfromchest", {"", "Gold", "", 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChestManager::RewardOf(c.content), c.reward) << c.content;
}

// Three chests show the picture; three openings hide it before any refresh comes, and each result
// follows in turn.
TEST(ChestManagerTest, ThreeOpeningsOfThreeChestsHideThePictureBeforeTheRefresh) {
    ChestWorld w(3);
    ASSERT_NE(w.chest, nullptr);
    EXPECT_EQ(w.chest->_chest, 3);
    w.engine.RunFrames(1);
    EXPECT_TRUE(w.PictureShown());

    for (int i = 0; i < 3; ++i) {
        w.PressOpen();
        w.engine.RunFor(0.1);
    }
    EXPECT_TRUE(w.chest->chestPanel.Get()->activeSelf());
    EXPECT_EQ(w.chest->_chest, 0);
    EXPECT_FALSE(w.PictureShown());
    EXPECT_EQ(w.ShownPicture(), ""); // the first reveal is still playing
    EXPECT_TRUE(w.world.log().Contains(ChestManager::kItemFromChest));

    // The three contents show one after the other, each its own reveal; the refreshes keep the count.
    w.engine.RunFor(3 * ChestManager::kRevealSeconds + 1);
    EXPECT_FALSE(w.chest->Revealing());
    EXPECT_EQ(w.Resources().size(), 3u);
    EXPECT_EQ(w.Clicks(), 3);
    EXPECT_EQ(w.chest->_chest, 0);
    EXPECT_FALSE(w.PictureShown());
    EXPECT_NE(w.ShownPicture(), "");
    EXPECT_TRUE(w.world.log().Faults().empty());
}

TEST(ChestManagerTest, TheCountIsTheLastChestOfARefreshAndAReplyWithoutOneKeepsIt) {
    ChestWorld w(2);
    ASSERT_NE(w.chest, nullptr);
    EXPECT_EQ(w.chest->_chest, 2);
    GetUserInventoryResult without;
    without.Inventory.push_back(ItemInstance{.ItemId = "Boss Token", .RemainingUses = 9});
    w.chest->GetInventoryCallback(without);
    EXPECT_EQ(w.chest->_chest, 2);

    GetUserInventoryResult two;
    two.Inventory.push_back(ItemInstance{.ItemId = ChestManager::kContainerItemId, .RemainingUses = 1});
    two.Inventory.push_back(ItemInstance{.ItemId = "Boss Token", .RemainingUses = 9});
    two.Inventory.push_back(ItemInstance{.ItemId = ChestManager::kContainerItemId, .RemainingUses = 4});
    w.chest->GetInventoryCallback(two);
    EXPECT_EQ(w.chest->_chest, 4);
    w.engine.RunFrames(1);
    EXPECT_TRUE(w.PictureShown());
}

// A refresh that read no chest left while the backend still had one: the opening goes through and the
// count stays at 0 rather than going below it.
TEST(ChestManagerTest, AnOpeningWhileTheCountReadsZeroKeepsItAtZero) {
    ChestWorld w(1);
    ASSERT_NE(w.chest, nullptr);
    GetUserInventoryResult stale;
    stale.Inventory.push_back(ItemInstance{.ItemId = ChestManager::kContainerItemId, .RemainingUses = 0});
    w.chest->GetInventoryCallback(stale);
    ASSERT_EQ(w.chest->_chest, 0);

    w.chest->TryToOpenChest();
    w.engine.RunFor(0.1);
    EXPECT_EQ(w.chest->_chest, 0);
    w.engine.RunFor(ChestManager::kRevealSeconds + 1);
    EXPECT_EQ(w.Resources().size(), 1u);
    EXPECT_EQ(w.chest->_chest, 0);
    EXPECT_TRUE(w.world.log().Faults().empty());
}

// The result shows kRevealSeconds of game time after the animation starts: "100" with the rune picture,
// a source event of 100 "RN", and a refresh that brings the runes.
TEST(ChestManagerTest, BigRunesShowOneHundredWithTheRunePictureAfterTheReveal) {
    ChestWorld w(1, ContentWithChestOf({"bigRunesFromChest"}));
    ASSERT_NE(w.chest, nullptr);
    const std::int32_t runes = game::Profile::GetMagicRune();
    engine::Animator& animator = *w.chest->chestUI.Get();
    w.PressOpen();
    EXPECT_FALSE(animator.GetBool(ChestManager::kOpenedBool));
    ASSERT_TRUE(w.engine.RunUntil([&] { return w.chest->Revealing(); }, 1.0));
    EXPECT_TRUE(animator.GetBool(ChestManager::kOpenedBool));
    EXPECT_EQ(w.Clicks(), 1);
    EXPECT_EQ(w.chest->chestReward, "bigRunesFromChest");
    EXPECT_TRUE(w.world.log().Contains("The Item from King Chest was bigRunesFromChest"));

    w.engine.RunFor(ChestManager::kRevealSeconds - 0.05);
    EXPECT_EQ(w.ShownPicture(), "");
    EXPECT_TRUE(w.Resources().empty());
    w.engine.RunFor(0.1);
    EXPECT_EQ(w.ShownPicture(), "Rune");
    EXPECT_EQ(w.Amount(), "100");
    EXPECT_FALSE(animator.GetBool(ChestManager::kOpenedBool));
    EXPECT_EQ(animator.triggers(), std::vector<std::string>{ChestManager::kResetTrigger});
    EXPECT_EQ(w.Resources(),
              (std::vector<ResourceEvent>{{ResourceFlow::Source, "RN", 100, "Level Up", "King Chest"}}));

    ASSERT_TRUE(w.engine.RunUntil([&] { return game::Profile::GetMagicRune() == runes + 100; }, 2.0));
    EXPECT_EQ(w.chest->_chest, 0);

    ASSERT_TRUE(w.chest->chestPanel.Get()->Find("CloseButton")->GetComponent<engine::Button>()->Click());
    EXPECT_FALSE(w.chest->chestPanel.Get()->activeSelf());
    EXPECT_FALSE(w.chest->chestBackground.Get()->activeSelf());
    EXPECT_EQ(animator.triggers().size(), 2u);
}

// A content the chest has no reward for shows no amount with the gold picture and reports nothing; the
// refresh still comes.
TEST(ChestManagerTest, AnUnknownContentShowsGoldWithoutAnAmountAndReportsNothing) {
    ChestWorld w(1, ContentWithChestOf({"mysteryFromChest"}));
    ASSERT_NE(w.chest, nullptr);
    const std::int32_t gold = game::Profile::GetGold();
    w.PressOpen();
    w.engine.RunFor(ChestManager::kRevealSeconds + 0.2);
    EXPECT_EQ(w.ShownPicture(), "Gold");
    EXPECT_EQ(w.Amount(), "");
    EXPECT_TRUE(w.Resources().empty());
    EXPECT_TRUE(w.world.log().Contains("The king chest gave mysteryFromChest"));
    ASSERT_TRUE(w.engine.RunUntil([&] { return game::Profile::GetGold() == gold + 5; }, 2.0));
}

// A failed opening and one refused for want of a chest are logged and show the failure result with its
// pop-up; the count and the balances stay.
TEST(ChestManagerTest, AFailedOrRefusedOpeningIsLoggedAndKeepsTheCount) {
    struct Case {
        const char* what;
        int chests;
        bool transport;
        const char* logged;
    };
    for (const Case& c : {Case{"a lost connection", 2, true, "Error due to"},
                          Case{"no chest", 0, false, "Error due to You have no Chest Container to open"}}) {
        SCOPED_TRACE(c.what);
        ChestWorld w(c.chests);
        ASSERT_NE(w.chest, nullptr);
        const std::int32_t gold = game::Profile::GetGold();
        if (c.transport)
            w.world.backend().FailNext("UnlockContainerItem");
        w.chest->TryToOpenChest();
        w.engine.RunFor(ChestManager::kRevealSeconds + 0.5);
        EXPECT_TRUE(w.world.log().Contains(c.logged));
        EXPECT_EQ(w.chest->_chest, c.chests);
        EXPECT_FALSE(w.chest->Revealing());
        EXPECT_EQ(w.ShownPicture(), ChestManager::kEmptyPicture);
        EXPECT_EQ(w.Amount(), ChestManager::kTryAgain);
        EXPECT_EQ(w.Popup(), ChestManager::kCannotOpen);
        EXPECT_TRUE(w.Resources().empty());
        EXPECT_EQ(game::Profile::GetGold(), gold);
        EXPECT_TRUE(w.chest->chestPanel.Get()->activeSelf());
    }
}

} // namespace
} // namespace shops_test
