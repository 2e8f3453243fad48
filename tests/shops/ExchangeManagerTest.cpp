/*
 * Checks the exchange shop's price, text and list rules on static functions of ExchangeManager,
 * without opening the shop's panel. The small builders make catalogue items and inventories in
 * memory, and a fixed Wednesday stands in for the server clock, so the results don't depend on the
 * day the tests run. A list test passes catalogue, inventory and, for deals, a time to a Build
 * function, then compares the ids in order or the texts made from the resulting offers. Plain TEST
 * cases need no engine; those on the fixture run with the shops' test world up.
 */
#include "ShopsTestWorld.h"

#include "engine/Localization.h"
#include "shops/ExchangeManager.h"

#include <chrono>

namespace {

using game::ExchangeManager;
using game::ExchangeOffer;
using platform::backend::CatalogItem;
using platform::backend::CatalogItemBundleInfo;
using platform::backend::ItemInstance;
using namespace std::chrono;

// The id doubles as the display name. The default price of 5 RM lets list tests ignore prices; the
// price tests pass their own list, including an empty one.
CatalogItem Bundle(std::string id, std::string customData, std::vector<std::string> items = {},
                   std::vector<std::pair<std::string, std::int32_t>> currencies = {},
                   std::vector<std::pair<std::string, std::uint32_t>> prices = {{"RM", 5}}) {
    CatalogItem item;
    item.ItemId = item.DisplayName = std::move(id);
    item.CustomData = std::move(customData);
    item.VirtualCurrencyPrices = std::move(prices);
    item.Bundle = CatalogItemBundleInfo{std::move(items), std::move(currencies)};
    return item;
}
// An item that a bundle can hold; its description is what the shop shows as the name. The icon is
// pasted into the JSON unescaped, so it must not contain quotes or backslashes.
CatalogItem Contained(std::string id, std::string description, std::string icon = "GM") {
    CatalogItem item;
    item.ItemId = std::move(id);
    item.Description = std::move(description);
    item.CustomData = R"({"itemIcon":")" + icon + R"("})";
    return item;
}
// A repeated id gives separate instances, which is how a test says that a deal was bought twice.
std::vector<ItemInstance> Owning(std::vector<std::string> ids) {
    std::vector<ItemInstance> inventory;
    for (auto& id : ids)
        inventory.push_back(ItemInstance{.ItemId = std::move(id)});
    return inventory;
}
std::vector<std::string> IdsOf(const std::vector<ExchangeOffer>& offers) {
    std::vector<std::string> ids;
    for (const auto& offer : offers)
        ids.push_back(offer.itemId);
    return ids;
}
// 2026-12-23 is a Wednesday.
engine::UtcTime Wednesday(seconds h = hours(12)) {
    return sys_days(2026y / December / 23) + h;
}

struct ExchangeManagerTest : shops_test::ShopsWorld {};

TEST(ExchangeManagerPrice, TheFirstMatchingWordDecidesTheGemPrice) {
    // The pairs fix the order in which words are tried: RoyalToolbox also contains Toolbox, yet
    // costs 400 and not 150, and common_Rare costs 200. An id without a known word falls back to
    // 100.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"DragonCommonKey", 100}, {"BossKey_Boss", 200},   {"RoyalToolbox", 400}, {"Toolbox", 150},
        {"PickAxe_Common", 100},  {"RuneChest_Epic", 400}, {"Rare_Thing", 200},   {"Nothing", 100},
        {"common_Rare", 200},     {"common", 100},
    };
    for (const auto& [id, price] : cases)
        EXPECT_EQ(ExchangeManager::ChooseItemPrice(id), price) << id;
}

TEST(ExchangeManagerPrice, GemPacksAndBundlePrices) {
    EXPECT_EQ(ExchangeManager::GemPackOf("gem.chest.iron").price, 10);
    EXPECT_EQ(ExchangeManager::GemPackOf("gem.chest.iron").gems, 1200);
    EXPECT_EQ(ExchangeManager::GemPackOf("gem.chest.magical").gems, 14000);
    // An unknown pack gives a price of 0 and no error.
    EXPECT_EQ(ExchangeManager::GemPackOf("gem.chest.other").price, 0);
    // The RM price is taken even when GM stands first in the list. A bundle with no price at all
    // counts as 1.
    EXPECT_EQ(ExchangeManager::BundlePrice(Bundle("a", "", {}, {}, {{"GM", 3}, {"RM", 99}})), 99);
    EXPECT_EQ(ExchangeManager::BundlePrice(Bundle("a", "", {}, {}, {})), 1);
}

TEST(ExchangeManagerPrice, TheCountdownRunsToTheNextUtcMidnight) {
    // 23:59:59 is 86399 seconds into the day, which leaves 1. Midnight itself gives the full 24
    // hours and not 0. The uneven spaces and missing zero padding belong to the expected text.
    EXPECT_EQ(ExchangeManager::DealCountdownText(Wednesday(hours(23) + minutes(59) + seconds(59))),
              "Time till next deal: 0H : 0M :1S");
    EXPECT_EQ(ExchangeManager::DealCountdownText(Wednesday(hours(0))), "Time till next deal: 24H : 0M :0S");
    EXPECT_EQ(ExchangeManager::DealCountdownText(Wednesday(hours(10) + minutes(30) + seconds(15))),
              "Time till next deal: 13H : 29M :45S");
}

TEST_F(ExchangeManagerTest, TheConfirmationNamesThePriceAndTheItem) {
    const auto& localization = engine.localization();
    // Rune_Rare costs 200 through its word Rare, and the id itself is shown untranslated.
    EXPECT_EQ(ExchangeManager::ConfirmExchangeText("Rune_Rare"), localization.Translate("Confirm_exchange") +
                                                                     " 200 " + localization.Translate("for") +
                                                                     " Rune_Rare");
}

TEST_F(ExchangeManagerTest, DealsShowOnTheirWeekdayWhileTheLimitAllows) {
    // Day 3 is Wednesday and 4 is Thursday. The three entries after them lack a limit, hold the
    // day as a string or are not JSON; each must be left out without disturbing the valid ones.
    const std::vector<CatalogItem> catalog{
        Bundle("wed", R"({"Day":3,"Limit":2})", {"potion"}, {{"GD", 500}}),
        Bundle("thu", R"({"Day":4,"Limit":5})"),
        Bundle("nolimit", R"({"Day":3})"),
        Bundle("broken", R"({"Day":"3","Limit":2})"),
        Bundle("notjson", "{"),
        Contained("potion", "A potion", "Potion"),
    };
    struct Case {
        std::vector<std::string> owned;
        engine::UtcTime now;
        std::vector<std::string> listed;
        std::string limitText;
    };
    // The remaining count is the limit less the instances owned: 2 - 1 shows 1/2, and 2 - 2 takes
    // the deal off the list. Thursday swaps in the other deal, and Friday has none.
    const Case cases[] = {
        {{}, Wednesday(), {"wed"}, "2/2"},     {{"wed"}, Wednesday(), {"wed"}, "1/2"},
        {{"wed", "wed"}, Wednesday(), {}, ""}, {{}, Wednesday() + days(1), {"thu"}, "5/5"},
        {{}, Wednesday() + days(2), {}, ""},
    };
    for (const Case& c : cases) {
        const auto deals = ExchangeManager::BuildDealList(catalog, Owning(c.owned), c.now);
        EXPECT_EQ(IdsOf(deals), c.listed);
        if (!deals.empty())
            EXPECT_EQ(ExchangeManager::LimitText(deals.front()), c.limitText);
    }
    const auto deal = ExchangeManager::BuildDealList(catalog, {}, Wednesday()).front();
    EXPECT_EQ(ExchangeManager::PriceText(deal.price), "5$");
    // Contained items come before currencies, and the rewards keep the same order with numeric
    // amounts.
    ASSERT_EQ(deal.contents.size(), 2u);
    EXPECT_EQ(deal.contents[0].itemName, "A potion");
    EXPECT_EQ(deal.contents[1].itemName, "500"); // a currency shows as its bare amount
    ASSERT_EQ(deal.rewards.size(), 2u);
    EXPECT_EQ(deal.rewards[0].amount, 1);
    EXPECT_EQ(deal.rewards[1].amount, 500);
}

TEST_F(ExchangeManagerTest, PackagesFollowTheirChain) {
    const std::vector<CatalogItem> catalog{
        Bundle("A", R"({"HigherBundle":["B","C"]})"),
        Bundle("B", R"({"Require":"A","HigherBundle":["C"]})"),
        Bundle("C", R"({"Require":"B","HighestTier":true})"),
    };
    // Owning a bundle opens the one that requires it and hides the lower one. C stays listed once
    // owned because it is the highest tier. Owning C alone also hides A and B, since both name it
    // as a higher bundle.
    const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
        {{}, {"A"}}, {{"A"}, {"B"}}, {{"A", "B"}, {"C"}}, {{"A", "B", "C"}, {"C"}}, {{"C"}, {"C"}},
    };
    for (const auto& [owned, listed] : cases)
        EXPECT_EQ(IdsOf(ExchangeManager::BuildPackageList(catalog, Owning(owned))), listed);
}

TEST_F(ExchangeManagerTest, APackageCountsARepeatedItemAndSkipsWhatItCannotShow) {
    // The three keys are not adjacent, so the count must gather them across the list. The id
    // without a catalogue entry is dropped, which leaves two contents: the key and the GM amount.
    const std::vector<CatalogItem> catalog{
        Bundle("triple", R"({"itemIcon":"GM"})", {"key", "key", "missing", "key"}, {{"GM", 500}}),
        Contained("key", "Boss key"),
    };
    const auto packages = ExchangeManager::BuildPackageList(catalog, {});
    ASSERT_EQ(packages.size(), 1u);
    ASSERT_EQ(packages[0].contents.size(), 2u);
    EXPECT_EQ(ExchangeManager::PackageContentText(packages[0].contents[0]), "Boss key x3");
    EXPECT_EQ(packages[0].rewards[0].amount, 3);
    EXPECT_EQ(packages[0].rewards[1].amount, 500);
    EXPECT_EQ(packages[0].contents[1].amount, 500);
}

} // namespace
