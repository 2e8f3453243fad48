/*
 * Checks name lookups over a small hand-made catalogue, first on AssetsManager alone and then
 * through GameManager, which holds one. A lookup compares whole names without regard to letter
 * case and answers with the spelling in the list, not the one asked for. Wallet images set on
 * GameManager are expected in the same catalogue.
 */
#include "core/AssetsManager.h"
#include "core/GameManager.h"
#include "engine/Object.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using game::AssetsManager;

AssetsManager Catalogue() {
    AssetsManager assets;
    assets.gameSprites = {"Sword_Common", "GoldCoin", "goldcoin", "Shield"};
    assets.icons = {"Emote_Smile", "Achievement_FirstWin", "Emote_Angry", "Achievement_Arena10"};
    assets.backgrounds = {"SkinShop_Night", "SkinShop_Day"};
    return assets;
}

TEST(AssetsManagerTest, LookupsIgnoreLetterCaseAndTheFirstMatchWins) {
    const AssetsManager assets = Catalogue();
    struct Case {
        // A pointer to member lets one table drive three lookups, each over its own list.
        std::optional<std::string> (AssetsManager::*lookup)(std::string_view) const;
        const char* wanted;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {&AssetsManager::GetGameSprite, "sword_common", "Sword_Common"},
        {&AssetsManager::GetGameSprite, "GOLDCOIN", "GoldCoin"}, // before "goldcoin" in the list
        {&AssetsManager::GetGameSprite, "Sword", std::nullopt},  // whole names only
        {&AssetsManager::GetGameSprite, "", std::nullopt},
        {&AssetsManager::GetIcon, "emote_ANGRY", "Emote_Angry"},
        {&AssetsManager::GetIcon, "Shield", std::nullopt}, // a game sprite, not an icon
        {&AssetsManager::GetBackground, "skinshop_day", "SkinShop_Day"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        EXPECT_EQ((assets.*c.lookup)(c.wanted), c.found);
    }
}

TEST(AssetsManagerTest, GetIconsKeepsTheOrderOfTheIconList) {
    const AssetsManager assets = Catalogue();
    // The list decides the order: Achievement_FirstWin comes first though it was asked for last,
    // and the unknown name is skipped without leaving a gap.
    EXPECT_EQ(assets.GetIcons({"achievement_arena10", "Missing", "ACHIEVEMENT_FIRSTWIN"}),
              (std::vector<std::string>{"Achievement_FirstWin", "Achievement_Arena10"}));
    EXPECT_TRUE(assets.GetIcons({}).empty());
    // Unlike a single lookup, this keeps each match: one wanted "a" returns both "a" and "A".
    EXPECT_EQ(AssetsManager::RetrieveSprites({"a", "A", "b"}, {"a"}), (std::vector<std::string>{"a", "A"}));
}

TEST(AssetsManagerTest, GameManagerLooksUpItsCatalogueAndKeepsTheWalletImagesThere) {
    testing_support::TestWorld world;
    auto& manager = engine::Object::Create("GameManager").AddComponent<game::GameManager>();
    manager.assetsManager = Catalogue();
    EXPECT_EQ(manager.GetSprite("shield"), "Shield");
    protocol::Icon dragon;
    dragon.iconImage = "DragonIcon";
    manager.SetWalletImages({dragon});
    ASSERT_EQ(manager.assetsManager.GetWalletImages().size(), 1u);
    EXPECT_EQ(manager.GetWalletImages()[0].iconImage, "DragonIcon");
}

} // namespace
