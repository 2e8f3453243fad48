// The armory: what each tab lists, the heroes wearing the chosen item, the smelt button's rules, the smelt
// amount's caps, the runes asked for and granted by prestige, the backend's refusal and the prestige the
// rune table does not reach.
#include "HeroTestWorld.h"

#include "core/LoadingManager.h"
#include "engine/Button.h"
#include "engine/Scene.h"
#include "engine/Toggle.h"
#include "heroes/ArmoryManager.h"
#include "heroes/HeroItemHandler.h"
#include "heroes/InventoryItemHandler.h"
#include "protocol/ResponseBody.h"
#include "protocol/SmeltRequest.h"

#include <gmock/gmock.h>

namespace heroes_test {
namespace {

using game::ArmoryManager;
using game::InventoryItemHandler;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds one catalog row that differs only in id, category and name. The id doubles as the sprite
// name, and the attack of 40 is a fixed filler that no armory test reads back.
game::ItemDB Record(const char* id, const char* category, const char* name) {
    game::ItemDB record;
    record.itemID = id;
    record.weaponName = name;
    record.category = category;
    record.heroClass = "All";
    record.Rarity = "Rare";
    record.itemSprite = id;
    record.attack = 40;
    return record;
}

// A weapon that differs from the plain records in its type as well as its id and name. The smelt
// tests use it to show that the "NFT" type hides the button even at prestige 0, where a common
// sword offers it.
game::ItemDB TokenRecord() {
    game::ItemDB record = Record("Token_NFT", "Weapons", "Token");
    record.type = "NFT";
    return record;
}

// Each test seeds the sandbox with Give and Wear, then calls Open, which copies that state into
// the client and builds the armory from it. Three heroes exist so that up to three of them can
// wear copies of the same item.
struct ArmoryTest : ::testing::Test, HeroWorld {
    std::string tamberlow, barbarian, mage;

    void SetUp() override {
        tamberlow = AddHero("Tamberlow");
        barbarian = AddHero("Barbarian");
        mage = AddHero("Mage");
        // The category of a record decides its kind, not its id: "Axe_Rare" is a ring here and
        // "Bow_Legendary" a necklace. The rune is present to prove it is left out, and the hood
        // and the token to prove that they cannot be smelted.
        game::PlayerInventory::UpdateItemsDB(
            {Record("Sword_Common", "Weapons", "Sword"), Record("Axe_Rare", "Rings", "Ring"),
             Record("Bow_Legendary", "Necklaces", "Amulet"), Record("Staff_Epic", "Runes", "Rune"),
             Record("Hood_000", "Weapons", "Old hood"), TokenRecord()},
            {}, {});
    }

    // An instance of the player's with copies and a prestige, straight into the sandbox.
    std::string Give(const std::string& itemId, const std::string& instanceId, int copies, int prestige = 0) {
        // One instance stands for a whole stack, with RemainingUses as its number of copies. The
        // catalog version stays "Weapons" for rings and necklaces too.
        platform::backend::ItemInstance instance;
        instance.ItemId = itemId;
        instance.ItemInstanceId = instanceId;
        instance.CatalogVersion = "Weapons";
        instance.DisplayName = itemId;
        instance.RemainingUses = copies;
        // Prestige 0 writes no custom data at all, so these tests also cover an item without the
        // "ItemPrestige" key, which has to count as prestige 0.
        if (prestige > 0)
            instance.CustomData = {{"ItemPrestige", std::to_string(prestige)}};
        store().AddItem(playFabId, instance);
        return instanceId;
    }
    // The client's item model and roster from what the sandbox holds now.
    void Sync() {
        // The client works from its own copy of the items and the worn gear. A change made in the
        // sandbox after this point stays unknown to it until the next Sync or a refresh, which the
        // refusal test relies on.
        game::PlayerInventory::UpdatePlayerPlayfabItems(Inventory().Items());
        game::PlayerInventory::UpdatePlayerInventory();
        ASSERT_TRUE(LoadRoster());
    }
    // Give and Wear have to come before this call, because the client model is filled first and
    // the scene is then built from it. The frames let the scene load and the first tab fill. An
    // ASSERT in a helper leaves just that helper, so the calling test still runs on.
    void Open() {
        Sync();
        game::LoadingManager::Instance()->Open(ArmoryManager::kSceneName);
        engine.RunFrames(5);
        ASSERT_NE(Armory(), nullptr);
    }
    // Looks the manager up afresh on each call instead of keeping a pointer, since closing or
    // rebuilding the armory replaces the object. It gives null while the scene or its root is
    // absent, and the helpers below dereference the result, so they need an opened armory.
    ArmoryManager* Armory() {
        engine::Scene* scene = engine.scenes().GetSceneByName(ArmoryManager::kSceneName);
        engine::Object* root = scene ? scene->FindRoot(ArmoryManager::kSceneName) : nullptr;
        return root ? root->GetComponent<ArmoryManager>() : nullptr;
    }
    // The two frames let the tab's tiles be replaced before a test reads them.
    void Tab(int tab) {
        Armory()->OnTabClicked(tab);
        engine.RunFrames(2);
    }
    // The tiles shown, each as "instance id xcopies shown" (a hidden count badge shows as x-).
    std::vector<std::string> Tiles() {
        // Entries keep the order in which the armory lists its tiles, so the tests can check order
        // as well as content. A showroom tile belongs to no owned instance and has an empty unique
        // id; it is named by its item id instead.
        std::vector<std::string> shown;
        for (const auto& [key, tile] : Armory()->itemsHistory) {
            InventoryItemHandler* handler = tile.Get();
            const auto& item = handler->item();
            const std::string id =
                item->uniqueId.value_or("").empty() ? item->itemId.value_or("") : item->uniqueId.value_or("");
            shown.push_back(
                id + " x" +
                (handler->itemCountObject->activeSelf() ? std::to_string(handler->itemCount) : "-"));
        }
        return shown;
    }
    // Throws rather than returning null, so a missing tile fails the test with its id in the
    // message. The refusal test also uses this to check that a rebuilt tile exists.
    InventoryItemHandler& Tile(const std::string& instanceId) {
        for (const auto& [key, tile] : Armory()->itemsHistory)
            if (tile.Get()->item()->uniqueId.value_or("") == instanceId)
                return *tile.Get();
        throw std::runtime_error("no tile " + instanceId);
    }
    void Choose(const std::string& instanceId) {
        Tile(instanceId).ItemButton()->onValueChanged.Invoke(true);
        engine.RunFrames(1);
    }
    // Reads the names from the rows on screen, so the result shows what the player sees for the
    // chosen item and not what the roster holds.
    std::vector<std::string> HeroRows() {
        std::vector<std::string> names;
        for (const auto& row : Armory()->equippedHistory)
            names.push_back(row.Get()->heroName->text);
        return names;
    }
    bool SmeltShown() { return Armory()->smeltButton->gameObject().activeSelf(); }
    std::string SmeltLabel() { return Armory()->smeltButtonText->text; }
    std::string Question() { return Armory()->smeltQuestionText->text; }
    // The balance is read from the sandbox, so a difference between two readings is what the
    // backend really granted.
    std::int32_t Runes() { return Inventory().Balances()["RN"]; }
    // Tells a removed instance, nullopt, from one that still has copies. An instance without a use
    // count is a single item and counts as 1.
    std::optional<std::int32_t> UsesLeft(const std::string& instanceId) {
        const auto instance = Inventory().FindItem(instanceId);
        if (!instance)
            return std::nullopt;
        return instance->RemainingUses.value_or(1);
    }
    // Confirms the smelt and waits for the reply and any refresh.
    void Smelt() {
        // The popup has to be open already, through a click on the smelt button. Asserting on
        // Click makes a button that does not take the press fail here instead of as a puzzling
        // balance later.
        ASSERT_TRUE(
            Armory()->gameObject().Find("SmeltPopup/SmeltConfirm")->GetComponent<engine::Button>()->Click());
        engine.RunFor(5.0);
    }
};

// Walks the split of three copies between the two tabs. With one worn, storage shows 3 - 1 = 2 and
// the equipped tab shows the sword without a count; with all three worn, storage has no tile left.
TEST_F(ArmoryTest, StorageShowsUnwornCopiesAndTheEquippedTabTheWearers) {
    struct Case {
        int worn;
        std::vector<std::string> storage;
        std::vector<std::string> equipped;
    };
    const std::vector<Case> cases = {
        {0, {"sword x3"}, {}}, {1, {"sword x2"}, {"sword x-"}}, {3, {}, {"sword x-"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.worn);
        // The rounds reuse one instance id, so the stack of the round before has to go first. In
        // the first round there is nothing to remove.
        store().RemoveItem(playFabId, "sword");
        Give("Sword_Common", "sword", 3);
        const std::string heroes[] = {tamberlow, barbarian, mage};
        // Writes the slot of all three heroes in each round, with an empty value for those who
        // wear nothing, so no round depends on what an earlier one left behind.
        for (int i = 0; i < 3; ++i)
            Wear(heroes[i], "Weapon", i < c.worn ? "sword" : "");
        Open();
        EXPECT_EQ(Tiles(), c.storage);
        Tab(ArmoryManager::kEquippedTab);
        EXPECT_EQ(Tiles(), c.equipped);
        if (c.worn > 0)
            EXPECT_EQ(HeroRows().size(), static_cast<std::size_t>(c.worn)); // the first tile is chosen
        // The next round calls Open again and needs a newly built armory, so this one is closed
        // and given frames to go away.
        Armory()->CloseArmory();
        engine.RunFrames(5);
    }
}

// Copies are merged by item and prestige, and the shared tile carries the id of the first
// instance. Prestige has to keep stacks apart because it decides what a copy is worth when
// smelted.
TEST_F(ArmoryTest, InstancesOfOneKindShareATileAndOnlyGearIsListed) {
    Give("Sword_Common", "sword-a", 2);
    Give("Sword_Common", "sword-b", 3);
    Give("Sword_Common", "sword-p", 1, 2); // another prestige: a tile of its own
    Give("Axe_Rare", "ring", 1);
    Give("Bow_Legendary", "necklace", 1);
    Give("Staff_Epic", "rune", 1); // runes are not the armory's
    // Of the 2 + 3 plain swords one is now worn, so the shared tile shows 2 + (3 - 1) = 4. The
    // worn copy belongs to "sword-b", and that is the id the equipped tab lists.
    Wear(barbarian, "Weapon", "sword-b");
    Open();
    // The second instance adds only the copies no hero wears.
    EXPECT_THAT(Tiles(), ElementsAre("sword-a x4", "sword-p x1", "ring x1", "necklace x1"));
    // The first tile is chosen on opening.
    EXPECT_EQ(Armory()->nameText->text, "Sword_Common");
    EXPECT_TRUE(SmeltShown());
    EXPECT_EQ(SmeltLabel(), "+10");
    EXPECT_FALSE(Armory()->equippedHeroesPanel->activeSelf());

    // Changing the tab also swaps the lower part of the screen: the smelt button gives way to the
    // list of wearers, because a worn item is not on offer for smelting.
    Tab(ArmoryManager::kEquippedTab);
    EXPECT_THAT(Tiles(), ElementsAre("sword-b x-"));
    EXPECT_THAT(HeroRows(), ElementsAre("Barbarian"));
    EXPECT_FALSE(SmeltShown());
    EXPECT_TRUE(Armory()->equippedHeroesPanel->activeSelf());
}

// Covers a tab with no first tile to choose. The details keep the last item, but the smelt button
// must not stay with them, or the player could be offered an item that is no longer listed.
TEST_F(ArmoryTest, AnEmptyTabLeavesTheDetailsAsTheyWere) {
    Give("Axe_Rare", "ring", 1);
    Open();
    ASSERT_EQ(Armory()->nameText->text, "Axe_Rare");
    // No hero wears the ring, so this tab is empty and nothing replaces the ring chosen on
    // opening.
    Tab(ArmoryManager::kEquippedTab);
    EXPECT_THAT(Tiles(), IsEmpty());
    EXPECT_EQ(Armory()->nameText->text, "Axe_Rare");
    // An empty storage offers no smelting of an item it does not show.
    store().RemoveItem(playFabId, "ring");
    // The armory stays open while the item model changes under it. Clicking the tab below makes it
    // list from the new model.
    Sync();
    Tab(ArmoryManager::kStorageTab);
    EXPECT_THAT(Tiles(), IsEmpty());
    EXPECT_FALSE(SmeltShown());
}

// The showroom follows the title data and not the player's items: nothing is owned here. The bow
// comes first although the catalog holds the sword before it, and the id without a catalog record
// is skipped instead of leaving an empty tile.
TEST_F(ArmoryTest, TheShowroomListsTheLimitedItemsInTheirOrder) {
    store().SetTitleData("ItemsDropRate",
                         R"({"Items":[{"itemID":"Bow_Legendary","totalItems":10,"remainItems":4},)"
                         R"({"itemID":"Unknown_Item"},{"itemID":"Sword_Common"}]})");
    Open();
    Tab(ArmoryManager::kShowRoomTab);
    EXPECT_THAT(Tiles(), ElementsAre("Bow_Legendary x-", "Sword_Common x-"));
    // With no owned instance the name comes from the catalog record, "Amulet". An owned item shows
    // its display name instead, which Give sets to the item id.
    EXPECT_EQ(Armory()->nameText->text, "Amulet");
    EXPECT_EQ(Armory()->typeText->text, "Necklaces");
    EXPECT_FALSE(SmeltShown());
}

TEST_F(ArmoryTest, TheDescriptionCarriesTheEffectsPowerOrPercentageOrNeither) {
    // The armory can open with no items at all. The cases then feed hand-made items straight to
    // the details screen, so no tile or stored item is needed.
    Open();
    struct Case {
        int power;
        int percentage;
        bool effect;
        const char* shown;
    };
    const Case cases[] = {
        {5, 15, true, "Attack of your heroes + 5"}, // the power wins over the percentage
        {0, 15, true, "Attack of your heroes + 15%"},
        {0, 0, true, "Attack of your heroes +"},
        {0, 0, false, "Attack of your heroes +"}, // no effect at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        protocol::InventoryItem item;
        item.itemName = "Sword";
        item.desc = "Card_Attack_Desc";
        // Without an effect the pointer stays null, and the screen has to show the same text as
        // for an effect whose two values are zero.
        if (c.effect) {
            item.passiveEffect = std::make_shared<protocol::PassiveEffectData>();
            item.passiveEffect->power = c.power;
            item.passiveEffect->percentage = c.percentage;
        }
        Armory()->SetupDetailsScreen(item);
        EXPECT_EQ(Armory()->descriptionText->text, c.shown);
    }
}

// Prestige 5 is the last that can be smelted, at 17060 runes a copy, and 6 hides the button. The
// hood and the token are refused at prestige 0, so it is the item itself that rules them out.
TEST_F(ArmoryTest, OnlyItemsThatMayBeSmeltedOfferTheButton) {
    struct Case {
        const char* itemId;
        int prestige;
        std::string label; // "" when the button is hidden
    };
    const Case cases[] = {{"Sword_Common", 0, "+10"},    {"Sword_Common", 3, "+1060"},
                          {"Sword_Common", 5, "+17060"}, {"Sword_Common", 6, ""},
                          {"Hood_000", 0, ""},           {"Token_NFT", 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.itemId) + " prestige " + std::to_string(c.prestige));
        // The item changes from round to round while the instance id stays "item". Clearing the
        // whole inventory leaves one tile, which is then the one chosen on opening.
        for (const auto& item : Inventory().Items())
            store().RemoveItem(playFabId, item.ItemInstanceId);
        Give(c.itemId, "item", 1, c.prestige);
        Open();
        // The label is compared only when the button should be visible, as a hidden button's text
        // means nothing to the player.
        EXPECT_EQ(SmeltShown(), !c.label.empty());
        if (!c.label.empty())
            EXPECT_EQ(SmeltLabel(), c.label);
        Armory()->CloseArmory();
        engine.RunFrames(5);
    }
}

// Starts from an item that may be smelted and changes one property at a time, restoring it before
// the next check. Each refusal therefore has a single cause.
TEST_F(ArmoryTest, TokenItemsAndWalletItemsAreNeverSmelted) {
    protocol::InventoryItem item;
    item.itemCategory = protocol::InventoryItemCategory::Weapons;
    item.itemId = "Sword_Common";
    EXPECT_TRUE(ArmoryManager::CanSmelt(item));
    item.type = "NFT";
    EXPECT_FALSE(ArmoryManager::CanSmelt(item));
    item.type = "";
    item.isCrypto = true;
    EXPECT_FALSE(ArmoryManager::CanSmelt(item));
    item.isCrypto = false;
    // The type and wallet flag are back to acceptable values here, so the category alone makes
    // these items unfit.
    for (auto category :
         {protocol::InventoryItemCategory::Skin, protocol::InventoryItemCategory::Consumable,
          protocol::InventoryItemCategory::Special, protocol::InventoryItemCategory::HeroTalent,
          protocol::InventoryItemCategory::None}) {
        item.itemCategory = category;
        EXPECT_FALSE(ArmoryManager::CanSmelt(item));
    }
}

// Three limits meet here. With 3 copies and 1 worn the amount stops at 2, with 60 free copies it
// stops at the fixed ceiling of 50, and it never drops below 1. The case of 5 copies stays under
// both caps: two presses from 1 give 3.
TEST_F(ArmoryTest, TheAmountStaysBetweenOneAndTheUnwornCopies) {
    struct Case {
        int copies, worn, presses, expected;
    };
    const Case cases[] = {{1, 0, 3, 1}, {3, 1, 5, 2}, {60, 0, 70, 50}, {5, 0, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.copies << " copies, " << c.worn << " worn");
        store().RemoveItem(playFabId, "sword");
        Give("Sword_Common", "sword", c.copies);
        const std::string heroes[] = {tamberlow, barbarian, mage};
        for (int i = 0; i < 3; ++i)
            Wear(heroes[i], "Weapon", i < c.worn ? "sword" : "");
        Open();
        // Opening the popup sets the amount to 1, which is the starting point for the presses
        // counted below.
        Armory()->smeltButton->Click();
        ASSERT_TRUE(Armory()->smeltPopup->activeSelf());
        EXPECT_EQ(Armory()->smeltAmountText->text, "1");
        for (int i = 0; i < c.presses; ++i)
            Armory()->AddSmeltAmount();
        EXPECT_EQ(Armory()->smeltAmount, c.expected);
        // Getting back to 1 takes one press fewer than the expected amount. The three extra
        // presses try to go below it.
        for (int i = 0; i < c.expected + 2; ++i)
            Armory()->MinusSmeltAmount();
        EXPECT_EQ(Armory()->smeltAmount, 1);
        EXPECT_EQ(Armory()->smeltAmountText->text, "1");
        Armory()->CloseArmory();
        engine.RunFrames(5);
    }
}

// Follows the price from the question to the balance. One copy is worth 10, 60, 260, 1060, 4260 or
// 17060 runes for prestige 0 to 5, each step being four times the last plus 20. Three copies of
// prestige 2 therefore give 3 x 260 = 780.
TEST_F(ArmoryTest, SmeltingAsksForAndGrantsTheRunesOfThePrestige) {
    struct Case {
        int prestige, amount;
        std::int32_t runes;
    };
    const Case cases[] = {{0, 1, 10}, {1, 2, 120}, {2, 3, 780}, {3, 1, 1060}, {4, 2, 8520}, {5, 3, 51180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "prestige " << c.prestige << " x" << c.amount);
        store().RemoveItem(playFabId, "sword");
        Give("Sword_Common", "sword", 5, c.prestige);
        Open();
        // Runes pile up from round to round, so the grant is measured as a difference around each
        // smelt.
        const std::int32_t before = Runes();
        Armory()->smeltButton->Click();
        // Counts from 1 because the popup already opens with one copy chosen; for an amount of 1
        // nothing is pressed.
        for (int i = 1; i < c.amount; ++i)
            Armory()->AddSmeltAmount();
        EXPECT_EQ(Question(), "Are you sure you want to smelt Sword_Common for " + std::to_string(c.runes) +
                                  " magic runes?");
        Smelt();
        EXPECT_EQ(Runes() - before, c.runes);
        EXPECT_EQ(UsesLeft("sword"), 5 - c.amount);
        // The refresh rebuilt the storage tab from the new item list.
        EXPECT_THAT(Tiles(), ElementsAre("sword x" + std::to_string(5 - c.amount)));
        EXPECT_EQ(PopupText(), "");
        Armory()->CloseArmory();
        engine.RunFrames(5);
    }
}

// When no copy is left the instance has to disappear from the inventory. A stack kept with zero
// uses would fail the first check, as UsesLeft tells the two apart.
TEST_F(ArmoryTest, SmeltingEveryFreeCopyRemovesTheInstance) {
    Give("Sword_Common", "sword", 2);
    Open();
    const std::int32_t before = Runes();
    Armory()->smeltButton->Click();
    Armory()->AddSmeltAmount();
    Smelt();
    EXPECT_EQ(UsesLeft("sword"), std::nullopt);
    EXPECT_EQ(Runes() - before, 20);
    EXPECT_THAT(Tiles(), IsEmpty());
}

// One of the two copies is worn, so one may go. Afterwards the hero must still have the instance
// in the slot, with a copy behind it.
TEST_F(ArmoryTest, AWornCopyIsNeverSmelted) {
    Give("Sword_Common", "sword", 2);
    Wear(tamberlow, "Weapon", "sword");
    Open();
    Armory()->smeltButton->Click();
    Armory()->AddSmeltAmount(); // capped at the one free copy
    Armory()->smeltAmount = 2;  // even a stale amount is capped when sent
    Smelt();
    EXPECT_EQ(UsesLeft("sword"), 1);
    EXPECT_EQ(store().GetCharacterValue(tamberlow, sandbox::DataKind::User, "Weapon"), "sword");
}

TEST_F(ArmoryTest, ARefusalShowsItsMessageAndRebuildsTheArmoryFromAFreshInventory) {
    Give("Sword_Common", "sword", 2);
    Open();
    // A hero put the sword on elsewhere: this client still counts two free copies.
    Wear(tamberlow, "Weapon", "sword");
    const std::int32_t before = Runes();
    int refreshes = 0;
    // Counts the inventory refreshes that follow the request, to show that a refusal leads to
    // exactly one.
    PlayfabManager::Instance()->AddOnSystemUpdate([&](const auto&) { ++refreshes; });
    // A handle turns empty when its object is destroyed, so it can tell afterwards that the old
    // tile was replaced. A plain reference would dangle by then.
    const engine::Handle<InventoryItemHandler> shown(&Tile("sword"));
    Armory()->smeltButton->Click();
    Armory()->AddSmeltAmount();
    // Makes sure the client really asks for two copies. If it had noticed the worn one, the amount
    // would stop at 1 and the backend would have nothing to refuse.
    ASSERT_EQ(Armory()->smeltAmount, 2);
    Smelt();
    EXPECT_EQ(PopupText(), "You do not have that many free copies of this item");
    EXPECT_EQ(UsesLeft("sword"), 2);
    EXPECT_EQ(Runes(), before);
    // The inventory was read again and the armory opened anew on it.
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(shown.Get()) << "the old tile is gone";
    EXPECT_NO_THROW(Tile("sword"));
    EXPECT_FALSE(Loading());
}

// Separates a request that got no reply from one that was answered without a result. Both leave
// the runes and copies alone, but just the first shows the time-out message, and just the second
// reads the inventory again.
TEST_F(ArmoryTest, ALostOrEmptyReplyChangesNothing) {
    struct Case {
        const char* name;
        bool transport; // else an answer without a result
        std::string popup;
        int refreshes; // a reply of any kind is followed by a fresh inventory; no reply by nothing
    };
    const Case cases[] = {{"no connection", true, PlayfabManager::kConnectionTimeOut, 0},
                          {"no result", false, "", 1}};
    int refreshes = 0;
    PlayfabManager::Instance()->AddOnSystemUpdate([&](const auto&) { ++refreshes; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().RemoveItem(playFabId, "sword");
        Give("Sword_Common", "sword", 2);
        Open();
        // The fault is set up by function name just before the click, so it hits this smelt
        // request and leaves the loading done by Open alone.
        if (c.transport)
            world.backend().FailNext("SmeltItem");
        else
            world.backend().NoResultNext("SmeltItem");
        const std::int32_t before = Runes();
        // Zeroed after opening, so the count covers this round's smelt and nothing before it.
        refreshes = 0;
        Armory()->smeltButton->Click();
        Smelt();
        EXPECT_EQ(PopupText(), c.popup);
        EXPECT_EQ(Runes(), before);
        EXPECT_EQ(UsesLeft("sword"), 2);
        EXPECT_EQ(refreshes, c.refreshes);
        EXPECT_FALSE(Loading());
        // Hides the message of this round, which would otherwise still be read as the popup text
        // of the next one, where none is expected.
        if (auto* popup = game::PopupHandler::Instance())
            popup->view.popup->SetActive(false);
        Armory()->CloseArmory();
        engine.RunFrames(5);
    }
}

// The script itself, as another client could call it.
struct SmeltScriptTest : ArmoryTest {
    // Sends the request without opening the armory, so none of the client's own caps stand in the
    // way. The result stays empty when no reply comes or its text cannot be read as a
    // ResponseBody, which lets the tests tell that from a refusal.
    std::optional<protocol::ResponseBody> Call(const protocol::SmeltRequest& request) {
        std::optional<protocol::ResponseBody> body;
        PlayfabManager::Instance()->ExecuteCloudScript(
            "SmeltItem", PlayfabManager::Argument(request), [&](const engine::Json& result) {
                auto read = engine::ReadRecord<protocol::ResponseBody>(PlayfabManager::ValueText(result));
                if (read)
                    body = *read;
            });
        // The callback writes into a local variable, so the reply has to arrive while the engine
        // runs here.
        engine.RunFor(2.0);
        return body;
    }
};

// One of three swords is worn, which leaves two free. Asking for 3 fails although 3 are owned,
// while asking for 2 at the end succeeds and marks the exact limit.
TEST_F(SmeltScriptTest, RefusesWhatCannotBeSmeltedAndChangesNothing) {
    Give("Sword_Common", "sword", 3);
    Give("Sword_Common", "sword-p6", 1, 6);
    Wear(tamberlow, "Weapon", "sword");
    struct Case {
        protocol::SmeltRequest request;
        std::string message;
    };
    const Case cases[] = {{{"sword", "Weapons", 3}, "You do not have that many free copies of this item"},
                          {{"sword", "Weapons", 0}, "Choose at least one copy to smelt"},
                          {{"nothing", "Weapons", 1}, "You do not own this item"},
                          {{"sword-p6", "Weapons", 1}, "This item cannot be smelted"}};
    // Taken once before all the refusals, so a single comparison after the loop shows that none of
    // them paid anything.
    const std::int32_t before = Runes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const auto body = Call(c.request);
        ASSERT_TRUE(body);
        EXPECT_TRUE(body->error);
        EXPECT_EQ(body->errorMessage, c.message);
    }
    EXPECT_EQ(Runes(), before);
    EXPECT_EQ(UsesLeft("sword"), 3);
    EXPECT_EQ(UsesLeft("sword-p6"), 1);

    // The same item passes once the amount fits. The result is the number of runes as text, 2 x 10
    // = "20", and the balance grows by that much.
    const auto granted = Call({"sword", "Weapons", 2});
    ASSERT_TRUE(granted);
    EXPECT_FALSE(granted->error);
    EXPECT_EQ(granted->result, "20");
    EXPECT_EQ(Runes(), before + 20);
}

} // namespace
} // namespace heroes_test
