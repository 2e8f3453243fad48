// Reward tables into pictures with amounts, into the pop-up's lines and into sentences; rewards that
// cannot be shown are left out with an error, the rest still shown.
#include "missions/RewardsInterpreter.h"
#include "core/GameManager.h"
#include "heroes/PlayerInventory.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using game::RewardModel;
using game::RewardsInterpreter;
using testing_support::TestWorld;
using Table = RewardsInterpreter::RewardTable;
using Rewards = RewardsInterpreter::Rewards;

// The value of an "Item" reward is itself a JSON text, while for the other codes the value is the
// amount.
constexpr const char* kSwordItem = R"({"itemId":"Sword_Common","itemCatalog":"Weapons","amount":1})";

struct RewardsInterpreterTest : ::testing::Test {
    TestWorld world{{.gameScreens = true}};

    void SetUp() override {
        world.Open("Login");
        auto& assets = game::GameManager::Instance()->assetsManager;
        // The codes that have a picture of their own; "ZZ" is absent on purpose for the case
        // without an icon.
        assets.icons = {"GD", "GM", "XP"};
        // Both the art's name and the item's id are known sprites. A result of "SwordCommonArt"
        // therefore shows that the picture came from the database record and not from the id.
        assets.gameSprites = {"SwordCommonArt", "Sword_Common"};
        std::vector<std::optional<game::ItemDB>> catalogue;
        // The axe is in the database but its art is not among the sprites above, which separates
        // "no picture" from "not in the item database".
        for (auto [id, sprite] : {std::pair{"Sword_Common", "SwordCommonArt"}, {"Axe_Rare", "NoSuchArt"}}) {
            game::ItemDB record;
            record.itemID = id;
            record.itemSprite = sprite;
            catalogue.emplace_back(record);
        }
        game::PlayerInventory::UpdateItemsDB(catalogue, {}, {});
    }
};

TEST_F(RewardsInterpreterTest, TablesBecomeOnePicturePerReward) {
    struct Case {
        const char* what;
        Table table;
        Rewards expected;
        const char* logged; // an error naming the reward left out, or null
    };
    // Each faulty reward but the axe stands beside a good one, to show that the good one survives.
    // In the last case "GD" and "gd" lead to the same picture: the first entry's amount, 1, stays,
    // and the second is neither added nor written over it.
    const std::vector<Case> cases{
        {"empty", {}, {}, nullptr},
        {"gold and an item",
         {{"GD", "100"}, {"Item", kSwordItem}},
         {{"GD", "100"}, {"SwordCommonArt", "1"}},
         nullptr},
        {"the item's amount as text",
         {{"Item", R"({"itemId":"Sword_Common","amount":12})"}},
         {{"SwordCommonArt", "12"}},
         nullptr},
        {"an item that does not read", {{"Item", "{not json"}, {"GM", "5"}}, {{"GM", "5"}}, "does not read"},
        {"an item the database lacks",
         {{"Item", R"({"itemId":"Ghost","amount":1})"}, {"XP", "30"}},
         {{"XP", "30"}},
         "not in the item database"},
        {"an item without its picture", {{"Item", R"({"itemId":"Axe_Rare","amount":1})"}}, {}, "no picture"},
        {"a code without an icon", {{"ZZ", "1"}, {"GD", "7"}}, {{"GD", "7"}}, "has no icon"},
        {"two codes with one picture", {{"GD", "1"}, {"gd", "2"}}, {{"GD", "1"}}, "shares the picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is emptied for each case, or an error from an earlier one would satisfy or spoil
        // the checks below.
        world.log().Clear();
        EXPECT_EQ(RewardsInterpreter::GetRewards(c.table), c.expected);
        if (c.logged)
            EXPECT_FALSE(world.log().Of(engine::LogType::Error, c.logged).empty());
        else
            EXPECT_TRUE(world.log().Of(engine::LogType::Error).empty());
    }
}

TEST_F(RewardsInterpreterTest, PopUpLinesNameThePictureAndReadTheAmount) {
    auto lines = RewardsInterpreter::ToRewardModels(
        {{"GD", "100"}, {"Item", kSwordItem}, {"GM", "lots"}, {"XP", "-3"}});
    ASSERT_NE(lines, nullptr);
    // The lines are copied into a vector to compare content and order together. The picture's name
    // also serves as the line's name, "-3" is kept as a whole number, and "lots" drops its line.
    EXPECT_EQ(std::vector<RewardModel>(lines->begin(), lines->end()),
              (std::vector<RewardModel>{{"GD", "GD", 100, false},
                                        {"SwordCommonArt", "SwordCommonArt", 1, false},
                                        {"XP", "XP", -3, false}}));
    EXPECT_TRUE(world.log().Contains("\"lots\", not a whole number"));
}

TEST_F(RewardsInterpreterTest, SentencesPerReward) {
    struct Case {
        const char* code;
        const char* value;
        std::optional<std::string> expected;
    };
    // The "s" follows amounts above one: "250" gives "250 of GD s", while "1" and "0" end after
    // the space. A fraction, an empty text and an item's JSON are not whole numbers and give no
    // sentence.
    const std::vector<Case> cases{
        {"GD", "1", "You will be awarded 1 of GD "},
        {"GD", "250", "You will be awarded 250 of GD s"},
        {"RN", "0", "You will be awarded 0 of RN "},
        {"XP", "2", "You will be awarded 2 of XP s"},
        {"GD", "2.5", std::nullopt},
        {"GD", "", std::nullopt},
        {"Item", kSwordItem, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.value);
        EXPECT_EQ(RewardsInterpreter::TranslateReward(c.code, c.value), c.expected);
    }
    EXPECT_TRUE(RewardsInterpreter::GetRewardsPhrases({}).empty());
    // The sentences keep the order in which the rewards were written, XP before GM, and the
    // unreadable GD between them leaves no gap.
    EXPECT_EQ(RewardsInterpreter::GetRewardsPhrases({{"XP", "5"}, {"GD", "x"}, {"GM", "1"}}),
              (std::vector<std::string>{"You will be awarded 5 of XP s", "You will be awarded 1 of GM "}));
}

} // namespace
