// The skin shop: the skins in stock listed from the catalogue "Skin", the preview of the chosen one on
// its background, and buying it with real money: the backend grants it once and lowers its stock.
#include "ShopsTestWorld.h"

#include "battle/UnitSkin.h"
#include "core/BackGroundAdjuster.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "heroes/PlayerInventory.h"
#include "missions/RewardController.h"
#include "sandbox/analytics/RecordingAnalytics.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/PurchaseFunctions.h"
#include "shops/IAPManager.h"
#include "shops/SkinController.h"
#include "shops/SkinPanel.h"

namespace shops_test {
namespace {

using game::SkinController;
using game::SkinPanel;
using platform::iap::PurchaseFailureReason;

// The opener stands for the button that leads to the shop: it holds the catalogue's result, and
// the shop it opens appears later as the SkinController instance. Stock lives apart from the
// catalogue, in one document per skin, so a test can change it while the shop is open.
struct SkinShopTest : ShopsWorld {
    SkinPanel* opener = nullptr;

    // Takes the id of the skin and not of the bundle that sells it: "skin.paladin.mythic" rather
    // than "skinpack.paladin.mythic".
    void SetStock(const std::string& skinId, int remaining) {
        world.documents().Set("ItemsDropRate", skinId, engine::Json{{"remainItems", remaining}});
        engine.RunFrames(1); // the snapshot reaches the client
    }
    void MakeOpener() {
        engine::Object& canvas = LoginScene().CreateObject("Canvas");
        opener = &SkinPanel::Build(canvas);
    }
    // The shop appears some frames after the call, so this waits up to three seconds. EXPECT_TRUE
    // only records a failure, so after a time-out the returned pointer can be null.
    SkinController* Open() {
        opener->OpenSkinPanel();
        EXPECT_TRUE(engine.RunUntil([] { return SkinController::Instance() != nullptr; }, 3.0));
        engine.RunFrames(2);
        return SkinController::Instance();
    }
    // Gives the bundles' ids in the order of the shop's list, not the ids of the skins inside
    // them.
    std::vector<std::string> Listed(const SkinController& shop) {
        std::vector<std::string> ids;
        for (const auto& skin : shop.skinData.SkinPrices)
            ids.push_back(skin.packageId);
        return ids;
    }
    // The item model of the title data, as the login loads it: the owned skins need their records.
    void LoadItemModel() {
        // Reads the records straight from the sandbox's store instead of through a client call, so
        // no backend traffic is added to the recorded calls.
        const auto data = world.sandbox().store().GetTitleData({"WeaponsDataLive"});
        ASSERT_EQ(data.size(), 1u);
        std::vector<std::optional<game::ItemDB>> records;
        const engine::Json database = engine::Json::parse(data.front().second);
        for (const engine::Json& entry : database["WeaponsData"])
            records.push_back(engine::ReadRecord<game::ItemDB>(entry).value());
        // Only the first of the three lists is filled: the skins' records come with the weapons'
        // title data, and these tests need no others.
        game::PlayerInventory::UpdateItemsDB(records, {}, {});
    }
    // Purchases need the store items loaded first. A failing ASSERT_TRUE here leaves only this
    // helper, not the test that called it.
    void Initialise() {
        game::IAPManager::Instance()->RefreshIAPItems();
        ASSERT_TRUE(engine.RunUntil([] { return game::IAPManager::Instance()->IsInitialized(); }, 2.0));
    }
};

TEST_F(SkinShopTest, ListsTheBundlesInStockThatThePlayerDoesNotOwn) {
    LoadItemModel();
    MakeOpener();
    // Gives the opener time to receive the catalogue, so that the shop can list its skins as soon
    // as it opens.
    engine.RunFor(0.5);
    ASSERT_TRUE(opener->result.has_value());
    SkinController* shop = Open();
    ASSERT_NE(shop, nullptr);
    // The paladin's stock is at the floor; the other items of "Skin" are no bundles with custom data.
    EXPECT_EQ(Listed(*shop), std::vector<std::string>{"skinpack.tamberlow.mythic"});
    // The record carries two identities: the bundle that is paid for and the skin that it
    // contains. Each has an icon of its own.
    const game::SkinPrice& skin = shop->skinData.SkinPrices[0];
    EXPECT_EQ(skin.skinId, "skin.tamberlow.mythic");
    EXPECT_EQ(skin.price, 10);
    EXPECT_EQ(skin.skinIcon, "skin.tamberlow.mythic");
    EXPECT_EQ(skin.packageIcon, "skinpack.tamberlow.mythic");
    EXPECT_EQ(skin.backgrounds[0], "Tamberlow_Mythic_Wide");
    engine::Object* tiles = shop->skinPanelView.skinViewsParent.Get();
    ASSERT_EQ(tiles->childCount(), 1u);
    EXPECT_EQ(tiles->child(0).transform().localPosition, SkinController::kPosition);

    // Six left lists the paladin too; a skin the player owns is not offered.
    SetStock("skin.paladin.mythic", 6);
    // Grants the skin directly on the backend, past the shop, so the client knows nothing of it
    // yet. A refused grant is turned into a failed outcome, which the assertion on granted then
    // catches.
    auto granted = world.sandbox().RunAs(playFabId, [](sandbox::FunctionContext& context) {
        return context.inventory().GrantItem("Skin", "skin.tamberlow.mythic").ok()
                   ? sandbox::FunctionOutcome::Value(true)
                   : sandbox::FunctionOutcome::Fail("x", "not granted");
    });
    ASSERT_FALSE(granted.error());
    // The shop judges ownership by the client's inventory, so that has to be refreshed before the
    // list is built again.
    game::PlayfabManager::Instance()->UpdatePlayerInventory();
    engine.RunFor(1.0);
    // Runs the listing again over the catalogue result already held. The single entry expected
    // shows that the old list is replaced: the paladin came in with its new stock and Tamberlow
    // went out as owned.
    shop->Setup(opener->result, {});
    EXPECT_EQ(Listed(*shop), std::vector<std::string>{"skinpack.paladin.mythic"});
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(SkinShopTest, OpenedBeforeTheCatalogueArrivesItListsTheSkinsWhenItDoes) {
    // The delay must be in place before the opener is built, since building it starts the
    // catalogue read. After one frame the answer is then still on its way.
    world.backend().SetLatency(1.0);
    MakeOpener();
    engine.RunFrames(1);
    ASSERT_FALSE(opener->result.has_value());
    opener->OpenSkinPanel();
    ASSERT_TRUE(engine.RunUntil([] { return SkinController::Instance() != nullptr; }, 3.0));
    // The controller exists first with an empty list and fills it when the catalogue arrives.
    // Waiting for the instance alone would therefore be too early.
    ASSERT_TRUE(
        engine.RunUntil([&] { return !SkinController::Instance()->skinData.SkinPrices.empty(); }, 5.0));
    EXPECT_EQ(Listed(*SkinController::Instance()), std::vector<std::string>{"skinpack.tamberlow.mythic"});
}

TEST_F(SkinShopTest, ChoosingASkinPreviewsItsModelOnItsBackground) {
    // Nine left puts the paladin above the floor, so there are two skins to switch between.
    SetStock("skin.paladin.mythic", 9);
    MakeOpener();
    engine.RunFor(0.5);
    // 2400 by 1080 is a ratio of about 2.22, for which the wide background is expected. The 1600
    // by 1200 set further down is about 1.33 and expects the name without "Wide".
    game::BackGroundAdjuster::SetScreenSize(2400, 1080);
    SkinController* shop = Open();
    ASSERT_EQ(Listed(*shop).size(), 2u);
    auto& view = shop->skinPanelView;
    // Both entries are copied, so the clicks below do not depend on the shop's list staying
    // unchanged.
    const game::SkinPrice tamberlow = shop->skinData.SkinPrices[0];
    const game::SkinPrice paladin = shop->skinData.SkinPrices[1];
    view.ClickSkin(tamberlow);
    // Models are kept under the skin's id. This pointer is used again after the other skin has
    // been shown, which works because a model is hidden and not destroyed.
    game::UnitSkin* first = view.unitSkins["skin.tamberlow.mythic"].Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name(), "skin.tamberlow.mythic");
    EXPECT_EQ(first->gameObject().transform().localPosition, SkinController::kPosition);
    EXPECT_TRUE(view.skinPreview.Get()->activeSelf());
    EXPECT_EQ(view.gemPrices.Get()->text, "10$");
    EXPECT_EQ(view.skinName.Get()->text, "Mythic Tamberlow");
    EXPECT_EQ(view.skinLore.Get()->text,
              "Tamberlow as the songs tell him: clad in starlight, never once defeated.");
    EXPECT_EQ(view.backGroundAdjuster.Get()->backgroundImage.Get()->sprite, "Tamberlow_Mythic_Wide");

    // The size changes before the click because the background is chosen when a skin is chosen.
    game::BackGroundAdjuster::SetScreenSize(1600, 1200);
    view.ClickSkin(paladin);
    EXPECT_FALSE(first->gameObject().activeSelf());
    // The effect hangs under the preview camera beside the models, so hiding the previous model
    // must not simply switch off every child there.
    engine::Object* glow = view.previewCamera.Get()->Find("Glow");
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->activeSelf()); // particle effects stay
    EXPECT_EQ(view.gemPrices.Get()->text, "15$");
    EXPECT_EQ(view.backGroundAdjuster.Get()->backgroundImage.Get()->sprite, "Paladin_Mythic");

    // Counted once both models exist. An unchanged count after returning to Tamberlow shows that
    // the kept model was switched on again and no third one built.
    const std::size_t models = view.previewCamera.Get()->childCount();
    view.ClickSkin(tamberlow);
    EXPECT_EQ(view.previewCamera.Get()->childCount(), models); // the same model again
    EXPECT_TRUE(first->gameObject().activeSelf());
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(SkinShopTest, BuyingChecksTheStockAgainAndTheBackendGrantsTheSkinOnce) {
    // The item records are needed for the reward's name and the owned items at the end, and the
    // purchasing service must be initialised before a payment can be tried.
    LoadItemModel();
    Initialise();
    MakeOpener();
    engine.RunFor(0.5);
    SkinController* shop = Open();
    ASSERT_EQ(Listed(*shop).size(), 1u);
    const game::SkinPrice skin = shop->skinData.SkinPrices[0];
    shop->skinPanelView.ClickSkin(skin);

    // Its stock document gone: nothing happens.
    world.documents().Delete("ItemsDropRate", "skin.tamberlow.mythic");
    engine.RunFrames(1);
    // The button still accepts the click, since the shop's list was built while the document
    // existed. The stock is looked up anew after the click, and without a document the purchase
    // ends there silently.
    ASSERT_TRUE(shop->skinPanelView.buyButton.Get()->Click());
    engine.RunFor(1.0);
    EXPECT_EQ(PopupText(), "");
    EXPECT_TRUE(world.iap().purchaseCalls().empty());

    // Fallen to the floor since it was listed: "Stock Empty", nothing bought.
    SetStock("skin.tamberlow.mythic", 5);
    ASSERT_TRUE(shop->skinPanelView.buyButton.Get()->Click());
    engine.RunFor(1.0);
    EXPECT_EQ(PopupText(), SkinController::kStockEmpty);
    EXPECT_TRUE(world.iap().purchaseCalls().empty());
    // Hides the message so that the next check of the pop-up's text cannot be met by this old one.
    game::PopupHandler::Instance()->view.popup->SetActive(false);

    // A declined payment says so and grants nothing.
    SetStock("skin.tamberlow.mythic", 6);
    // Only the next purchase fails. The click after this one is paid without anything being reset,
    // and the stock of 6 is above the floor of 5, so both attempts get past the stock check.
    world.iap().FailNextPurchase(PurchaseFailureReason::UserCancelled);
    ASSERT_TRUE(shop->skinPanelView.buyButton.Get()->Click());
    engine.RunFor(1.0);
    EXPECT_EQ(PopupText(), "Purchase Failed: UserCancelled");
    // The backend is asked to grant only after the payment has succeeded, so a declined payment
    // leaves no call.
    EXPECT_TRUE(CallsNamed("BuyMythicSkin").empty());
    game::PopupHandler::Instance()->view.popup->SetActive(false);

    ASSERT_TRUE(shop->skinPanelView.buyButton.Get()->Click());
    // The reward screen is the last visible step of a purchase. The extra second lets the
    // inventory refresh and the reports finish before they are checked.
    ASSERT_TRUE(engine.RunUntil([] { return game::RewardController::Instance() != nullptr; }, 5.0));
    engine.RunFor(1.0);
    // One call in spite of four clicks: only the paid one reached the backend. The argument is
    // itself JSON text passed as a string, hence the second layer of escaped quotation marks.
    EXPECT_EQ(CallsNamed("BuyMythicSkin"),
              std::vector<std::string>{
                  R"("{\"itemId\":\"skinpack.tamberlow.mythic\",\"catalog\":\"Skin\",\"amount\":0}")"});
    // The sale took the stock from 6 to 5. That is the floor, so the skin would now count as sold
    // out.
    EXPECT_EQ(
        world.documents().Read("ItemsDropRate", "skin.tamberlow.mythic").value().value("remainItems", 0), 5);
    EXPECT_EQ(game::RewardController::Instance()->rewardView.rewardName.Get()->text, "Mythic Tamberlow");
    EXPECT_EQ(PopupText(), "");
    const auto& events = world.analytics().events();
    // The positions matter below: the revenue event is second and the business event third.
    // std::get throws if an event of another kind stands there.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(
        std::get<platform::analytics::BusinessEvent>(events[2]),
        (platform::analytics::BusinessEvent{"USD", 10, "Skin", "skinpack.tamberlow.mythic", "SkinShop"}));
    // The revenue reported is 8.5, while the business event carries the list price of 10.
    EXPECT_EQ(std::get<sandbox::RecordingAnalytics::RevenueEvent>(events[1]).revenue, 8.5);
    const auto owned = game::PlayerInventory::GetOwnedItems();
    ASSERT_TRUE(owned);
    // What was bought is the bundle, but what the player must own is the skin inside it, and
    // exactly once.
    EXPECT_EQ(std::count_if(owned->begin(), owned->end(),
                            [](const auto& item) { return item.itemId == "skin.tamberlow.mythic"; }),
              1);
    EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());
}

} // namespace
} // namespace shops_test
