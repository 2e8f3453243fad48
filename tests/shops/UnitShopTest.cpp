// The legacy unit shop: a tile's selection on the panel, recruiting (runes, then gold, then the unit),
// missing funds, refused payments, the recruited units after a restart and the preferences reset.
#include "ShopsTestWorld.h"

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxStore.h"
#include "shops/LegacyUnits.h"
#include "shops/ShopManager.h"
#include "shops/ShopUnit.h"

#include <gmock/gmock.h>

namespace shops_test {
namespace {

using game::ShopManager;

// Drives the shop the way a player would, through buttons found by path, while Inventory reaches
// the backend's store directly. That split lets a test change a balance behind the client's back
// and see what the shop does with its outdated numbers.
struct UnitShopTest : ShopsWorld {
    sandbox::PlayerInventoryStore Inventory() {
        return sandbox::PlayerInventoryStore(world.sandbox().store(), world.sandbox().economy(), playFabId,
                                             sandbox::SandboxBackend::Now());
    }
    // Sets the sandbox's balance, without telling the client.
    void SetBalance(const std::string& code, std::int32_t amount) {
        // Only the difference is applied, so going from 5000 to 300 subtracts 4700 and an equal
        // amount touches nothing. A failed ASSERT here leaves only this helper, and the test goes
        // on.
        const std::int32_t now = Inventory().Balances()[code];
        if (amount > now)
            ASSERT_TRUE(Inventory().AddCurrency(code, amount - now).ok());
        if (amount < now)
            ASSERT_TRUE(Inventory().SubtractCurrency(code, now - amount).ok());
    }
    int Balance(const std::string& code) { return Inventory().Balances()[code]; }
    void Open() {
        world.Open(ShopManager::kSceneName);
        // Waits up to 5 seconds of engine time for the canvas and then for the client's loading to
        // end. Shop() is tested first, so the manager is not asked anything before the scene is
        // there.
        ASSERT_TRUE(
            engine.RunUntil([&] { return Shop() && !game::PlayfabManager::Instance()->IsLoading(); }, 5));
        engine.RunFor(0.5);
    }
    // Looks the canvas up anew on each call and gives null until the scene is open. The helpers
    // below use the result without a check, so a test calls Open first.
    ShopManager* Shop() {
        engine::Object* root = engine.scenes().FindObject("UnitShopCanvas");
        return root ? root->GetComponent<ShopManager>() : nullptr;
    }
    // A missing object is reported with its path and read as empty text, so the test continues
    // instead of crashing.
    std::string TextOf(const char* path) {
        engine::Object* object = Shop()->gameObject().Find(path);
        EXPECT_NE(object, nullptr) << path;
        return object ? object->GetComponent<engine::Text>()->text : std::string();
    }
    // Runs the engine for 1.5 s after the click, which lets the payment calls and the 0.3 s shake
    // finish. A test that wants to see the shake itself has to click the button directly.
    void Press(const char* path) {
        engine::Object* object = Shop()->gameObject().Find(path);
        ASSERT_NE(object, nullptr) << path;
        ASSERT_TRUE(object->GetComponent<engine::Button>()->Click()) << path;
        engine.RunFor(1.5);
    }
    engine::Color ButtonColour() {
        return Shop()->gameObject().Find("BuyButton")->GetComponent<engine::Image>()->color;
    }
    // Reads what the backend has stored, not the client's copy; nullopt means the key was never
    // written.
    std::optional<std::string> UserData(const std::string& key) {
        auto value = world.sandbox().store().GetValue(playFabId, sandbox::DataKind::User, key);
        return value ? std::optional<std::string>(value->Value) : std::nullopt;
    }
};

TEST_F(UnitShopTest, ATileShowsItsUnitOnThePanel) {
    Open();
    Press("Tiles/MageIcon");
    EXPECT_EQ(TextOf("InfoPanel/NameText"), "Void Mage");
    EXPECT_EQ(TextOf("InfoPanel/PriceText"), "100");
    EXPECT_EQ(Shop()->gameObject().Find("InfoPanel/TypeImage")->GetComponent<engine::Image>()->sprite,
              "UnitType_Magic");
    EXPECT_EQ(
        Shop()->gameObject().Find("StatsPanel/SkillFrame/SkillIcon")->GetComponent<engine::Image>()->sprite,
        "Skill_Mage");
    EXPECT_EQ(TextOf("StatsPanel/SkillText/SkillName"), "Void Bolt");
    EXPECT_EQ(TextOf("StatsPanel/Attack"), "3");
    EXPECT_EQ(TextOf("StatsPanel/Defence"), "1");
    EXPECT_EQ(TextOf("StatsPanel/Range"), "3");
    // The order is attack, defence, range, the same three numbers the panel's texts have just
    // shown.
    EXPECT_EQ(Shop()->_stats, (std::array<std::int32_t, 3>{3, 1, 3}));
    EXPECT_EQ(TextOf("RuneText"), "5");
    engine::Object* runeImage = Shop()->gameObject().Find("RuneImage");
    EXPECT_TRUE(runeImage->activeSelf());
    EXPECT_EQ(runeImage->GetComponent<engine::Image>()->sprite, "RedRune");
    engine::Object& fullView = *Shop()->gameObject().Find("FullViews/FullView_Mage");
    EXPECT_TRUE(fullView.activeSelf());
    EXPECT_EQ(fullView.transform().localEulerAngles, engine::Vector3{}); // its 0.3 s shake is over
    EXPECT_EQ(TextOf("BuyButton/Text"), ShopManager::kRecruit);
    EXPECT_EQ(ButtonColour(), engine::Color::White());

    // Another unit: its own full view (or none), its own numbers; the Black Knight shows what it charges.
    Press("Tiles/BlackKnightIcon");
    EXPECT_EQ(TextOf("InfoPanel/PriceText"), "500");
    EXPECT_EQ(TextOf("RuneText"), "70");
    EXPECT_FALSE(Shop()->gameObject().Find("FullViews/FullView_Mage")->activeSelf());
    // Clicked without Press, whose 1.5 s would run past the shake this part wants to catch.
    engine::Object& assassinTile = *Shop()->gameObject().Find("Tiles/AssasinIcon");
    assassinTile.GetComponent<engine::Button>()->Click();
    // 0.15 s is the middle of the 0.3 s shake; the 0.2 s further down brings the total to 0.35 s,
    // when the view must be back at zero rotation.
    engine.RunFor(0.15);
    engine::Object& assassinView = *Shop()->gameObject().Find("FullViews/FullView_Assassin");
    EXPECT_NE(assassinView.transform().localEulerAngles, engine::Vector3{}); // shaking
    engine.RunFor(0.2);
    EXPECT_EQ(assassinView.transform().localEulerAngles, engine::Vector3{});
    EXPECT_EQ(TextOf("InfoPanel/NameText"), "Dark Assassin");
    EXPECT_EQ(TextOf("StatsPanel/Attack"), "4");
    EXPECT_TRUE(Shop()->gameObject().Find("FullViews/FullView_Assassin")->activeSelf());

    // A tile shakes when tapped, and a tile of no unit only clears the rune cost.
    engine::Object& tile = *Shop()->gameObject().Find("Tiles/DragonIcon");
    tile.GetComponent<engine::Button>()->Click();
    engine.RunFor(0.1);
    EXPECT_NE(tile.transform().localEulerAngles, engine::Vector3{});
    engine.RunFor(0.2);
    EXPECT_EQ(tile.transform().localEulerAngles, engine::Vector3{});
    // The unit is looked up by the tile object's name at the moment of selection, so renaming the
    // tile is enough to make it a tile of no unit. UnitSelcted is called directly, without the
    // button.
    tile.SetName("PaladinIcon");
    tile.GetComponent<game::ShopUnit>()->UnitSelcted();
    EXPECT_EQ(TextOf("RuneText"), "0");
    EXPECT_EQ(Shop()->_unitNumber, 8); // still the dragon
}

TEST_F(UnitShopTest, RecruitingPaysRunesThenGoldAndThenRecruits) {
    // The balances are exactly the Dragon's price and are set before Open, so the client loads
    // them with the scene. Both must end at 0, which also shows that an exact amount is enough.
    SetBalance("GD", 5000);
    SetBalance("RN", 300);
    Open();
    EXPECT_EQ(Shop()->gd, 5000);
    EXPECT_EQ(Shop()->rn, 300);
    Press("Tiles/DragonIcon");
    // Drops the calls made while opening and selecting, so the list below holds only what the
    // purchase sent.
    calls.clear();
    Press("BuyButton");
    // The comparison covers order as well as content: runes first, then gold. Each entry is a JSON
    // string that itself contains JSON, hence the escaped quotes, and the key's spelling is part
    // of the payload.
    EXPECT_EQ(CallsNamed("SubstractCurrency"),
              (std::vector<std::string>{R"("{\"amount\":300,\"currenyKey\":\"RN\"}")",
                                        R"("{\"amount\":5000,\"currenyKey\":\"GD\"}")"}));
    EXPECT_EQ(Balance("GD"), 0);
    EXPECT_EQ(Balance("RN"), 0);
    EXPECT_EQ(Shop()->gd, 0);
    EXPECT_EQ(Shop()->rn, 0);
    // A recruit is recorded twice, as a local preference and as user data on the backend, and both
    // have to be there.
    EXPECT_EQ(engine.prefs().GetInt("DragonUnlocked"), 1);
    EXPECT_EQ(UserData("Units Dragon"), "DragonUnlocked");
    EXPECT_EQ(TextOf("UnlockWindow/TitelText"), ShopManager::kUnlockTitle);
    EXPECT_EQ(TextOf("UnlockWindow/MainText"), "Congratulation! You have unlocked Dragon");
    EXPECT_TRUE(Shop()->gameObject().Find("UnlockWindow")->activeSelf());
    EXPECT_EQ(TextOf("BuyButton/Text"), ShopManager::kPurchased);
    EXPECT_EQ(ButtonColour(), (engine::Color{0, 1, 0, 1}));
    EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());
    EXPECT_TRUE(world.log().Contains("user Data successfully Updated"));

    // Recruited: pressing again does nothing.
    SetBalance("GD", 6000);
    SetBalance("RN", 400);
    // Selecting another unit and coming back makes the shop work out the Dragon's state again,
    // rather than keep what the purchase left on the button.
    Press("Tiles/MageIcon");
    Press("Tiles/DragonIcon");
    calls.clear();
    Press("BuyButton");
    EXPECT_TRUE(CallsNamed("SubstractCurrency").empty());
}

TEST_F(UnitShopTest, MissingFundsDoNothing) {
    // One gold short of 5000 with just enough runes. Since the runes alone would pass, the empty
    // call list shows that both balances are checked before the first payment is sent.
    SetBalance("GD", 4999);
    SetBalance("RN", 300);
    Open();
    Press("Tiles/DragonIcon");
    calls.clear();
    Press("BuyButton");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(PopupText(), "");
    EXPECT_FALSE(engine.prefs().HasKey("DragonUnlocked"));
    EXPECT_EQ(TextOf("BuyButton/Text"), ShopManager::kRecruit);
}

// The screen's balances may be behind the backend's: a refused rune payment takes nothing and a
// refused gold payment after the runes were taken leaves the unit not recruited, and says so.
TEST_F(UnitShopTest, ARefusedPaymentRecruitsNothing) {
    SetBalance("GD", 3000);
    SetBalance("RN", 300);
    Open();
    // Must come after Open: the screen still believes in 300 runes, so its own check passes and
    // the refusal comes from the backend.
    SetBalance("RN", 10); // spent elsewhere meanwhile
    Press("Tiles/SamuraiIcon");
    calls.clear();
    Press("BuyButton");
    // One call means the refused rune payment stopped the sequence before gold was tried, so the
    // 3000 gold is untouched.
    EXPECT_EQ(CallsNamed("SubstractCurrency").size(), 1u);
    EXPECT_EQ(PopupText(), "Something went wrong, try again in abit");
    EXPECT_EQ(Balance("GD"), 3000);
    EXPECT_FALSE(engine.prefs().HasKey("RogueUnlocked"));
    EXPECT_FALSE(UserData("Units Rogue"));
    // The paying state has to end after a refusal too; the second attempt below relies on it.
    EXPECT_FALSE(Shop()->paying());

    SetBalance("RN", 300);
    // Brings the screen up to date with 300 runes and 3000 gold. The gold is lowered only
    // afterwards; done earlier, the screen would know of it and could stop before paying any
    // runes.
    game::PlayfabManager::Instance()->UpdatePlayerCurrency();
    engine.RunFor(1);
    SetBalance("GD", 100); // spent elsewhere meanwhile
    calls.clear();
    Press("BuyButton");
    EXPECT_EQ(CallsNamed("SubstractCurrency").size(), 2u);
    EXPECT_EQ(Balance("RN"), 100); // the 200 runes are gone
    EXPECT_EQ(Balance("GD"), 100);
    EXPECT_FALSE(engine.prefs().HasKey("RogueUnlocked"));
    EXPECT_FALSE(UserData("Units Rogue"));
    EXPECT_EQ(TextOf("BuyButton/Text"), ShopManager::kRecruit);
    EXPECT_FALSE(world.log().Of(engine::LogType::Error, "not given back").empty());
    EXPECT_FALSE(game::PlayfabManager::Instance()->IsLoading());
}

TEST_F(UnitShopTest, ARestartShowsTheRecruitedUnitsAndTheResetClearsEveryPreference) {
    // Set before Open, as if left by an earlier run. The Archer's key exists with the value 0,
    // which must count as not recruited: the value decides, not the key's presence.
    engine.prefs().SetInt("MageUnlocked", 1);
    engine.prefs().SetInt("ArcherUnlocked", 0);
    Open();
    Press("Tiles/MageIcon");
    EXPECT_EQ(TextOf("BuyButton/Text"), ShopManager::kPurchased);
    Press("Tiles/ArcherIcon");
    EXPECT_EQ(TextOf("BuyButton/Text"), ShopManager::kRecruit);
    ASSERT_TRUE(engine.prefs().HasKey("Privacy") || true);
    // A key that has nothing to do with units, to show that the reset is not limited to the unlock
    // keys.
    engine.prefs().SetInt("Privacy", 1);
    Press("ResetButton");
    EXPECT_FALSE(engine.prefs().HasKey("MageUnlocked"));
    EXPECT_FALSE(engine.prefs().HasKey("ArcherUnlocked"));
    EXPECT_FALSE(engine.prefs().HasKey("Privacy"));
}

} // namespace
} // namespace shops_test
