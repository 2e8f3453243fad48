// The forge: the candidates, the slot rules, the copy count, the cost and statistics preview, the merge
// against the sandbox's "MergeItem" with its result, reports and rebuild, the refusals, and lookups past
// the highest prestige.
#include "HeroTestWorld.h"

#include "core/LoadingManager.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Scene.h"
#include "heroes/MergeController.h"
#include "sandbox/backend/ForgeFunctions.h"
#include "world/CampaignManager.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string_view>

namespace heroes_test {
namespace {

using game::MergeController;
using game::MergeData;
using protocol::InventoryItem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// One row of the test catalogue. Rows are filled by position, so the six numbers stay in the order
// attack, defence, health and then their increases for each prestige. hero is a class name, or
// "All".
struct Kind {
    const char* id;
    const char* category;
    const char* hero;
    const char* rarity;
    int attack, defence, health, atkUp, defUp, hpUp;
};
// Sword_Common: 10/2/5 base, +4/+1/+3 a prestige.
constexpr Kind kKinds[] = {
    {"Sword_Common", "Weapons", "All", "Common", 10, 2, 5, 4, 1, 3},
    {"Axe_Rare", "Weapons", "Barbarian", "Rare", 25, 0, 10, 6, 0, 2},
    {"Staff_Epic", "Weapons", "All", "Epic", 30, 5, 0, 5, 1, 0},
    {"Ring_Common", "Rings", "All", "Common", 1, 1, 1, 1, 1, 1},
};

// The merge id and the sprite name are derived from the item id: "Sword_Common" gives
// "Sword_Common_M" and "Sword_Common_Sprite". The tests rely on the "_M" form, both in the
// contract and for the item that comes out of a merge.
game::ItemDB Record(const Kind& kind) {
    game::ItemDB record;
    record.itemID = kind.id;
    record.weaponName = kind.id;
    record.category = kind.category;
    record.heroClass = kind.hero;
    record.Rarity = kind.rarity;
    record.itemSprite = std::string(kind.id) + "_Sprite";
    record.MergeItemID = std::string(kind.id) + "_M";
    record.attack = kind.attack;
    record.defence = kind.defence;
    record.health = kind.health;
    record.AtkIncreaseValue = kind.atkUp;
    record.DefIncreaseValue = kind.defUp;
    record.HpIncreaseValue = kind.hpUp;
    return record;
}

// The sandbox's inventory and the client's item model are separate. Give and Owned work on the
// sandbox, Sync copies its items to the client, and Open does that before the scene is opened.
// TapTile and Merge then act on the open forge through its buttons, as a player would.
struct ForgeTest : ::testing::Test, HeroWorld {
    std::vector<std::pair<std::string, std::string>> campaign;
    engine::EventToken campaignToken;

    // The same records go to both sides: the client gets them as its item database, the sandbox as
    // JSON title data. If the two differed, the forge and the sandbox would judge a merge by
    // different records.
    void SetUp() override {
        std::vector<std::optional<game::ItemDB>> catalogue;
        engine::Json database = engine::Json::object();
        database["WeaponsData"] = engine::Json::array();
        for (const Kind& kind : kKinds) {
            catalogue.emplace_back(Record(kind));
            // WriteRecord answers text, so it is parsed back first; pushed as it is, it would
            // become a JSON string in the array instead of an object.
            database["WeaponsData"].push_back(engine::Json::parse(engine::WriteRecord(Record(kind))));
        }
        game::PlayerInventory::UpdateItemsDB(catalogue, {}, {});
        store().SetTitleData(sandbox::kItemDatabaseTitleKey, database.dump());
        // The handler holds this fixture's address and the event is not the fixture's own, so
        // TearDown has to remove it by its token before the fixture goes.
        campaignToken = game::CampaignManager::taskEndedEvent().Add([this](const auto& table) {
            for (const auto& entry : table)
                campaign.emplace_back(entry);
        });
    }
    void TearDown() override { game::CampaignManager::taskEndedEvent().Remove(campaignToken); }

    // Gives the player an item at a prestige; answers its instance id.
    std::string Give(const std::string& itemId, int prestige = 0) {
        // Prestige 0 is stored as no entry at all, which the forge treats as 0.
        sandbox::PlayerInventoryStore::CustomData data;
        if (prestige > 0)
            data.emplace_back("ItemPrestige", std::to_string(prestige));
        // Each kind sits in the catalogue named after its category.
        const auto catalog = itemId.starts_with("Ring") ? "Rings" : "Weapons";
        auto granted = Inventory().GrantItem(catalog, itemId, data);
        EXPECT_TRUE(granted.ok()) << itemId;
        return granted.ok() ? granted.value().ItemInstanceId : std::string();
    }
    // The client's item model from the sandbox's inventory.
    void Sync() {
        // The raw items have to be handed over first, because the inventory is then updated from
        // them.
        game::PlayerInventory::UpdatePlayerPlayfabItems(Inventory().Items());
        game::PlayerInventory::UpdatePlayerInventory();
    }
    MergeController& Open() {
        Sync();
        game::LoadingManager::Instance()->Open(MergeController::kSceneName);
        engine.RunFrames(5);
        MergeController* forge = Forge();
        EXPECT_NE(forge, nullptr);
        return *forge;
    }
    // Looks the forge up anew on each call, from scene to root object to component, and answers
    // nullptr when one of them is missing, such as after the scene was closed.
    MergeController* Forge() {
        engine::Scene* scene = engine.scenes().GetSceneByName(MergeController::kSceneName);
        engine::Object* root = scene ? scene->FindRoot(MergeController::kSceneName) : nullptr;
        return root ? root->GetComponent<MergeController>() : nullptr;
    }
    // Taps candidate tile id (false when the tile does not take the tap).
    bool TapTile(int id) {
        auto& tiles = Forge()->mergeView.tiles;
        if (id >= static_cast<int>(tiles.size()))
            return false;
        // Click answers whether the button took the tap; the frame after it lets the forge update
        // its tiles and slots.
        const bool tapped = tiles[static_cast<std::size_t>(id)].button->Click();
        engine.RunFrames(1);
        return tapped;
    }
    // A tile's id is the item's place in the candidate list, so tests look tiles up by instance
    // and do not depend on the sorting. An unknown instance fails the test and gives -1, which
    // TileOn reads as off.
    int TileOf(const std::string& instanceId) {
        const auto& items = Forge()->mergeData.GetItems();
        for (int id = 0; id < static_cast<int>(items.size()); ++id)
            if (items[static_cast<std::size_t>(id)].uniqueId == instanceId)
                return id;
        ADD_FAILURE() << "no candidate " << instanceId;
        return -1;
    }
    bool TileOn(int id) {
        const auto& tiles = Forge()->mergeView.tiles;
        return id >= 0 && id < static_cast<int>(tiles.size()) &&
               tiles[static_cast<std::size_t>(id)].button->interactable;
    }
    std::vector<std::string> Preview() {
        const game::MergeView& view = Forge()->mergeView;
        return {view.goldText->text, view.attackText->text, view.defenseText->text, view.healthText->text};
    }
    bool PreviewShown() { return Forge()->mergeView.preview->activeSelf(); }
    bool MergeOn() { return Forge()->mergeView.mergeButton->interactable; }
    // The ASSERT macros return from the function they stand in, so this helper must be void, and a
    // failure ends Merge but not the calling test. It waits up to 5 seconds for the loading state
    // to end, then runs one more second for the work that follows the reply.
    void Merge() {
        ASSERT_TRUE(Forge()->mergeView.mergeButton->Click());
        ASSERT_TRUE(engine.RunUntil([&] { return !Loading(); }, 5.0));
        engine.RunFor(1.0);
    }
    // Reads the sandbox's items and not the client's model, so it shows what a merge really did. A
    // stack is one entry, whatever its number of copies.
    std::vector<platform::backend::ItemInstance> Owned(const std::string& itemId) {
        std::vector<platform::backend::ItemInstance> found;
        for (auto& item : Inventory().Items())
            if (item.ItemId == itemId)
                found.push_back(item);
        return found;
    }
};

// The preview before paying, worked out from the rule: gold p x 100 (100 at prestige 0), each statistic
// base + increase x (p + 1) of the main item's record.
struct PreviewCase {
    int prestige;
    std::vector<std::string> shown;
};

TEST_F(ForgeTest, ThreeFodderItemsShowTheCostAndTheStatisticsOfTheNextPrestige) {
    // Prestige 2 as an example: gold 2 x 100 = 200, attack 10 + 4 x 3 = 22, defence 2 + 1 x 3 = 5,
    // health 5 + 3 x 3 = 14. At prestige 0 the product would be 0, so the price is set to 100.
    const PreviewCase cases[] = {
        {0, {"100", "+14", "+3", "+8"}},
        {1, {"100", "+18", "+4", "+11"}},
        {2, {"200", "+22", "+5", "+14"}},
        {5, {"500", "+34", "+8", "+23"}},
    };
    for (const PreviewCase& test : cases) {
        SCOPED_TRACE(test.prestige);
        for (auto& item : Inventory().Items())
            ASSERT_TRUE(Inventory().RevokeItem(item.ItemInstanceId).ok());
        for (int copy = 0; copy < 4; ++copy)
            Give("Sword_Common", test.prestige);
        MergeController& forge = Open();
        ASSERT_EQ(forge.mergeData.GetItemsCount(), 4);
        // The first tap fills the main slot and the next two fill fodder slots. A preview needs
        // all four slots, so it stays hidden until the fourth tap.
        for (int id = 0; id < 3; ++id) {
            EXPECT_TRUE(TapTile(id));
            EXPECT_FALSE(PreviewShown());
        }
        EXPECT_TRUE(TapTile(3));
        EXPECT_TRUE(PreviewShown());
        EXPECT_EQ(Preview(), test.shown);
        EXPECT_TRUE(MergeOn());
        EXPECT_EQ(forge.GetAvailableSlots(), 0);
        // With the merge button on, no tile takes a tap.
        for (int id = 0; id < 4; ++id)
            EXPECT_FALSE(TileOn(id));
        game::LoadingManager::Instance()->Close(MergeController::kSceneName);
        engine.RunFrames(5);
    }
}

TEST_F(ForgeTest, AMainItemAtTheHighestPrestigeIsNotOfferedForMerging) {
    for (int copy = 0; copy < 4; ++copy)
        Give("Sword_Common", MergeData::kMaxPrestige);
    Open();
    for (int id = 0; id < 4; ++id)
        TapTile(id);
    EXPECT_EQ(PopupText(), MergeController::kMaxed);
    EXPECT_FALSE(PreviewShown());
    EXPECT_FALSE(MergeOn());
}

TEST_F(ForgeTest, OnlyUnwornGearOfTheBackendIsACandidate) {
    const std::string worn = Give("Sword_Common");
    const std::string spare = Give("Sword_Common");
    // Both swords are the same kind, so just the instance id tells the worn one apart. The roster
    // has to be loaded before the forge opens, since that is how the client learns who wears what.
    const std::string hero = AddHero("Tamberlow");
    Wear(hero, "Weapon", worn);
    ASSERT_TRUE(LoadRoster());
    MergeController& forge = Open();
    ASSERT_EQ(forge.mergeData.GetItemsCount(), 1);
    EXPECT_EQ(forge.mergeData.GetItems()[0].uniqueId, spare);

    InventoryItem gear;
    gear.itemId = "Sword_Common";
    gear.itemCategory = protocol::InventoryItemCategory::Weapons;
    // The unchanged item must pass first. Each case below alters one property of a copy of it, so
    // a refusal can come from that property alone.
    EXPECT_TRUE(MergeController::IsCandidate(gear));
    struct Excluded {
        const char* why;
        std::function<void(InventoryItem&)> change;
    };
    const Excluded excluded[] = {
        {"skin", [](InventoryItem& item) { item.itemCategory = protocol::InventoryItemCategory::Skin; }},
        {"event", [](InventoryItem& item) { item.itemCategory = protocol::InventoryItemCategory::Events; }},
        {"talent",
         [](InventoryItem& item) { item.itemCategory = protocol::InventoryItemCategory::HeroTalent; }},
        {"none", [](InventoryItem& item) { item.itemCategory = protocol::InventoryItemCategory::None; }},
        {"wallet", [](InventoryItem& item) { item.isCrypto = true; }},
        {"token", [](InventoryItem& item) { item.type = "NFT"; }},
        {"000 id", [](InventoryItem& item) { item.itemId = "Sword_000"; }},
    };
    for (const Excluded& test : excluded) {
        InventoryItem item = gear;
        test.change(item);
        EXPECT_FALSE(MergeController::IsCandidate(item)) << test.why;
    }
}

TEST_F(ForgeTest, TheMainItemDecidesWhichCandidatesStayPickable) {
    const std::string main = Give("Sword_Common", 1);
    const std::string lower = Give("Sword_Common", 0);
    const std::string higher = Give("Sword_Common", 3);
    const std::string otherClass = Give("Axe_Rare", 1);
    const std::string ring = Give("Ring_Common", 1);
    const std::string epic = Give("Staff_Epic", 1);
    const std::string same = Give("Sword_Common", 1);
    Open();
    // The main item is a common sword at prestige 1 for all classes; from now on the tiles are
    // judged against its category, class and prestige. Its own tile goes off, as its one copy is
    // now in the slot.
    EXPECT_TRUE(TapTile(TileOf(main)));
    EXPECT_FALSE(TileOn(TileOf(main)));
    EXPECT_FALSE(TileOn(TileOf(lower)));      // lower prestige
    EXPECT_FALSE(TileOn(TileOf(otherClass))); // another hero class
    EXPECT_FALSE(TileOn(TileOf(ring)));       // another category
    EXPECT_TRUE(TileOn(TileOf(higher)));
    EXPECT_TRUE(TileOn(TileOf(epic))); // rarity is not looked at yet
    EXPECT_TRUE(TileOn(TileOf(same)));

    // A fodder item above the main item's prestige is taken all the same, with a popup. Two slots
    // are filled, so 4 - 2 = 2 stay free.
    EXPECT_TRUE(TapTile(TileOf(higher)));
    EXPECT_EQ(PopupText(), MergeController::kHigherPrestige);
    EXPECT_EQ(Forge()->GetAvailableSlots(), 2);

    // Clearing a fodder slot gives its copy back and now also holds rarity to the main item's.
    ASSERT_TRUE(Forge()->mergeView.slots[1]->Click());
    engine.RunFrames(1);
    EXPECT_EQ(Forge()->GetAvailableSlots(), 3);
    EXPECT_TRUE(TileOn(TileOf(higher)));
    EXPECT_EQ(Forge()->mergeData.GetStacksAt(TileOf(higher)), 1);
    EXPECT_FALSE(TileOn(TileOf(lower)));
    EXPECT_TRUE(TileOn(TileOf(same)));
    EXPECT_FALSE(Forge()->mergeView.slots[1]->interactable);

    // Clearing the main slot empties the forge.
    ASSERT_TRUE(Forge()->mergeView.slots[0]->Click());
    engine.RunFrames(1);
    EXPECT_EQ(Forge()->GetAvailableSlots(), 4);
    // With no main item there is nothing to compare with, so the axe and the ring that were off
    // come back too.
    for (int id = 0; id < Forge()->mergeData.GetItemsCount(); ++id)
        EXPECT_TRUE(TileOn(id));
}

// A rarity below the main item's is pickable while only the main slot is taken, and off once a fodder
// slot has been cleared.
TEST_F(ForgeTest, ALowerRarityIsHeldBackOnlyAfterAFodderSlotIsCleared) {
    const std::string main = Give("Staff_Epic");
    const std::string common = Give("Sword_Common");
    const std::string epic = Give("Staff_Epic");
    Open();
    // The epic staff is the main item. The common sword stays on after this tap; the second staff
    // then fills slot 1, and clearing that slot is what brings rarity into the check, so the sword
    // goes off and the staff stays.
    TapTile(TileOf(main));
    EXPECT_TRUE(TileOn(TileOf(common)));
    TapTile(TileOf(epic));
    ASSERT_TRUE(Forge()->mergeView.slots[1]->Click());
    engine.RunFrames(1);
    EXPECT_FALSE(TileOn(TileOf(common)));
    EXPECT_TRUE(TileOn(TileOf(epic)));
}

// The copy count: between 1 and the smaller of the free slots and the copies of the tile.
struct CountCase {
    const char* typed;
    bool mainPlaced; // 3 free slots instead of 4
    int copies;
    const char* shown;
};

TEST_F(ForgeTest, TheCopyCountStaysWithinTheFreeSlotsAndTheCopies) {
    // "9" tries the upper limit from both sides: min(3, 5) = 3 with the main item placed, min(4,
    // 3) = 3 when the copies are fewer, min(4, 6) = 4 with four free slots. "0", "-4" and the
    // empty text are raised to 1.
    const CountCase cases[] = {
        {"9", true, 5, "3"},  {"0", true, 5, "1"},  {"-4", false, 5, "1"}, {"2", true, 5, "2"},
        {"9", false, 3, "3"}, {"9", false, 6, "4"}, {"abc", true, 5, "1"},
    };
    for (const CountCase& test : cases) {
        SCOPED_TRACE(test.typed);
        MergeController& forge = Open();
        game::MergeView& view = forge.mergeView;
        // Free slots and copies are set by hand, so no items are needed and the limits alone are
        // tried.
        forge.availableSlots = test.mainPlaced ? 3 : 4;
        view.stacksLimit = test.copies;
        // A valid count goes in first, so an expected 1, 3 or 4 must come from the text typed
        // after it and not from what the field held before.
        view.stackInput->SetText("2");
        view.stackInput->SetText(test.typed); // an integer field drops letters: "abc" arrives as ""
        EXPECT_EQ(view.stackInput->text(), test.shown);
        game::LoadingManager::Instance()->Close(MergeController::kSceneName);
        engine.RunFrames(5);
    }
}

TEST_F(ForgeTest, AStackOfFourFillsEverySlotAndListsItsInstanceFourTimes) {
    // The stack is put into the store directly, as Give has no way to name a number of copies.
    // RemainingUses is that number, and the tile shows it.
    platform::backend::ItemInstance stack;
    stack.ItemId = "Sword_Common";
    stack.ItemInstanceId = "stack-1";
    stack.CatalogVersion = "Weapons";
    stack.RemainingUses = 4;
    store().AddItem(playFabId, stack);
    MergeController& forge = Open();
    ASSERT_EQ(forge.mergeData.GetItemsCount(), 1);
    EXPECT_EQ(forge.mergeView.tiles[0].count->text, "4");
    // A tile with several copies does not fill a slot at once; the tap opens a panel that asks for
    // the count, starting at 1.
    TapTile(0);
    ASSERT_TRUE(forge.mergeView.stackPanel->activeSelf());
    EXPECT_EQ(forge.mergeView.stackInput->text(), "1");
    // Plus three times, once past the limit.
    for (int press = 0; press < 4; ++press)
        forge.ChangeStack(true);
    // From 1 the four presses give 2, 3, 4 and 4 again, the limit being the smaller of 4 free
    // slots and 4 copies.
    EXPECT_EQ(forge.mergeView.stackInput->text(), "4");
    ASSERT_TRUE(forge.mergeView.stackConfirm->Click());
    EXPECT_FALSE(forge.mergeView.stackPanel->activeSelf());
    EXPECT_EQ(forge.GetAvailableSlots(), 0);
    EXPECT_EQ(forge.mergeData.GetStacksAt(0), 0);
    EXPECT_EQ(Preview()[0], "100");
    const auto contract = forge.BuildContract();
    ASSERT_TRUE(contract);
    EXPECT_EQ(contract->mainMergeItemID, "Sword_Common_M");
    EXPECT_EQ(contract->mainItemInstanceID, "stack-1");
    // At prestige 0 the main item is listed along with its three fodder copies, so one instance id
    // stands there four times.
    EXPECT_THAT(contract->itemsUsedIds, ElementsAre("stack-1", "stack-1", "stack-1", "stack-1"));
    EXPECT_EQ(contract->mainItemCategory, "Weapons");
    EXPECT_EQ(
        engine::WriteRecord(*contract),
        R"({"mainMergeItemID":"Sword_Common_M","mainItemInstanceID":"stack-1","itemsUsedIds":["stack-1",)"
        R"("stack-1","stack-1","stack-1"],"mainItemCategory":"Weapons"})");

    Merge();
    const auto merged = Owned("Sword_Common_M");
    // From prestige 0 the merge gives an item of another kind: one "Sword_Common_M" at prestige 1,
    // with nothing left of the old kind.
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(game::PlayerInventory::GetItemPrestige(merged[0]), 1);
    EXPECT_THAT(Owned("Sword_Common"), IsEmpty());
}

// Above prestige 0 a stack is not raised whole: one copy splits off one prestige up, three go as fodder.
TEST_F(ForgeTest, AStackAbovePrestigeZeroGivesUpOneCopyToTheRaise) {
    platform::backend::ItemInstance stack;
    stack.ItemId = "Sword_Common_M";
    stack.ItemInstanceId = "stack-2";
    stack.CatalogVersion = "Weapons";
    stack.RemainingUses = 5;
    stack.CustomData = {{"ItemPrestige", "1"}};
    store().AddItem(playFabId, stack);
    MergeController& forge = Open();
    TapTile(0);
    forge.mergeView.stackInput->SetText("4");
    ASSERT_TRUE(forge.mergeView.stackConfirm->Click());
    const auto contract = forge.BuildContract();
    ASSERT_TRUE(contract);
    // Above prestige 0 the main copy is named by mainItemInstanceID alone, so just the three
    // fodder copies are listed.
    EXPECT_THAT(contract->itemsUsedIds, ElementsAre("stack-2", "stack-2", "stack-2"));
    Merge();
    EXPECT_EQ(PopupText(), "");
    const auto left = Owned("Sword_Common_M");
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].RemainingUses, 1); // five copies, four used
    EXPECT_EQ(game::PlayerInventory::GetItemPrestige(left[0]), 1);
    EXPECT_EQ(game::PlayerInventory::GetItemPrestige(left[1]), 2);
    EXPECT_EQ(Inventory().Balances()["GD"], 1000 - 100);
}

TEST_F(ForgeTest, AMergeRaisesThePrestigeChargesTheGoldReportsItAndRebuildsTheForge) {
    const std::string main = Give("Sword_Common", 2);
    std::vector<std::string> fodder;
    for (int copy = 0; copy < 3; ++copy)
        fodder.push_back(Give("Sword_Common", 2));
    MergeController& forge = Open();
    TapTile(TileOf(main));
    for (const std::string& id : fodder)
        TapTile(TileOf(id));
    const auto contract = forge.BuildContract();
    ASSERT_TRUE(contract);
    EXPECT_EQ(contract->itemsUsedIds, fodder); // the main item above prestige 0 is not listed
    EXPECT_EQ(Preview()[0], "200");
    // Opening the forge already reported to the campaign, so what was gathered is dropped and the
    // lists below hold the merge's reports alone.
    world.analytics().Clear();
    profileReports.clear();
    campaign.clear();

    Merge();
    EXPECT_EQ(PopupText(), "");
    // The sandbox: fodder gone, the main item one prestige up, the 200 gold the preview showed taken.
    const auto swords = Owned("Sword_Common");
    ASSERT_EQ(swords.size(), 1u);
    // The main item keeps its instance id and its kind; this merge, starting above prestige 0,
    // raises it in place.
    EXPECT_EQ(swords[0].ItemInstanceId, main);
    EXPECT_EQ(game::PlayerInventory::GetItemPrestige(swords[0]), 3);
    EXPECT_EQ(Inventory().Balances()["GD"], 1000 - 200);
    // The result panel with the record's statistics at prestige 3.
    const game::MergeView& view = Forge()->mergeView;
    EXPECT_TRUE(view.resultPanel->activeSelf());
    EXPECT_EQ(view.oldPrestigeText->text, "2");
    EXPECT_EQ(view.newPrestigeText->text, "3");
    // 10 + 4 x 3, 2 + 1 x 3 and 5 + 3 x 3: the same numbers the preview gives for prestige 2,
    // without the plus sign.
    EXPECT_EQ(view.resultAttackText->text, "22");
    EXPECT_EQ(view.resultDefenseText->text, "5");
    EXPECT_EQ(view.resultHealthText->text, "14");
    // The analytics, campaign and mission reports.
    std::vector<platform::analytics::ResourceEvent> resources;
    for (const auto& event : world.analytics().events())
        if (const auto* resource = std::get_if<platform::analytics::ResourceEvent>(&event))
            resources.push_back(*resource);
    EXPECT_THAT(resources,
                ElementsAre(platform::analytics::ResourceEvent{platform::analytics::ResourceFlow::Sink, "GD",
                                                               300, "Item Merge", "Sword_Common_M"}))
        << "the analytics event reports (p + 1) x 100, not the price";
    EXPECT_THAT(campaign, ElementsAre(std::pair<std::string, std::string>{"Forge", "Apply"}));
    // The counting reports carry "1"; "EnhanceSword_CommonTo" and "EnhanceItem" carry the prestige
    // reached, and "EnhanceItemTo3" has it in its name.
    EXPECT_EQ(Reported("Enhance"), std::vector<std::string>{"1"});
    EXPECT_EQ(Reported("EnhanceSword_Common"), std::vector<std::string>{"1"});
    EXPECT_EQ(Reported("EnhanceSword_CommonTo"), std::vector<std::string>{"3"});
    EXPECT_EQ(Reported("EnhanceItemTo3"), std::vector<std::string>{"1"});
    EXPECT_EQ(Reported("EnhanceItem"), std::vector<std::string>{"3"});
    // Rebuilt from the fresh inventory: one candidate, nothing in the slots.
    ASSERT_EQ(Forge()->mergeData.GetItemsCount(), 1);
    EXPECT_EQ(Forge()->mergeData.GetItems()[0].prestige, 3);
    EXPECT_EQ(Forge()->GetAvailableSlots(), 4);
    EXPECT_FALSE(MergeOn());
    EXPECT_THAT(world.log().Faults(), IsEmpty());
}

TEST_F(ForgeTest, ARefusedMergeShowsTheReplyAndRebuildsFromAFreshInventory) {
    for (int copy = 0; copy < 4; ++copy)
        Give("Sword_Common", 1);
    ASSERT_TRUE(Inventory().SubtractCurrency("GD", 1000 - 50).ok()); // 50 left, the merge costs 100
    MergeController& forge = Open();
    for (int id = 0; id < 4; ++id)
        TapTile(id);
    ASSERT_EQ(Preview()[0], "100");
    Merge();
    EXPECT_EQ(PopupText(), sandbox::kMergeNotEnoughGold);
    EXPECT_EQ(Owned("Sword_Common").size(), 4u);
    EXPECT_EQ(Inventory().Balances()["GD"], 50);
    // The reference from Open still serves here, as the rebuild refills the open forge instead of
    // replacing it.
    EXPECT_EQ(forge.mergeData.GetItemsCount(), 4);
    EXPECT_EQ(forge.GetAvailableSlots(), 4);
    EXPECT_FALSE(forge.mergeView.resultPanel->activeSelf());
}

TEST_F(ForgeTest, AMergeWithoutAnAnswerOrWithoutAConnectionEndsOnARebuiltForge) {
    for (const bool transport : {false, true}) {
        SCOPED_TRACE(transport);
        for (int copy = 0; copy < 4; ++copy)
            Give("Sword_Common");
        MergeController& forge = Open();
        for (int id = 0; id < 4; ++id)
            TapTile(id);
        // FailNext makes the call itself fail, NoResultNext makes it come back without a result.
        // The two reach the forge on different paths, and both must end with empty slots and all
        // four candidates.
        if (transport)
            world.backend().FailNext(std::string(MergeController::kMergeItem));
        else
            world.backend().NoResultNext(std::string(MergeController::kMergeItem));
        Merge();
        if (!transport)
            EXPECT_EQ(PopupText(), MergeController::kErrorHappened);
        else {
            EXPECT_NE(PopupText(), "");
            EXPECT_TRUE(world.log().Contains("The merge did not reach the backend"));
        }
        EXPECT_EQ(forge.GetAvailableSlots(), 4);
        EXPECT_EQ(forge.mergeData.GetItemsCount(), 4); // nothing was taken
        game::LoadingManager::Instance()->Close(MergeController::kSceneName);
        engine.RunFrames(5);
        for (auto& item : Inventory().Items())
            ASSERT_TRUE(Inventory().RevokeItem(item.ItemInstanceId).ok());
    }
}

// The sandbox refuses what the forge would never send, and changes nothing.
TEST_F(ForgeTest, TheSandboxRefusesWrongFodderWornFodderAndTheHighestPrestige) {
    const std::string sword = Give("Sword_Common");
    const std::string axe = Give("Axe_Rare");
    const std::string maxed = Give("Sword_Common", MergeData::kMaxPrestige);
    const std::string top = Give("Sword_Common", MergeData::kMaxPrestige);
    const std::string worn = Give("Sword_Common");
    Wear(AddHero("Tamberlow"), "Weapon", worn);
    struct Case {
        const char* why;
        game::MergeContractPlayfab contract;
        std::string_view reply;
    };
    // The refusals overlap, so the expected replies also fix the order of the checks. "other
    // class" names one axe three times and "wrong kind" holds the worn sword, yet both are refused
    // for wrong fodder. In "worn" the two maxed swords are acceptable, as fodder may be above the
    // main item's prestige.
    const Case cases[] = {
        {"other class",
         {"Sword_Common_M", sword, {axe, axe, axe, sword}, "Weapons"},
         sandbox::kMergeWrongFodder},
        {"too few", {"Sword_Common_M", sword, {sword}, "Weapons"}, sandbox::kMergeWrongFodder},
        {"more copies than owned",
         {"Sword_Common_M", sword, {sword, sword, sword, sword}, "Weapons"},
         sandbox::kMergeNotOwned},
        {"worn", {"Sword_Common_M", sword, {worn, maxed, top, sword}, "Weapons"}, sandbox::kMergeWornFodder},
        {"maxed", {"Sword_Common_M", maxed, {top, top, top}, "Weapons"}, sandbox::kMergeMaxPrestige},
        {"not owned", {"Sword_Common_M", "nobody", {top, top, top}, "Weapons"}, sandbox::kMergeNotOwned},
        {"wrong kind",
         {"Axe_Rare_M", sword, {maxed, top, worn, sword}, "Weapons"},
         sandbox::kMergeWrongFodder},
    };
    std::vector<std::string> journal;
    // The sink writes into a local list, so it has to be replaced before the test ends, as the
    // last line does.
    engine.journal().SetSink([&](const std::string& line) { journal.push_back(line); });
    const auto before = Inventory().Items().size();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.why);
        platform::backend::ExecuteCloudScriptRequest request;
        request.FunctionName = sandbox::kMergeItem;
        request.FunctionParameter = PlayfabManager::Argument(test.contract);
        // Empty until an answer arrives. A missing result and a failed call get texts of their
        // own, so they show up as a wrong reply and not as a timeout.
        std::optional<std::string> reply;
        world.backend().ExecuteCloudScript(
            request,
            [&](const platform::backend::ExecuteCloudScriptResult& result) {
                reply = result.FunctionResult ? PlayfabManager::ValueText(*result.FunctionResult) : "(none)";
            },
            [&](const platform::backend::BackendError& error) { reply = "transport: " + error.message; });
        ASSERT_TRUE(engine.RunUntil([&] { return reply.has_value(); }, 2.0));
        EXPECT_EQ(*reply, test.reply);
    }
    EXPECT_EQ(Inventory().Items().size(), before);
    EXPECT_EQ(Inventory().Balances()["GD"], 1000);
    // Each call and its refusal stand in the journal.
    const auto mentions = [&](std::string_view text) {
        return std::ranges::count_if(
            journal, [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_GE(mentions("MergeItem"), static_cast<long>(std::size(cases)));
    EXPECT_GE(mentions("highest prestige"), 1);
    engine.journal().SetSink({});
}

TEST_F(ForgeTest, LookupsPastTheHighestPrestigeOrOutsideTheListsAreRefused) {
    // The cost ends at prestige 5, as an item at 6 cannot go higher, while statistics exist for 6
    // itself: 10 + 4 x 6 = 34.
    EXPECT_EQ(MergeData::MergeCost(5), 500);
    for (const int prestige : {-1, 6, 7, 1000})
        EXPECT_EQ(MergeData::MergeCost(prestige), std::nullopt) << prestige;
    EXPECT_EQ(MergeData::StatAt(6, 10, 4), 34);
    EXPECT_EQ(MergeData::StatAt(7, 10, 4), std::nullopt);
    EXPECT_FALSE(world.log().Of(engine::LogType::Error, "prestige 7").empty());

    // With no candidates every tile id is out of range, so the lookups must answer null, zero or
    // false and RemoveStack must do nothing. Slots are numbered 0 to 3, which makes 4 the first
    // one outside.
    MergeData data;
    EXPECT_EQ(data.GetItemAt(0), nullptr);
    EXPECT_EQ(data.GetStacksAt(-1), 0);
    EXPECT_FALSE(data.GetIsMergableAt(3));
    data.RemoveStack(2);
    EXPECT_FALSE(data.SlotAt(4).has_value());

    // A stored prestige past the highest (custom data from elsewhere) is refused, not priced.
    for (int copy = 0; copy < 4; ++copy)
        Give("Sword_Common", 9);
    MergeController& forge = Open();
    for (int id = 0; id < 4; ++id)
        TapTile(id);
    EXPECT_EQ(PopupText(), MergeController::kMaxed);
    EXPECT_FALSE(MergeOn());
    // Called past the disabled button, so MergeItems has to refuse by itself.
    forge.MergeItems(); // a tap that cannot happen sends nothing
    engine.RunFrames(5);
    EXPECT_EQ(Owned("Sword_Common").size(), 4u);
    // A slot tap outside the four slots gives nothing back.
    forge.DeSelectItem(7);
    EXPECT_EQ(forge.GetAvailableSlots(), 0);
}

TEST_F(ForgeTest, TheBlockchainButtonSaysItIsComing) {
    MergeController& forge = Open();
    // Opening the forge is reported to the campaign too, and arrives here through the handler from
    // SetUp.
    EXPECT_THAT(campaign, ElementsAre(std::pair<std::string, std::string>{"Forge", "Open"}));
    ASSERT_TRUE(
        forge.gameObject().Find("ForgePanel/BlockChainButton")->GetComponent<engine::Button>()->Click());
    engine.RunFrames(1);
    EXPECT_EQ(PopupText(), MergeController::kComingSoon);
}

} // namespace
} // namespace heroes_test
