// The level-up: what a new player level shows, the package it unlocks and the events it sends, and the
// level-up panel itself.
#include "backend/Profile.h"
#include "core/PopupHandler.h"
#include "core/Settings.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "heroes/PlayerInventory.h"
#include "missions/RewardUIEffectManager.h"
#include "sandbox/backend/ShopFunctions.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using game::RewardUIEffectManager;
using testing_support::TestWorld;
using Attribution = sandbox::RecordingAnalytics::AttributionEvent;

// Signs in as a guest, then records each later backend call as one text, its name, a space and its
// argument as JSON, such as UnlockPackage "noble.deal". Calls and Unlocks pick from these texts by
// prefix, so a change to the recorded form has to be carried into both.
struct LevelUpTest : ::testing::Test {
    // Declared before engine because members are initialized in declaration order and engine is a
    // reference taken out of world.
    TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    RewardUIEffectManager* effects = nullptr;
    std::vector<std::string> calls;

    void SetUp() override {
        world.Open("Login");
        ASSERT_FALSE(world.SignInAsGuest().empty());
        effects = RewardUIEffectManager::Instance();
        ASSERT_NE(effects, nullptr);
        // Installed after the sign-in, so the login's own calls stay out of the record.
        engine.journal().SetSink([this](const std::string& line) {
            const engine::Json entry = engine::Json::parse(line);
            if (entry.value("kind", "") == "backend.call")
                calls.push_back(entry.value("name", "") + " " +
                                engine::DumpJson(entry.value("argument", engine::Json())));
        });
    }
    // The sink holds this, and calls is destroyed before world, so the sink has to go while the
    // whole fixture still lives.
    void TearDown() override { engine.journal().SetSink({}); }

    // Starts from the current profile, so the fields not set here keep their values. The fixed
    // player id is the one Milestone and LevelReached expect in the events.
    static void SetLevel(std::int32_t level) {
        protocol::ProfileData profile = game::Profile::GetProfileData();
        profile.playerId = "player-7";
        profile.level = level;
        game::Profile::Setup(profile, false);
    }
    // Searching backwards from position 0 can match at the start alone, which makes this a
    // starts-with test; each comparison adds 1 or 0. A longer call name with the same beginning
    // would be counted too.
    std::size_t Calls(const std::string& prefix) const {
        std::size_t count = 0;
        for (const std::string& call : calls)
            count += call.rfind(prefix, 0) == 0;
        return count;
    }
    // Keeps what follows the first space. The package id therefore comes back as JSON with its
    // quotes, which is why the expected values in the table carry escaped quotes.
    std::vector<std::string> Unlocks() const {
        std::vector<std::string> unlocks;
        for (const std::string& call : calls)
            if (call.rfind("UnlockPackage ", 0) == 0)
                unlocks.push_back(call.substr(call.find(' ') + 1));
        return unlocks;
    }
    bool EntryShown(std::size_t entry) const {
        return effects->levelUpItemRewards[entry].Get()->activeSelf();
    }
    // Returns an empty text both when there is no popup handler and when its popup is not showing,
    // so comparing with "" checks that no message is up.
    std::string PopupText() {
        auto* popup = game::PopupHandler::Instance();
        return popup && popup->IsShowing() ? popup->view.errorMessage->text : std::string();
    }
};

struct LevelCase {
    const char* name;
    // The level the effects manager holds before the profile changes; 0 stands for no level set
    // yet.
    std::int32_t known;
    std::int32_t reached;
    // When false, the test skips the heroIcon and building checks, so those two say nothing in
    // such a row.
    bool panel;
    std::string heroIcon; // the square icon of "Characters Data/" + the hero; "" for a hidden hero entry
    std::string building; // "" for a hidden building entry
    std::vector<std::string> unlocks;
    std::vector<Attribution> events;
};

// GoogleTest prints a parameter through this operator, so a failing case reports its name and not
// the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const LevelCase& c) {
    return out << c.name;
}

struct LevelUpTableTest : LevelUpTest, ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelUpTableTest, ANewLevelShowsWhatItBringsUnlocksItsPackageAndIsReported) {
    const LevelCase& c = GetParam();
    // The known level goes in first and the records are emptied after it, so that what is counted
    // below comes from the profile change alone.
    effects->SetcurrentLevel(c.known);
    world.analytics().Clear();
    calls.clear();
    SetLevel(c.reached);
    engine.RunFor(1);

    // Checked without regard to the panel: going from 9 to 8 shows nothing, yet the manager must
    // hold 8 afterwards.
    EXPECT_EQ(effects->currentLevel, c.reached);
    EXPECT_EQ(effects->levelUpPanelOpened(), c.panel);
    if (c.panel) {
        EXPECT_EQ(effects->levelText.Get()->text, std::to_string(c.reached));
        EXPECT_EQ(EntryShown(0), !c.heroIcon.empty());
        if (!c.heroIcon.empty())
            EXPECT_EQ(effects->levelUpItemRewards[0].Get()->child(0).GetComponent<engine::Image>()->sprite,
                      c.heroIcon);
        EXPECT_FALSE(EntryShown(1)) << "no item";
        EXPECT_EQ(EntryShown(2), !c.building.empty());
        if (!c.building.empty())
            EXPECT_EQ(effects->levelUpItemRewards[2].Get()->GetComponentInChildren<engine::Text>()->text,
                      c.building);
    }
    EXPECT_EQ(Unlocks(), c.unlocks);
    EXPECT_EQ(world.analytics().attributionEvents(), c.events);
    // The heroes are read again on a level-up, and only then.
    EXPECT_EQ(Calls("GetAllUsersCharacters"), c.panel ? 1u : 0u);
    EXPECT_TRUE(world.log().Faults().empty());
}

// The expected tokens are looked up here, so the table follows the default settings and repeats no
// token.
const game::Settings kSettings;
// The lookup with at throws for a level that has no token of its own, so a wrong row fails and
// does not expect an empty token.
Attribution Milestone(const char* level) {
    return {kSettings.levelEventTokens.at(level), {{"playerid", "player-7"}}};
}
// One token serves every level and the level travels as a parameter. Rows for 6, 10 and 12 expect
// this event after the milestone; rows for 3 and 5 expect it alone.
Attribution LevelReached(int level) {
    return {kSettings.levelUpEventToken, {{"level", std::to_string(level)}, {"playerid", "player-7"}}};
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelUpTableTest,
    ::testing::Values(
        LevelCase{
            "FiveToSix", 5, 6, true, "", "The Arena", {"\"noble.deal\""}, {Milestone("6"), LevelReached(6)}},
        LevelCase{"TwoToThree", 2, 3, true, "Barbarian_Icon", "", {}, {LevelReached(3)}},
        LevelCase{"FourToFiveUnlocksTheFirstResources",
                  4,
                  5,
                  true,
                  "",
                  "Town Shop",
                  {"\"resource.1\""},
                  {LevelReached(5)}},
        // A jump shows and unlocks only what the new level brings.
        LevelCase{
            "FourToSix", 4, 6, true, "", "The Arena", {"\"noble.deal\""}, {Milestone("6"), LevelReached(6)}},
        LevelCase{"NineToTen", 9, 10, true, "", "", {"\"resource.2\""}, {Milestone("10"), LevelReached(10)}},
        LevelCase{"ElevenToTwelve", 11, 12, true, "", "", {}, {Milestone("12"), LevelReached(12)}},
        // Before the login has set a level, and for no rise, nothing shows; the level is noted all the same.
        LevelCase{"UnknownToSeven", 0, 7, false, "", "", {}, {}},
        LevelCase{"SameLevel", 7, 7, false, "", "", {}, {}}, LevelCase{"Lower", 9, 8, false, "", "", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Calls the panel directly, because the item is an argument there and no level in the table brings
// one.
TEST_F(LevelUpTest, ThePanelShowsAnItemsCellAndClosesWithItsButton) {
    game::ItemDB sword;
    sword.itemID = "Sword_Common";
    sword.category = "Weapons";
    sword.itemSprite = "Sword_Common_Sprite";
    // The item has to be known before the panel is asked to show its id.
    game::PlayerInventory::UpdateItemsDB(std::vector<std::optional<game::ItemDB>>{sword}, {}, {});

    effects->ShowLevelUpanel(4, std::string("Sword_Common"));
    EXPECT_TRUE(effects->levelUpPanelOpened());
    EXPECT_EQ(effects->levelText.Get()->text, "4");
    ASSERT_TRUE(EntryShown(1));
    engine::Object& cellHolder = effects->levelUpItemRewards[1].Get()->child(0);
    ASSERT_EQ(cellHolder.childCount(), 1u);
    EXPECT_EQ(effects->levelUpItemRewards[2].Get()->GetComponentInChildren<engine::Text>()->text, "The Mine");
    EXPECT_FALSE(EntryShown(0));

    // Shown again, the old cell makes way for the new one.
    effects->ShowLevelUpanel(4, std::string("Sword_Common"));
    engine.RunFrames(1);
    EXPECT_EQ(cellHolder.childCount(), 1u);
    // Without an item the entry must be hidden again, although the call before had shown it.
    effects->ShowLevelUpanel(8, std::nullopt);
    EXPECT_FALSE(EntryShown(1));

    engine::Object* close = effects->levelUpPanel.Get()->Find("CloseButton");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(close->GetComponent<engine::Button>()->Click());
    EXPECT_FALSE(effects->levelUpPanelOpened());
}

TEST_F(LevelUpTest, ARefusedUnlockShowsTheBackendsMessage) {
    effects->SetcurrentLevel(5);
    SetLevel(6);
    engine.RunFor(1);
    EXPECT_EQ(PopupText(), "");
    effects->CloseLevelUpPanel();

    // The same level once more: the package is already the player's.
    effects->SetcurrentLevel(5);
    // Only the manager's known level was set back to 5, so 6 counts as a rise again while the
    // backend still remembers the first unlock.
    SetLevel(6);
    engine.RunFor(1);
    // Both requests went out: the client leaves it to the backend to refuse a package the player
    // already has.
    EXPECT_EQ(Unlocks(), (std::vector<std::string>{"\"noble.deal\"", "\"noble.deal\""}));
    EXPECT_EQ(PopupText(), sandbox::kPackageAlreadyUnlocked);
}

} // namespace
