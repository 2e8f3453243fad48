// The hero panel: the buy and upgrade area, the item list and its comparison, browsing, the splash and
// model of a Mystic skin, and buying, upgrading and equipping against the sandbox.
#include "HeroTestWorld.h"

#include "backend/Profile.h"
#include "battle/UnitSkin.h"
#include "core/LoadingManager.h"
#include "core/Settings.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Resources.h"
#include "engine/Toggle.h"
#include "heroes/HeroStoreManager.h"
#include "heroes/HeroViewHandler.h"
#include "heroes/InventoryItemHandler.h"
#include "heroes/InventoryViewHandler.h"
#include "sandbox/backend/HeroFunctions.h"
#include "world/CampaignManager.h"

#include <gmock/gmock.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace heroes_test {
namespace {

namespace fs = std::filesystem;
using game::HeroEquipments;
using game::HeroStoreManager;
using game::HeroViewHandler;
using game::InventoryItemHandler;
using game::InventoryViewHandler;
using platform::backend::ItemInstance;
using protocol::HeroClass;
using protocol::InventoryItem;
using protocol::InventoryItemCategory;
using ::testing::ElementsAre;

// The repository's assets plus the presentation records of two heroes and of a Mystic skin.
std::string AssetsWithDetails() {
    // The process id and this counter give each call a directory of its own, such as
    // "heropanel-assets-4711-0" and then "heropanel-assets-4711-1", so tests running side by side
    // do not share files.
    static std::atomic<int> count{0};
    const fs::path dir = fs::temp_directory_path() /
                         ("heropanel-assets-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
    // A directory left by an earlier process with the same id has to go first, because the copy
    // below fails on files that already exist.
    fs::remove_all(dir);
    fs::copy(ORRINDALE_ASSETS_DIR, dir, fs::copy_options::recursive);
    fs::create_directories(dir / "Characters Data");
    // Opening the stream truncates, so this record replaces one of the same name that came with
    // the copy. Each stream is a temporary that closes at the end of its statement, so the files
    // are complete before the path is returned.
    std::ofstream(dir / "Characters Data" / "Tamberlow.json")
        << R"({"unitName":"Tamberlow","splashImage":"Tamberlow_Splash","skillImage":"Tamberlow_Skill",)"
           R"("skill":"Tamberlow_SkillName","skillDescription":"Tamberlow_SkillDesc"})";
    std::ofstream(dir / "Characters Data" / "Paladin.json")
        << R"({"unitName":"Paladin","splashImage":"Paladin_Splash"})";
    // The file is named by the skin's id while its unitName stays the hero's. It has a splash and
    // no skill fields, which lets a test tell which record each picture came from.
    std::ofstream(dir / "Characters Data" / "skin.tamberlow.mythic.json")
        << R"({"unitName":"Tamberlow","splashImage":"Tamberlow_Mythic_Splash"})";
    return dir.string();
}

// A base class of the fixture and not a member, so the directory exists before the world is built
// from it and is removed only after the world has been destroyed.
struct CopiedAssets {
    std::string assets = AssetsWithDetails();
    ~CopiedAssets() { fs::remove_all(assets); }
};

// A model look that keeps what it was asked to wear.
struct RecordingSkin : game::UnitSkin {
    // Each call keeps only the id and touches no parts of a model, so a bare object with this
    // component can stand as a unit template.
    void WearWeapon(std::string weaponId) override { wornWeapon = std::move(weaponId); }
    void WearSkin(std::string skinId) override { wornSkin = std::move(skinId); }
    void WearChroma(std::string chromaId) override { wornChroma = std::move(chromaId); }
};

// One kind of gear in the item catalogue.
struct Gear {
    // Also becomes the record's sprite name, so an item worn in a slot can be recognised by its
    // picture.
    std::string id;
    std::string category;
    // "All" fits every hero; a hero's name limits the item to that hero.
    std::string heroClass;
    int attack = 0;
    std::string rarity = "Common";
    std::string description; // the record's description term
};

// A world with the player signed in, the hero store and base statistics read, and the panel at hand.
struct HeroPanelTest : CopiedAssets, ::testing::Test {
    // Built from the copied directory, and declared before the engine reference, which is taken
    // from it.
    TestWorld world{{.gameScreens = true, .assetsDir = assets}};
    engine::Engine& engine = world.engine();
    std::string playFabId;
    std::vector<ItemInstance> instances;
    // Own() adds only filled entries, so its search can dereference each one without a check.
    std::vector<std::optional<game::ItemDB>> catalogue;
    std::vector<nlohmann::json> journal;

    // Signs in first, since the player id is needed by nearly every helper, and sets the journal
    // sink after that, so the lines of the sign-in are not recorded. Each test starts with the
    // player at level 5.
    void SetUp() override {
        world.Open("Login");
        playFabId = world.SignInAsGuest();
        ASSERT_FALSE(playFabId.empty());
        engine.journal().SetSink(
            [this](const std::string& line) { journal.push_back(nlohmann::json::parse(line)); });
        // Only the store items report back, so the wait below is for them; the base data is
        // requested without a callback.
        bool read = false;
        CharactersDataManager::LoadStoreItems([&] { read = true; });
        CharactersDataManager::LoadCharacterBaseData();
        ASSERT_TRUE(engine.RunUntil([&] { return read; }, 2.0));
        SetPlayerLevel(5);
    }
    // The journal is declared after the world and so is destroyed before it. Taking the sink off
    // here keeps lines written during the world's teardown from reaching a vector that is gone.
    void TearDown() override { engine.journal().SetSink({}); }

    sandbox::SandboxStore& store() { return world.sandbox().store(); }
    // Builds a new view of the player's inventory at the sandbox's present time on each call.
    // Changes made through it reach the sandbox only; the client learns of them through Refresh().
    sandbox::PlayerInventoryStore Inventory() {
        return sandbox::PlayerInventoryStore(store(), world.sandbox().economy(), playFabId,
                                             sandbox::SandboxBackend::Now());
    }
    // Sets the level on both sides: the client's profile decides whether the upgrade button is
    // usable, and the backend's statistic decides whether an upgrade is accepted. With only one of
    // them set, the two would judge by different levels.
    void SetPlayerLevel(int level) {
        protocol::ProfileData profile = game::Profile::GetProfileData();
        profile.level = level;
        profile.playerId = playFabId;
        game::Profile::Setup(profile, false);
        store().SetStatistic(playFabId, "level", level);
    }
    // The balances of the sandbox, read into the player's store.
    void Refresh() {
        // Waits for the reply, so the client's balances are current when this returns. A failed
        // assertion in a helper marks the test as failed but returns only from the helper.
        bool done = false;
        PlayfabManager::Instance()->UpdatePlayerInventory([&](const auto&) { done = true; });
        ASSERT_TRUE(engine.RunUntil([&] { return done; }, 2.0));
    }
    // Adds to what the player already has. The guest starts with 50 gems, 1000 gold and no runes,
    // so Give("GM", 70) leaves 120 gems.
    void Give(const std::string& code, int amount) {
        ASSERT_TRUE(Inventory().AddCurrency(code, amount).ok());
        Refresh();
    }
    // Writes to the sandbox only; the client knows the hero after LoadRoster(). The returned
    // character id is the one Wear() needs.
    std::string AddHero(const std::string& name, const std::string& level = "1") {
        return heroes_test::AddHero(store(), playFabId, name, level);
    }
    // The key is the slot's name, "Weapon", "Ring" or "Skin", and not the item category, "Weapons"
    // or "Rings". The value is the instance id, as a hero wears one particular item and not a kind
    // of item.
    void Wear(const std::string& characterId, const std::string& key, const std::string& instanceId) {
        heroes_test::Wear(store(), characterId, key, instanceId);
    }
    bool LoadRoster() { return heroes_test::LoadRoster(engine); }
    // An item of the player's (made straight in the item model): instance id, name and copies.
    void Own(const Gear& gear, const std::string& instanceId, const std::string& name, int count = 1) {
        // A kind of gear gets one record however many instances are made of it. For an id already
        // present the record stays as it was first made, and the other Gear values of a later call
        // are not used.
        if (std::none_of(catalogue.begin(), catalogue.end(),
                         [&](const auto& r) { return r->itemID == gear.id; })) {
            game::ItemDB record;
            record.itemID = gear.id;
            record.category = gear.category;
            record.heroClass = gear.heroClass;
            record.attack = gear.attack;
            record.Rarity = gear.rarity;
            record.itemSprite = gear.id;
            record.skillDescription = gear.description;
            catalogue.emplace_back(record);
        }
        // The name belongs to the instance, so two rings of one kind can be called differently;
        // count is the number of copies held under a single instance id.
        ItemInstance instance;
        instance.ItemId = gear.id;
        instance.ItemInstanceId = instanceId;
        instance.DisplayName = name;
        instance.RemainingUses = count;
        instances.push_back(instance);
        // Hands over everything made so far and not just the new item, and asks for the player's
        // inventory last, when both the records and the instances are in.
        game::PlayerInventory::UpdateItemsDB(catalogue, {}, {});
        game::PlayerInventory::UpdatePlayerPlayfabItems(instances);
        game::PlayerInventory::UpdatePlayerInventory();
    }

    // Gives null when the panel has no instance after two seconds, so tests assert on the result
    // before they use Panel(), which dereferences the instance unchecked.
    HeroStoreManager* Open() {
        game::LoadingManager::Instance()->Open(HeroStoreManager::kPanelName);
        engine.RunUntil(
            [] { return HeroStoreManager::Instance() && HeroStoreManager::Instance()->started(); }, 2.0);
        engine.RunFrames(2);
        return HeroStoreManager::Instance();
    }
    HeroStoreManager& Panel() { return *HeroStoreManager::Instance(); }
    // Looked up through the panel on each call, so nothing from a closed panel is held on to.
    InventoryViewHandler& Items() { return *Panel().inventoryViewHandler.Get(); }
    // Reads the button object's own active flag, not those of its parents. A handle to nothing
    // counts as not shown.
    static bool Shown(const engine::Handle<engine::Button>& button) {
        return button.Get() && button->gameObject().activeSelf();
    }
    // A button can be shown and still refuse presses; tests that tell the two apart check Shown()
    // as well.
    static bool Usable(const engine::Handle<engine::Button>& button) {
        return Shown(button) && button->interactable;
    }
    static bool Shown(const engine::Handle<engine::Object>& object) {
        return object.Get() && object->activeSelf();
    }
    // A missing text gives "?", which no test expects, so it cannot pass for a text that is there
    // and empty.
    static std::string Text(const engine::Handle<engine::Text>& text) {
        return text.Get() ? text->text : "?";
    }
    // The listed tiles: item name and whether marked as worn.
    std::vector<std::pair<std::string, bool>> Tiles() {
        // Tiles already being destroyed are skipped, since the history can still hold them after
        // the list was drawn again; counting them would make an item appear twice.
        std::vector<std::pair<std::string, bool>> tiles;
        for (const auto& tile : Items().itemsHistory)
            if (tile.Get() && !tile->IsDestroying())
                tiles.emplace_back(tile->item()->itemName.value_or(""), tile->equippedOverlay->activeSelf());
        return tiles;
    }
    // Finds the first tile with that name, or null. The tests look a tile up again after each
    // change instead of keeping the pointer, as the list may have been rebuilt.
    InventoryItemHandler* Tile(const std::string& name) {
        for (const auto& tile : Items().itemsHistory)
            if (tile.Get() && tile->item()->itemName == name)
                return tile.Get();
        return nullptr;
    }
    // Gives an empty text while the pop-up is hidden or has no handler, so a test can wait for a
    // message by waiting for a text that is not empty.
    std::string PopupText() {
        auto* popup = game::PopupHandler::Instance();
        return popup && popup->view.popup->activeSelf() ? popup->view.errorMessage->text : std::string();
    }
    // Keeps the order in which the events were sent. Matching the result against exactly one
    // element therefore also proves that the event was not sent twice.
    std::vector<std::map<std::string, std::string>> Tracked(const std::string& token) {
        std::vector<std::map<std::string, std::string>> found;
        for (const auto& event : world.analytics().attributionEvents())
            if (event.token == token)
                found.push_back(event.parameters);
        return found;
    }
    // Searches the whole line as dumped JSON, so the text may stand in any field, as a key or as a
    // value.
    bool Journaled(const std::string& name, const std::string& text) {
        return std::any_of(journal.begin(), journal.end(), [&](const nlohmann::json& line) {
            return line.value("name", "") == name && line.dump().find(text) != std::string::npos;
        });
    }
};

// The price grows with the hero's level, so level 3 costs 3 x 100 gold and 3 x 2 runes. The
// player's 1000 gold covers it and the 6 runes match it exactly, which leaves the level as the
// only thing that decides at first.
TEST_F(HeroPanelTest, UpgradeIsShownForAnOwnedHeroAndUsableOnlyBelowThePlayersLevelWithThePrice) {
    AddHero("Paladin", "3");
    ASSERT_TRUE(LoadRoster());
    Give("RN", 6);
    ASSERT_NE(Open(), nullptr);
    Panel().SelectHero(static_cast<int>(HeroClass::Paladin));
    // Three steps of "UpgradeToken" (100 gold, 2 runes each).
    EXPECT_EQ(Text(Panel().view.upgradeGoldCost), "300");
    EXPECT_EQ(Text(Panel().view.upgradeRuneCost), "6");
    EXPECT_FALSE(Shown(Panel().view.buyButtons[0]));
    EXPECT_FALSE(Shown(Panel().view.buyButtons[1]));
    EXPECT_FALSE(Shown(Panel().view.levelUnlock));

    struct Case {
        int playerLevel;
        const char* why;
        bool usable;
    };
    // The usable case comes last on purpose: it leaves the player at level 4, above the hero's 3,
    // so the checks after the loop depend on the runes alone.
    for (const Case& c : {Case{3, "the hero is at the player's level", false},
                          Case{2, "the hero is above it", false}, Case{4, "below it, price paid", true}}) {
        SetPlayerLevel(c.playerLevel);
        // A changed level is followed by an explicit redraw here, unlike the balances further
        // down.
        Panel().UpdateStorePanel();
        EXPECT_TRUE(Shown(Panel().view.upgradeButton)) << c.why;
        EXPECT_EQ(Usable(Panel().view.upgradeButton), c.usable) << c.why;
    }
    // Runes below the price: shown, not usable; the panel follows the balances on its own.
    ASSERT_TRUE(Inventory().SubtractCurrency("RN", 1).ok());
    // Leaves 5 runes against a price of 6; giving one back makes the button usable again without
    // any other call.
    Refresh();
    EXPECT_TRUE(Shown(Panel().view.upgradeButton));
    EXPECT_FALSE(Usable(Panel().view.upgradeButton));
    Give("RN", 1);
    EXPECT_TRUE(Usable(Panel().view.upgradeButton));
}

TEST_F(HeroPanelTest, AHeroWithoutBothPricesShowsTheLevelUnlockNoticeWithItsGemPrice) {
    // Brings the starting balances to the client before the panel draws its buttons.
    Refresh();
    ASSERT_NE(Open(), nullptr);
    Panel().SelectHero(static_cast<int>(HeroClass::ElfArcher)); // only "ElfArcher_Gem" is sold
    EXPECT_TRUE(Shown(Panel().view.levelUnlock));
    EXPECT_FALSE(Shown(Panel().view.buyButtons[0]));
    EXPECT_FALSE(Shown(Panel().view.buyButtons[1]));
    EXPECT_FALSE(Shown(Panel().view.upgradeButton));
    EXPECT_EQ(Text(Panel().view.gemCost), "300");
    // A price that is not sold leaves its text empty and does not show a zero.
    EXPECT_EQ(Text(Panel().view.goldCost), "");
    EXPECT_EQ(Text(Panel().view.runeCost), "");

    // Both prices: both buttons, each usable when its balance suffices (50 gems, 1000 gold, no runes).
    Panel().SelectHero(static_cast<int>(HeroClass::Paladin));
    // The first button is the gem price and the second the price in gold and runes. The Paladin
    // costs 120 gems, or 3000 gold with 40 runes, so at the start neither is affordable.
    EXPECT_FALSE(Shown(Panel().view.levelUnlock));
    EXPECT_FALSE(Shown(Panel().view.upgradeButton));
    EXPECT_TRUE(Shown(Panel().view.buyButtons[0]));
    EXPECT_FALSE(Usable(Panel().view.buyButtons[0]));
    EXPECT_FALSE(Usable(Panel().view.buyButtons[1]));
    EXPECT_EQ(Text(Panel().view.gemCost), "120");
    EXPECT_EQ(Text(Panel().view.goldCost), "3000");
    EXPECT_EQ(Text(Panel().view.runeCost), "40");
    Give("GM", 70);
    // 50 + 70 gives exactly the price of 120, which is enough.
    EXPECT_TRUE(Usable(Panel().view.buyButtons[0]));

    // The hero list: owned heroes opaque, the others at half.
    AddHero("Barbarian", "4");
    ASSERT_TRUE(LoadRoster());
    Panel().UpdateStorePanel();
    // Every entry is checked, not only the owned one: a hero the player lacks shows level 1.
    for (const game::HeroItem& entry : Panel().heroesItems) {
        const bool owned = entry.hero == HeroClass::Barbarian;
        EXPECT_FLOAT_EQ(entry.heroListItem->gameObject().GetComponent<engine::Image>()->color.a,
                        owned ? 1.f : .5f);
        EXPECT_EQ(entry.heroLevel->text, owned ? "4" : "1");
    }
}

// Two rules are tested together: copies worn by other heroes are taken off the count, and
// instances that look alike share a tile. The expected tiles follow the order in which the items
// were made.
TEST_F(HeroPanelTest, TheItemListHidesCopiesOthersWearAndShowsIdenticalItemsOnce) {
    const Gear ring{"Ring_Common", "Rings", "All"};
    // One instance with two copies, and both heroes below wear that same instance id. The two
    // plain rings are separate instances alike in kind and name.
    Own(ring, "shared-ring", "Twin Ring", 2);
    Own(ring, "plain-1", "Plain Ring");
    Own(ring, "plain-2", "Plain Ring");
    Own({"Sword_Common", "Weapons", "All", 10}, "sword-1", "Iron Sword");
    Own({"Axe_Rare", "Weapons", "Barbarian", 25}, "axe-1", "Raider's Axe");
    // Neither gear nor a look, so it appears in none of the expected lists.
    Own({"Potion", "Consumable", "All"}, "potion-1", "Potion");
    const std::string paladin = AddHero("Paladin");
    const std::string witch = AddHero("Witch");
    AddHero("Tamberlow");
    Wear(paladin, "Ring", "shared-ring");
    Wear(witch, "Ring", "shared-ring");
    ASSERT_TRUE(LoadRoster());
    ASSERT_NE(Open(), nullptr);

    using Tile = std::pair<std::string, bool>;
    // Tamberlow: both copies of the twin ring are worn by others; the plain rings once; no axe.
    EXPECT_THAT(Tiles(), ElementsAre(Tile{"Plain Ring", false}, Tile{"Iron Sword", false}));
    // The Witch wears one of the two copies, which leaves one for the Paladin, marked as worn. The
    // same holds the other way round for the Witch.
    Panel().SelectHero(static_cast<int>(HeroClass::Paladin));
    EXPECT_THAT(Tiles(),
                ElementsAre(Tile{"Twin Ring", true}, Tile{"Plain Ring", false}, Tile{"Iron Sword", false}));
    Panel().SelectHero(static_cast<int>(HeroClass::Witch));
    EXPECT_THAT(Tiles(),
                ElementsAre(Tile{"Twin Ring", true}, Tile{"Plain Ring", false}, Tile{"Iron Sword", false}));
    Panel().SelectCategory(InventoryItemCategory::Weapons);
    EXPECT_THAT(Tiles(), ElementsAre(Tile{"Iron Sword", false}));
    EXPECT_TRUE(Shown(Items().equipmentToggles[1]));
    EXPECT_FALSE(Shown(Items().equipmentToggles[0]));
    // The Barbarian is not owned, yet the list is filled for him: his own axe appears, and the
    // twin ring is missing because both copies are taken.
    Panel().SelectHero(static_cast<int>(HeroClass::Barbarian)); // the filter goes back to all gear
    EXPECT_THAT(Tiles(), ElementsAre(Tile{"Plain Ring", false}, Tile{"Iron Sword", false},
                                     Tile{"Raider's Axe", false}));
}

// The difference is the new item's attack less that of the worn item in the same slot: 40 - 55
// gives "-15" in red, 60 - 55 gives "+5" in green, and 55 - 55 gives "0" in white without a sign.
TEST_F(HeroPanelTest, TheInformationBoxComparesWithTheWornItemInColour) {
    const std::string tamberlow = AddHero("Tamberlow");
    Own({"Blade_Worn", "Weapons", "Tamberlow", 55}, "worn", "Worn Blade");
    Own({"Blade_Weak", "Weapons", "Tamberlow", 40}, "weak", "Weak Blade");
    Own({"Blade_Strong", "Weapons", "All", 60}, "strong", "Strong Blade");
    Own({"Blade_Same", "Weapons", "Tamberlow", 55}, "same", "Same Blade");
    Own({"Ring_Common", "Rings", "All", 3}, "ring", "Ring");
    Wear(tamberlow, "Weapon", "worn");
    ASSERT_TRUE(LoadRoster());
    ASSERT_NE(Open(), nullptr);

    struct Case {
        const char* tile;
        const char* attack;
        engine::Color colour;
    };
    const Case cases[] = {{"Weak Blade", "-15", {1, 0, 0, 1}},
                          {"Strong Blade", "+5", {0, 1, 0, 1}},
                          {"Same Blade", "0", {1, 1, 1, 1}},
                          {"Ring", "+3", {0, 1, 0, 1}}}; // no ring worn: against zeros
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        ASSERT_NE(Tile(c.tile), nullptr);
        Tile(c.tile)->ItemButton()->Click();
        const game::ItemInfoView& info = Items().info;
        EXPECT_TRUE(Shown(info.infoScreen));
        EXPECT_EQ(Text(info.itemNameText), c.tile);
        EXPECT_EQ(Text(info.newItemAttack), c.attack);
        EXPECT_EQ(info.newItemAttack->color, c.colour);
        // The worn side stays at 55 for every weapon; the ring slot is empty and counts as 0, so
        // the ring's 3 shows as "+3".
        EXPECT_EQ(Text(info.currentItemAttack), std::string(c.tile) == "Ring" ? "0" : "55");
        EXPECT_TRUE(Shown(info.equipButton));
        EXPECT_FALSE(Shown(info.unequipButton));
    }
    // The worn item itself offers the opposite button.
    Tile("Worn Blade")->ItemButton()->Click();
    EXPECT_TRUE(Shown(Items().info.unequipButton));
    EXPECT_FALSE(Shown(Items().info.equipButton));
    // A hero not owned can look, not wear.
    Panel().SelectHero(static_cast<int>(HeroClass::Paladin));
    // This blade is made for "All", so it is listed for the Paladin too, whom the player does not
    // own.
    Tile("Strong Blade")->ItemButton()->Click();
    EXPECT_FALSE(Shown(Items().info.equipButton));
    EXPECT_FALSE(Shown(Items().info.unequipButton));
}

TEST_F(HeroPanelTest, TheInformationBoxShowsTheTranslatedDescriptionOrNothing) {
    AddHero("Tamberlow");
    // The two swords differ only in name and term, and the first term is one the repository's
    // texts already translate.
    Own({"Sword_Known", "Weapons", "All", 1, "Common", "Card_Attack_Desc"}, "known", "Known Sword");
    Own({"Sword_Unknown", "Weapons", "All", 1, "Common", "No_Such_Term"}, "unknown", "Unknown Sword");
    ASSERT_TRUE(LoadRoster());
    ASSERT_NE(Open(), nullptr);
    Tile("Known Sword")->ItemButton()->Click();
    EXPECT_EQ(Text(Items().info.itemDescription), "Attack of your heroes +");
    // A term without a translation shows nothing, not the term.
    Tile("Unknown Sword")->ItemButton()->Click();
    EXPECT_EQ(Text(Items().info.itemDescription), "");
}

// Browsing goes round in a fixed order whether or not the heroes are owned; none are owned here.
// Alderis can still be selected directly, and leaving him leads to the ends of the round:
// Tamberlow going forward, Wukong going back.
TEST_F(HeroPanelTest, BrowsingCyclesFromTamberlowToWukongAndLeavesAlderisOut) {
    ASSERT_NE(Open(), nullptr);
    struct Case {
        HeroClass from;
        bool next;
        HeroClass to;
    };
    const Case cases[] = {
        {HeroClass::Wukong, true, HeroClass::Tamberlow},   {HeroClass::Tamberlow, false, HeroClass::Wukong},
        {HeroClass::Damaratus, true, HeroClass::Wukong},   {HeroClass::Alderis, true, HeroClass::Tamberlow},
        {HeroClass::Alderis, false, HeroClass::Wukong},    {HeroClass::Priest, true, HeroClass::ElfArcher},
        {HeroClass::Paladin, false, HeroClass::Tamberlow},
    };
    for (const Case& c : cases) {
        Panel().SelectHero(static_cast<int>(c.from));
        // A filter is set before each step, because otherwise the reset to None would pass even if
        // browsing never touched it.
        Panel().SelectCategory(InventoryItemCategory::Rings);
        c.next ? Panel().NextHero() : Panel().PreivousHero();
        EXPECT_EQ(Panel().selectedHero, c.to) << static_cast<int>(c.from) << (c.next ? " next" : " previous");
        EXPECT_EQ(Panel().inventoryItemCategory, InventoryItemCategory::None);
    }
    // The last case ends on Tamberlow, so the name on screen has to have followed the browsing.
    EXPECT_EQ(Text(Panel().view.heroNameText), "Tamberlow");
}

TEST_F(HeroPanelTest, AMysticSkinNamesTheSplashAndTheModelWhileThePanelIsOpen) {
    // Registered before the panel opens, as opening it already creates the model of the selected
    // hero. The template's name ends in the skin's id, and the id also names the record written in
    // AssetsWithDetails().
    engine.resources().RegisterTemplate("Units/skin.tamberlow.mythic",
                                        [](engine::Object& root) { root.AddComponent<RecordingSkin>(); });
    const std::string tamberlow = AddHero("Tamberlow");
    AddHero("Paladin");
    Own({"skin.tamberlow.mythic", "Skin", "Tamberlow", 0, "Mystic"}, "mythic-1", "Mythic Tamberlow");
    Own({"Sword_Common", "Weapons", "All", 10}, "sword-1", "Iron Sword");
    // Both items are in place before the roster is read and the panel opens, since the first model
    // loaded for a hero is the one that stays.
    Wear(tamberlow, "Skin", "mythic-1");
    Wear(tamberlow, "Weapon", "sword-1");
    ASSERT_TRUE(LoadRoster());
    ASSERT_NE(Open(), nullptr);

    HeroViewHandler& heroView = *Panel().heroViewHandler.Get();
    EXPECT_EQ(Panel().view.previewHeroIcon->sprite, "Tamberlow_Mythic_Splash");
    // The map's at() throws if no model was made for the hero, so a missing entry fails the test
    // instead of adding an empty one.
    game::UnitSkin* model = heroView.unitSkins.at(HeroClass::Tamberlow).Get();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->gameObject().name(), "skin.tamberlow.mythic");
    EXPECT_EQ(model->gameObject().transform().localPosition, HeroViewHandler::kModelPosition);
    // The model is given the item's id and not the instance id: the hero wears "sword-1", and the
    // model gets "Sword_Common".
    EXPECT_EQ(model->WornWeapon(), "Sword_Common");
    EXPECT_EQ(model->WornSkin(), "skin.tamberlow.mythic");
    EXPECT_EQ(model->gameObject().parent(), heroView.previewCamera.Get());
    // The hero's own record gives the skill.
    EXPECT_EQ(heroView.skillImage->sprite, "Tamberlow_Skill");

    // Another hero: its own splash and model; Tamberlow's model waits hidden.
    Panel().SelectHero(static_cast<int>(HeroClass::Paladin));
    EXPECT_EQ(Panel().view.previewHeroIcon->sprite, "Paladin_Splash");
    EXPECT_FALSE(model->gameObject().activeSelf());
    ASSERT_TRUE(heroView.unitSkins.at(HeroClass::Paladin).Get());
    EXPECT_EQ(heroView.unitSkins.at(HeroClass::Paladin)->gameObject().name(), "Paladin");

    // The first load decides for as long as the panel is open, even after the skin comes off.
    CharactersInventory::ChangeLocalEquipment("Tamberlow", {});
    Panel().SelectHero(static_cast<int>(HeroClass::Tamberlow));
    EXPECT_EQ(Panel().view.previewHeroIcon->sprite, "Tamberlow_Mythic_Splash");
    // The same object as before is shown again, so the model was hidden and kept, not loaded a
    // second time.
    EXPECT_EQ(heroView.unitSkins.at(HeroClass::Tamberlow).Get(), model);
    EXPECT_TRUE(model->gameObject().activeSelf());
}

// Follows one hero through both purchases. The checks that run straight after a press and those
// that wait are kept apart, because the screen may change only when the new roster has arrived.
TEST_F(HeroPanelTest, BuyingAndUpgradingChangeTheBalancesAndRedrawWithTheNewRoster) {
    Give("GM", 150); // 200: the witch's gem price
    ASSERT_NE(Open(), nullptr);
    Panel().SelectHero(static_cast<int>(HeroClass::Witch));
    ASSERT_TRUE(Usable(Panel().view.buyButtons[0]));
    Panel().view.buyButtons[0]->onClick.Invoke();
    // The upgrade button is shown only for an owned hero, so its appearance means that the
    // purchase and the roster reload are both through.
    ASSERT_TRUE(engine.RunUntil([&] { return Shown(Panel().view.upgradeButton); }, 3.0));
    EXPECT_TRUE(CharactersDataManager::GetCharacter("Witch").has_value());
    // 50 at the start and 150 given make 200, all of it spent on the Witch.
    EXPECT_EQ(Inventory().Balances()["GM"], 0);
    EXPECT_FALSE(Shown(Panel().view.buyButtons[0]));
    EXPECT_TRUE(engine.RunUntil([&] { return !PlayfabManager::Instance()->IsLoading(); }, 2.0));
    const game::Settings& settings = game::Settings::Current();
    EXPECT_THAT(Tracked(settings.heroPurchaseEventToken),
                ElementsAre(std::map<std::string, std::string>{{"name", "Witch"}, {"playerid", playFabId}}));
    ASSERT_TRUE(engine.RunUntil([&] { return Journaled("UnlockPackage", "hero.deal11"); }, 2.0));

    // Upgrade: level 2 is on screen and in the event when the reload completes.
    Give("RN", 2);
    ASSERT_TRUE(Usable(Panel().view.upgradeButton));
    Panel().view.upgradeButton->onClick.Invoke();
    // The effect must not play on the press alone, since the backend could still refuse.
    EXPECT_FALSE(Shown(Panel().view.upgradeVFX));
    ASSERT_TRUE(engine.RunUntil([&] { return Shown(Panel().view.upgradeVFX); }, 3.0));
    EXPECT_EQ(Text(Panel().view.heroLevel), "2");
    EXPECT_THAT(Tracked(settings.heroUpgradeEventToken),
                ElementsAre(std::map<std::string, std::string>{
                    {"character", "Witch"}, {"level", "2"}, {"playerid", playFabId}}));
    // The price of the next step is 2 x 100 gold. It is waited for separately, as it may be drawn
    // later than the effect.
    ASSERT_TRUE(engine.RunUntil([&] { return Text(Panel().view.upgradeGoldCost) == "200"; }, 2.0));
    // One step at level 1 took 100 of the 1000 gold.
    EXPECT_EQ(Inventory().Balances()["GD"], 900);
    EXPECT_FALSE(Usable(Panel().view.upgradeButton)); // no runes left for the next step
    EXPECT_EQ(PopupText(), "");
}

// Calls the panel's methods directly, which goes past the state of the buttons and lets the
// request reach the backend.
TEST_F(HeroPanelTest, ARefusedBuyOrUpgradeShowsTheBackendsMessageAndLeavesThePanel) {
    AddHero("Paladin", "5"); // at the player's level, with the price of a step
    ASSERT_TRUE(LoadRoster());
    // A step from level 5 costs 500 gold and 10 runes, and the player has both, so the level is
    // the only ground left for refusing. The Thief is refused for the price, with only the 50
    // starting gems.
    Give("RN", 10);
    ASSERT_NE(Open(), nullptr);
    struct Case {
        HeroClass hero;
        std::string_view message;
    };
    for (const Case& c : {Case{HeroClass::Thief, sandbox::kNotEnoughCurrency},
                          Case{HeroClass::Paladin, sandbox::kHeroAtPlayerLevel}}) {
        SCOPED_TRACE(std::string(c.message));
        // Without this the wait below would end at once on the message of the case before.
        game::PopupHandler::Instance()->view.popup->SetActive(false);
        Panel().SelectHero(static_cast<int>(c.hero));
        // Pressed while the button is off, as a stale screen could: the backend is the judge.
        if (c.hero == HeroClass::Thief)
            Panel().BuyWithGems();
        else
            Panel().Upgrade();
        // The loading state starts with the press and has to be over once the message is shown, or
        // the panel would stay blocked after a refusal.
        EXPECT_TRUE(PlayfabManager::Instance()->IsLoading());
        ASSERT_TRUE(engine.RunUntil([&] { return !PopupText().empty(); }, 2.0));
        EXPECT_EQ(PopupText(), c.message);
        EXPECT_FALSE(PlayfabManager::Instance()->IsLoading());
        EXPECT_FALSE(Shown(Panel().view.upgradeVFX));
    }
    // Nothing was changed on the way to the refusal, and no purchase or upgrade event was tracked.
    EXPECT_FALSE(CharactersDataManager::GetCharacter("Thief").has_value());
    EXPECT_EQ(CharactersDataManager::GetCharacterLevel("Paladin"), 5);
    EXPECT_TRUE(world.analytics().attributionEvents().empty());
}

// The client changes the slot before the backend has answered and takes the change back if the
// write fails. The checks directly after each press therefore run no frames, while those on the
// backend wait.
TEST_F(HeroPanelTest, EquipShowsAtOnceAndAFailedWritePutsTheSlotBack) {
    const std::string tamberlow = AddHero("Tamberlow");
    Own({"Sword_Common", "Weapons", "All", 10}, "sword-1", "Iron Sword");
    Own({"Ring_Common", "Rings", "All", 3}, "ring-1", "Ring");
    ASSERT_TRUE(LoadRoster());
    ASSERT_NE(Open(), nullptr);
    // Kept so that the later checks work with the difference of 10 and do not depend on
    // Tamberlow's base attack.
    const std::string baseAttack = Text(Panel().view.attackText);

    Tile("Iron Sword")->ItemButton()->Click();
    Items().info.equipButton->onClick.Invoke();
    EXPECT_FALSE(Shown(Items().info.infoScreen));
    EXPECT_EQ(CharactersInventory::GetCharacterEquipments("Tamberlow")->weapon, "sword-1");
    EXPECT_EQ(Text(Panel().view.attackText), std::to_string(std::stoi(baseAttack) + 10));
    ASSERT_TRUE(engine.RunUntil(
        [&] { return store().GetCharacterValue(tamberlow, sandbox::DataKind::User, "Weapon") == "sword-1"; },
        2.0));
    // Gives the reply time to be handled; the item has to be still in place afterwards, in the
    // slot and on its tile.
    engine.RunFor(0.5);
    EXPECT_EQ(Panel().heroViewHandler->weapon.image->sprite, "Sword_Common");
    ASSERT_NE(Tile("Iron Sword"), nullptr);
    EXPECT_TRUE(Tile("Iron Sword")->equippedOverlay->activeSelf());

    // A write the backend does not take: the ring comes off again on screen.
    world.backend().FailNext("UpdateCharacterData");
    Tile("Ring")->ItemButton()->Click();
    Items().info.equipButton->onClick.Invoke();
    EXPECT_EQ(CharactersInventory::GetCharacterEquipments("Tamberlow")->ring, "ring-1");
    engine.RunFor(0.5);
    // The slot returns to what it held before, which was nothing. The store has no value at all
    // for the ring, as the write never got there.
    EXPECT_EQ(CharactersInventory::GetCharacterEquipments("Tamberlow")->ring, "");
    EXPECT_EQ(store().GetCharacterValue(tamberlow, sandbox::DataKind::User, "Ring"), std::nullopt);
    EXPECT_FALSE(Tile("Ring")->equippedOverlay->activeSelf());

    // Unequip frees the slot locally and in the backend.
    Tile("Iron Sword")->ItemButton()->Click();
    ASSERT_TRUE(Shown(Items().info.unequipButton));
    Items().info.unequipButton->onClick.Invoke();
    EXPECT_EQ(CharactersInventory::GetCharacterEquipments("Tamberlow")->weapon, "");
    EXPECT_EQ(Text(Panel().view.attackText), baseAttack);
    // An unequip writes an empty text and does not remove the value, unlike the ring slot above,
    // which was never written.
    ASSERT_TRUE(engine.RunUntil(
        [&] { return store().GetCharacterValue(tamberlow, sandbox::DataKind::User, "Weapon") == ""; }, 2.0));
}

TEST_F(HeroPanelTest, OpeningAndClosingThePanel) {
    std::vector<std::pair<std::string, std::string>> tasks;
    // Added before the panel opens, because the task is reported during the opening.
    game::CampaignManager::taskEndedEvent().Add([&](const auto& table) {
        for (const auto& entry : table)
            tasks.push_back(entry);
    });
    ASSERT_NE(Open(), nullptr);
    EXPECT_THAT(tasks, ElementsAre(std::pair<std::string, std::string>{"Heroes", "Open"}));
    EXPECT_FALSE(Shown(Panel().view.equipmentInfoPanel));
    EXPECT_EQ(Text(Panel().view.heroNameText), "Tamberlow");
    EXPECT_EQ(Panel().view.previewHeroIcon->sprite, "Tamberlow_Splash");

    // A second controller gives way to the open one.
    HeroStoreManager* open = HeroStoreManager::Instance();
    // The handle reads as null once the object is destroyed, so it can be tested safely after the
    // second controller has removed its own object.
    const engine::Handle<engine::Object> copy(&engine::Object::Create("Copy"));
    copy->AddComponent<HeroStoreManager>();
    engine.RunFrames(2);
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_EQ(HeroStoreManager::Instance(), open);

    Panel().CloseStorePanel();
    // Closing takes effect over the following frames, so the scene has to be gone before the
    // instance is checked.
    ASSERT_TRUE(
        engine.RunUntil([&] { return !engine.scenes().GetSceneByName(HeroStoreManager::kPanelName); }, 2.0));
    EXPECT_EQ(HeroStoreManager::Instance(), nullptr);
    // The formation's statistics were asked for, empty entries included.
    ASSERT_TRUE(engine.RunUntil([&] { return Journaled("CalculateHeroesState", "heroName"); }, 3.0));
}

} // namespace
} // namespace heroes_test
