// The wallet panel over a signed-in player who owns tradable items and transfer potions and has linked a
// wallet: the list and the pick, the hold on the real-time clock, the mint and its refusals, and the
// history rows with their links.
#include "wallet/WalletController.h"

#include "backend/LoginManager.h"
#include "backend/Profile.h"
#include "core/Settings.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/PointerTrigger.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "heroes/HeroTestWorld.h"
#include "sandbox/backend/CurrencyRecharge.h"
#include "sandbox/backend/MintFunctions.h"
#include "sandbox/backend/WalletFunctions.h"
#include "wallet/WalletData.h"
#include "wallet/WalletHistoryView.h"
#include "wallet/WalletItemView.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using game::WalletController;
using game::WalletHistoryView;
using game::WalletItemView;
using heroes_test::HeroWorld;

// Runs the wallet panel from a picked tile to the backend's answer, and checks the panel, the
// sandbox store and the calls sent. The linked address lives in two places, the backend's internal
// data and the client's profile, and the refusal cases change one without the other. Items and
// potions are written straight into the store, so the client learns of them only when it reads the
// inventory again. Backend calls are collected from the engine's journal; tests clear that list
// before the step whose calls they count.
constexpr const char* kLinked = "0x7E5F4552091A69125d5DfCb7b8C2659029395Bdf";

struct WalletControllerTest : ::testing::Test {
    HeroWorld heroes;
    engine::Engine& engine = heroes.engine;
    std::string axe;
    std::string staff;
    std::vector<engine::Json> calls;

    void SetUp() override {
        heroes.LoadTitleItems();
        // The player gets two axes, a staff and a sword. Two axes of the same id make sure that a
        // pick and a mint go by instance id, not by item id.
        axe = Grant("Axe_NFT");
        Grant("Axe_NFT");
        staff = Grant("Staff_NFT");
        Grant("Sword_Common");
        SetPotions(2);
        // This is the backend's record of the linked wallet, and the next line is the client's
        // copy. A mint needs both to agree.
        heroes.store().SetData(heroes.playFabId, sandbox::DataKind::Internal, sandbox::kWalletAddressKey,
                               kLinked, "Private", sandbox::SandboxBackend::Now());
        game::Profile::SetWalletAddress(kLinked);
        protocol::ProfileData profile;
        profile.playerName = "Aldric";
        profile.playerId = heroes.playFabId;
        game::Profile::Setup(profile, false);
        // The read comes after the grants and the potions, which bypass the client; an earlier one
        // would leave the panel without them.
        Refresh();
        // Set last, so the calls made while preparing the player are not collected. Each journal
        // line is one JSON object, and entries of other kinds are dropped.
        engine.journal().SetSink([this](const std::string& line) {
            const engine::Json entry = engine::Json::parse(line);
            if (entry.value("kind", "") == "backend.call")
                calls.push_back(entry);
        });
    }
    // The sink writes into calls, which is destroyed before heroes because it is declared later.
    // Without this line, a journal entry written while the world shuts down would reach a dead
    // vector.
    void TearDown() override { engine.journal().SetSink({}); }

    // A failed grant marks the test as failed and gives an empty id, so value() is not read from
    // an error.
    std::string Grant(const std::string& itemId) {
        auto granted = heroes.Inventory().GrantItem("Weapons", itemId);
        EXPECT_TRUE(granted.ok());
        return granted.ok() ? granted.value().ItemInstanceId : "";
    }
    void SetPotions(std::int64_t amount) {
        heroes.store().SetBalance(heroes.playFabId, sandbox::kTransferPotion, {amount, {}});
    }
    // A player without a balance entry counts as having 0 potions.
    std::int64_t Potions() {
        const auto balance = heroes.store().GetBalance(heroes.playFabId, sandbox::kTransferPotion);
        return balance ? balance->amount : 0;
    }
    void Refresh() {
        bool done = false;
        game::PlayfabManager::Instance()->UpdatePlayerInventory(
            [&](const platform::backend::GetUserInventoryResult&) { done = true; });
        // A failed ASSERT leaves only this helper; the calling test runs on, though it is already
        // marked as failed.
        ASSERT_TRUE(engine.RunUntil([&] { return done; }, 5.0));
    }
    long Sent(const std::string& name) const {
        return std::count_if(calls.begin(), calls.end(),
                             [&](const engine::Json& call) { return call.value("name", "") == name; });
    }

    WalletController& Open() {
        EXPECT_TRUE(heroes.world.screens().Open(WalletController::kSceneName, true));
        engine.RunFor(1.0);
        engine::Scene* scene = engine.scenes().GetSceneByName(WalletController::kSceneName);
        return *scene->root(0).GetComponent<WalletController>();
    }
    // Returns the views in child order and skips children without one, so an index into the result
    // can differ from the child's index.
    template <class View> std::vector<View*> Children(const engine::Handle<engine::Object>& parent) {
        std::vector<View*> views;
        for (std::size_t i = 0; i < parent->childCount(); ++i)
            if (View* view = parent->child(i).template GetComponent<View>())
                views.push_back(view);
        return views;
    }
    // Picks the tile of the item with this instance id.
    void Pick(WalletController& wallet, const std::string& instanceId) {
        const auto& items = wallet.walletData.GetItems();
        const auto at = std::find_if(items.begin(), items.end(),
                                     [&](const auto& item) { return item.uniqueId == instanceId; });
        ASSERT_NE(at, items.end());
        auto tiles = Children<WalletItemView>(wallet.walletView.itemsContentParent);
        // The panel draws one tile per item in the same order, so an item's position in the data
        // also names its tile. Equal sizes guard that mapping before it is used as an index.
        ASSERT_EQ(tiles.size(), items.size());
        tiles[static_cast<std::size_t>(at - items.begin())]->button->onClick.Invoke();
    }
    engine::PointerTrigger& Confirm(WalletController& wallet) {
        // The hold needs a separate press and release, so the confirm button is reached through
        // its PointerTrigger and not through onClick.
        return *wallet.walletView.confirmObject->Find("ConfirmButton")
                    ->GetComponent<engine::PointerTrigger>();
    }
};

TEST(WalletDataTest, OnlyTradableItemsNotYetOnTheChainAreListed) {
    struct Case {
        const char* type;
        bool isCrypto;
        bool listed;
    };
    // Of the four cases only an "NFT" with isCrypto false is listed: the flag alone takes an item
    // off the list, and so does any of the other types tried.
    for (const Case& c : {Case{"NFT", false, true}, Case{"NFT", true, false}, Case{"", false, false},
                          Case{"Potion", false, false}}) {
        SCOPED_TRACE(std::string(c.type) + (c.isCrypto ? " on the chain" : ""));
        protocol::InventoryItem item;
        item.type = c.type;
        item.isCrypto = c.isCrypto;
        EXPECT_EQ(game::WalletData::Mintable(item), c.listed);
    }
    protocol::InventoryItem untyped;
    EXPECT_FALSE(game::WalletData::Mintable(untyped));
    game::WalletData data;
    // AddData does not filter: it keeps an item that Mintable turns down. GetItemAt answers an
    // index past the end with null.
    data.AddData(untyped);
    EXPECT_NE(data.GetItemAt(0), nullptr);
    EXPECT_EQ(data.GetItemAt(1), nullptr);
}

TEST_F(WalletControllerTest, TheListShowsTheTradableItemsAndAPickAllowsTheWithdraw) {
    WalletController& wallet = Open();
    const game::WalletView& view = wallet.walletView;
    EXPECT_EQ(view.walletAddressText->text, kLinked);
    EXPECT_EQ(view.vipLevelText->text, "VIP" + std::to_string(game::Profile::GetCurrentVip().level));
    EXPECT_EQ(view.withdrawLimit->text, std::to_string(game::Profile::GetCurrentVip().withdrawal));
    // The 2 is the potion balance from SetUp, shown with a line break before the word.
    EXPECT_EQ(view.withdrawAmount->text, "2\nOwned");

    // The two axes and the staff, in the inventory's order; the sword is no tradable item.
    const auto& items = wallet.walletData.GetItems();
    // Four grants less the sword leave three.
    ASSERT_EQ(items.size(), 3u);
    auto tiles = Children<WalletItemView>(view.itemsContentParent);
    ASSERT_EQ(tiles.size(), 3u);
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].itemId.value_or(""));
        // An item that cannot be transferred keeps its tile, but greyed and with its button off.
        EXPECT_EQ(tiles[i]->button->interactable, items[i].transferable);
        EXPECT_EQ(tiles[i]->image->color,
                  (items[i].transferable ? engine::Color::White() : engine::Color{0.5f, 0.5f, 0.5f, 1}));
        EXPECT_EQ(tiles[i]->stacksText->text, std::to_string(items[i].count));
    }
    EXPECT_FALSE(view.withdrawButton->interactable);

    Pick(wallet, axe);
    EXPECT_EQ(wallet.selectedId, axe);
    EXPECT_TRUE(view.withdrawButton->interactable);
    EXPECT_EQ(view.withdrawNames[0]->text, "Chain-Forged Axe");
    // The picked axe was granted first and the list keeps the inventory's order, so its tile is
    // number 0.
    EXPECT_EQ(view.withdrawImages[0]->sprite, tiles[0]->image->sprite);

    // Without potions the same pick leaves the withdraw off.
    // A change of the app's focus reads the inventory again and draws the list.
    SetPotions(0);
    engine.application().SetFocus(false);
    engine.RunFor(2.0);
    EXPECT_EQ(view.withdrawAmount->text, "0\nOwned");
    // The pick is looked up anew because the list was drawn again; tiles found before the focus
    // change may no longer be the ones on show.
    Pick(wallet, axe);
    EXPECT_FALSE(view.withdrawButton->interactable);
}

TEST_F(WalletControllerTest, AHeldConfirmMintsAfterNineStepsAndTheListAndHistoryFollow) {
    WalletController& wallet = Open();
    Pick(wallet, axe);
    wallet.walletView.withdrawButton->onClick.Invoke();
    ASSERT_TRUE(wallet.walletView.confirmObject->activeSelf());
    calls.clear();
    // Press only starts the hold; the steps advance while the engine runs, and the release comes
    // further down.
    ASSERT_TRUE(Confirm(wallet).Press());
    const double pressed = engine.clock().realtimeSinceStartup();
    // Nine steps of 0.1 s and a frame each: nothing is sent before 0.9 s of holding.
    engine.RunFor(0.85);
    EXPECT_EQ(Sent("MintItem"), 0);
    EXPECT_GT(wallet.walletView.confirmLoader->fillAmount, 0.7f);
    ASSERT_TRUE(engine.RunUntil([&] { return Sent("MintItem") == 1; }, 1.0));
    const double held = engine.clock().realtimeSinceStartup() - pressed;
    EXPECT_GE(held, 0.9);
    // The upper bound allows two frames of 1/60 s for each of the nine steps and 0.02 s of slack:
    // 0.9 + 0.3 + 0.02 = 1.22 s.
    EXPECT_LT(held, 0.9 + 9 * 2 / 60.0 + 0.02);
    // The loader is already empty while the button is still held, so the reset comes from
    // finishing the hold and not from the release.
    EXPECT_EQ(wallet.walletView.confirmLoader->fillAmount, 0);
    Confirm(wallet).Release();

    // The search can be dereferenced unchecked because the wait above has just found exactly one
    // such call.
    const engine::Json& mint = *std::find_if(calls.begin(), calls.end(), [](const engine::Json& call) {
        return call.value("name", "") == "MintItem";
    });
    // The argument may be logged as JSON text or as an object, and both are brought to one form.
    // It is copied before the engine runs again, since further calls can grow the vector and leave
    // the reference to its entry dangling.
    const engine::Json argument = mint["argument"].is_string()
                                      ? engine::Json::parse(mint["argument"].get<std::string>())
                                      : mint["argument"];
    // The item id and the crypto id differ for the axe, so swapping the two fields would be
    // noticed.
    EXPECT_EQ(
        argument,
        (engine::Json{{"walletAddress", kLinked}, {"itemId", "Axe_NFT"}, {"cryptoId", "Axe_NFT_Token"}}));
    engine.RunFor(3.0);
    const game::WalletView& view = wallet.walletView;
    EXPECT_TRUE(view.feedbackPanel->activeSelf());
    EXPECT_EQ(view.feedbackName->text, "Chain-Forged Axe");
    EXPECT_EQ(view.feedbackText->text, engine.localization().Translate("Wallet_MintSuccess"));
    // Rules out that the check above passes only because a missing translation gave the key itself
    // back on both sides.
    EXPECT_NE(view.feedbackText->text, "Wallet_MintSuccess");
    EXPECT_FALSE(view.confirmObject->activeSelf());
    EXPECT_FALSE(view.withdrawButton->interactable);
    EXPECT_FALSE(heroes.Loading());
    // One mint costs one potion: 2 in SetUp, 1 now, both in the store and on the panel.
    EXPECT_EQ(Potions(), 1);
    EXPECT_EQ(view.withdrawAmount->text, "1\nOwned");
    // One axe left in the list; one row of history.
    ASSERT_EQ(wallet.walletData.GetItems().size(), 2u);
    // The axe that is gone must be the picked instance; the other axe has the same item id and
    // stays.
    EXPECT_NE(wallet.walletData.GetItems()[0].uniqueId, axe);
    auto rows = Children<WalletHistoryView>(view.historyContentParent);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->statusText->text, "Success");
    const auto events = heroes.world.analytics().attributionEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().token, game::Settings::Current().walletMintEventToken);
    EXPECT_EQ(events.back().parameters.at("playerid"), heroes.playFabId);
}

TEST_F(WalletControllerTest, ALetGoBeforeTheEndResetsTheLoaderAndMintsNothing) {
    WalletController& wallet = Open();
    Pick(wallet, axe);
    wallet.walletView.withdrawButton->onClick.Invoke();
    calls.clear();
    ASSERT_TRUE(Confirm(wallet).Press());
    engine.RunFor(0.5);
    EXPECT_GT(wallet.walletView.confirmLoader->fillAmount, 0.3f);
    Confirm(wallet).Release();
    EXPECT_EQ(wallet.walletView.confirmLoader->fillAmount, 0);
    // A hold that was let go leaves currentTime below zero, unlike one that has just begun at its
    // first step.
    EXPECT_LT(wallet.currentTime, 0);
    // Two more seconds are longer than a whole hold, so steps still running after the release
    // would have sent the mint by now.
    engine.RunFor(2.0);
    EXPECT_EQ(Sent("MintItem"), 0);
    EXPECT_EQ(wallet.walletView.confirmLoader->fillAmount, 0);
    // A new press starts again from the first step.
    ASSERT_TRUE(Confirm(wallet).Press());
    // If the first 0.5 s still counted, this press would reach 1.0 s, beyond the 0.9 s a mint
    // needs. Nothing sent shows that the hold began anew.
    engine.RunFor(0.5);
    EXPECT_EQ(Sent("MintItem"), 0);
    ASSERT_TRUE(engine.RunUntil([&] { return Sent("MintItem") == 1; }, 1.0));
}

TEST_F(WalletControllerTest, RefusedMintsShowTheirMessageAndChargeNothing) {
    struct Case {
        const char* name;
        std::function<void(WalletControllerTest&)> arrange;
        std::string item;
        std::string_view message;
    };
    const Case cases[] = {
        {"no potion", [](WalletControllerTest& t) { t.SetPotions(0); }, "axe", sandbox::kNoTransferPotion},
        {"another address",
         [](WalletControllerTest&) {
             // Only the client's address changes; the backend still has kLinked on record and so
             // refuses the mint.
             game::Profile::SetWalletAddress("0x2B5AD5c4795c026514f8317c7a215E218DcCD6cF");
         },
         "axe", sandbox::kNotTheLinkedWallet},
        {"no linked wallet",
         [](WalletControllerTest& t) {
             // The reverse of the case before: the client still sends its address, but the backend
             // has none on record.
             t.heroes.store().RemoveData(t.heroes.playFabId, sandbox::DataKind::Internal,
                                         sandbox::kWalletAddressKey);
         },
         "axe", sandbox::kNoLinkedWallet},
        {"not transferable", [](WalletControllerTest&) {}, "staff", sandbox::kNotMintable},
    };
    WalletController& wallet = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*this);
        // Read after the case is arranged, because the first case sets the balance to 0 itself;
        // the check is that the mint changes nothing from there.
        const std::int64_t potions = Potions();
        calls.clear();
        // The direct call passes by the buttons, which would be off without potions or for the
        // staff, so that the backend's own refusal is what gets tested.
        wallet.MintItem(c.item == "axe" ? axe : staff);
        EXPECT_TRUE(heroes.Loading());
        engine.RunFor(1.0);
        EXPECT_EQ(Sent("MintItem"), 1);
        EXPECT_EQ(heroes.PopupText(), c.message);
        EXPECT_FALSE(heroes.Loading());
        EXPECT_FALSE(wallet.walletView.feedbackPanel->activeSelf());
        EXPECT_EQ(Potions(), potions);
        EXPECT_EQ(wallet.walletData.GetItems().size(), 3u);
        // Everything a case may have altered is put back whichever case ran: the backend's record,
        // the client's address and the potions. The next case then differs from a good mint in one
        // point only.
        heroes.world.sandbox().store().SetData(heroes.playFabId, sandbox::DataKind::Internal,
                                               sandbox::kWalletAddressKey, kLinked, "Private",
                                               sandbox::SandboxBackend::Now());
        game::Profile::SetWalletAddress(kLinked);
        SetPotions(2);
    }
    // Nothing picked or found: nothing is sent and the overlay goes.
    calls.clear();
    wallet.MintItem("");
    // An empty id and an id that matches no item both end before the backend is called.
    wallet.MintItem("no-such-instance");
    engine.RunFor(1.0);
    EXPECT_EQ(Sent("MintItem"), 0);
    EXPECT_FALSE(heroes.Loading());
}

TEST_F(WalletControllerTest, AMintThatDoesNotGetThroughOrAnswersNothingFreesTheScreen) {
    WalletController& wallet = Open();
    // The call itself fails here, which gives the timeout message. Further down the call gets
    // through but carries no result, and there only the overlay has to go.
    heroes.world.backend().FailNext("MintItem");
    wallet.MintItem(axe);
    engine.RunFor(1.0);
    EXPECT_EQ(heroes.PopupText(), WalletController::kMintTimeout);
    EXPECT_FALSE(heroes.Loading());
    EXPECT_TRUE(heroes.world.log().Contains("MintItem did not get through"));

    heroes.world.backend().NoResultNext("MintItem");
    wallet.MintItem(axe);
    engine.RunFor(1.0);
    EXPECT_FALSE(heroes.Loading());
    // Neither mint took a potion, so the balance is still the 2 from SetUp.
    EXPECT_EQ(Potions(), 2);
    EXPECT_FALSE(wallet.walletView.feedbackPanel->activeSelf());
}

TEST_F(WalletControllerTest, TheHistoryHasARowPerKnownItemWithItsLinks) {
    // Status "1" reads as Success and "0" as Failed. The third entry names a cryptoId that belongs
    // to no known item: it stays in the data, so three entries give two rows.
    const std::string history =
        R"({"Items":[{"hash":"0xaa","timeStamp":"2026-01-15 11:00:00","status":"1","address":"a","cryptoId":"Axe_NFT_Token"},)"
        R"({"hash":"0xbb","timeStamp":"2026-01-15 11:30:00","status":"0","address":"a","cryptoId":"Staff_NFT"},)"
        R"({"hash":"0xcc","timeStamp":"2026-01-15 11:45:00","status":"1","address":"a","cryptoId":"Nothing"}]})";
    // Stored before the panel opens, because the panel reads the history while it opens.
    heroes.store().SetData(heroes.playFabId, sandbox::DataKind::ReadOnly, "TransactionHistory", history,
                           "Private", sandbox::SandboxBackend::Now());
    // The space in the name puts the escaping of the mail's subject to the test.
    game::LoginManager::Instance()->thePlayerName = "Sir Aldric";
    WalletController& wallet = Open();
    EXPECT_EQ(wallet.walletData.GetTransactionHistories().size(), 3u);
    auto rows = Children<WalletHistoryView>(wallet.walletView.historyContentParent);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->addressText->text, "0xaa");
    EXPECT_EQ(rows[0]->timeStampText->text, "2026-01-15 11:00:00");
    EXPECT_EQ(rows[0]->statusText->text, "Success");
    EXPECT_EQ(rows[1]->statusText->text, "Failed");

    // Held by reference, so the link opened by the second button shows up in it as well.
    const auto& opened = engine.application().openedUrls();
    rows[0]->openUrl->onClick.Invoke();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), game::Settings::Current().chainExplorerUrl + "tx/0xaa");
    rows[1]->reportButton->onClick.Invoke();
    const std::string playerId = game::LoginManager::Instance()->GetPlayerID();
    // Unescaped, the subject is "Bug Report: Sir Aldric[id]" with the player's id in the brackets.
    // The body names the row's hash and its shown status, with %0D%0A as the line break. The &
    // between the two fields must stay bare, or the body would become part of the subject.
    EXPECT_EQ(opened.back(),
              "mailto:" + game::Settings::Current().supportMailAddress +
                  "?subject=Bug%20Report%3A%20Sir%20Aldric%5B" + playerId +
                  "%5D&body=My%20Body%0D%0A%20There%20is%20problem%20with%20my%20minted%20item%"
                  "20of%20address%200xbb%2C%20it%20stuck%20at%20status%20of%20Failed");
}

TEST_F(WalletControllerTest, AHistoryThatDoesNotReadOrLoadDrawsNothing) {
    heroes.store().SetData(heroes.playFabId, sandbox::DataKind::ReadOnly, "TransactionHistory", "{not json",
                           "Private", sandbox::SandboxBackend::Now());
    WalletController& wallet = Open();
    EXPECT_TRUE(wallet.walletData.GetTransactionHistories().empty());
    EXPECT_EQ(wallet.walletView.historyContentParent->childCount(), 0u);
    // A history that is no valid JSON is only logged, without a popup, whereas the failed call
    // below does show a message to the player.
    EXPECT_TRUE(heroes.world.log().Contains("is no list of mints"));
    EXPECT_EQ(heroes.PopupText(), "");

    heroes.world.backend().FailNext("GetUserReadOnlyData");
    // FillData reads the history again on the open panel, so the one failure set up above hits
    // this read.
    wallet.FillData();
    engine.RunFor(1.0);
    EXPECT_EQ(heroes.PopupText(), WalletController::kHistoryTimeout);
    EXPECT_EQ(wallet.walletView.historyContentParent->childCount(), 0u);
}

TEST(WalletViewTest, EscapingWritesSpacesAsPercentTwentyAndKeepsAHashInItsSegment) {
    // A plus sign has to be escaped as well, since a bare one is often read back as a space.
    EXPECT_EQ(game::WalletView::MyEscapeURL("a b+c"), "a%20b%2Bc");
    EXPECT_EQ(game::WalletView::MyEscapeURL(""), "");
    const std::string explorer = game::Settings::Current().chainExplorerUrl;
    EXPECT_EQ(WalletHistoryView::ExplorerUrl("0x12ab"), explorer + "tx/0x12ab");
    // With the slash, question mark, equals sign and # escaped, the whole hash stays one path
    // segment after tx/; left bare, they would start a new path, query or fragment.
    EXPECT_EQ(WalletHistoryView::ExplorerUrl("../address/0x1?a=b#c"),
              explorer + "tx/..%2Faddress%2F0x1%3Fa%3Db%23c");
}

} // namespace
