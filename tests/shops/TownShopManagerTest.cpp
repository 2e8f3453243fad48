// The town shop's stock loaders against the sandbox's title data and store "TownShop", their failures,
// the malformed entries they leave out, and the price texts and rule of limited items.
#include "ShopsTestWorld.h"

#include "protocol/TownShopPrices.h"
#include "shops/TownShop.h"
#include "shops/TownShopManager.h"

#include <functional>
#include <map>

namespace shops_test {
namespace {

using game::TownShopManager;

// Each store item as "id" followed by its prices, "Axe_Rare GD900 GM45".
std::vector<std::string> Describe(const TownShopManager::StoreItems& items) {
    // The texts keep the order of the stock, so a comparison also checks that the store's order is
    // preserved. An item without prices would show as its id alone.
    std::vector<std::string> texts;
    for (const auto& item : items) {
        std::string text = item.ItemId;
        for (const auto& [code, price] : item.VirtualCurrencyPrices)
            text += " " + code + std::to_string(price);
        texts.push_back(text);
    }
    return texts;
}

// A table is a sequence of pairs and not a sorted map, so the ids come back in listing order and a
// repeated id would appear twice.
template <class V> std::vector<std::string> Keys(const TownShopManager::Table<V>& table) {
    std::vector<std::string> keys;
    for (const auto& [id, value] : table)
        keys.push_back(id);
    return keys;
}

// Inherits the base's constructors so that a derived fixture can hand in sandbox content of its
// own. The manager is the one that the login scene holds; these tests do not build the one under
// test.
struct TownShopManagerTest : ShopsWorld {
    using ShopsWorld::ShopsWorld;
    TownShopManager* manager = nullptr;

    void SetUp() override {
        // Must come first: the base opens the login scene, and before that there is no manager to
        // fetch.
        ShopsWorld::SetUp();
        // The login scene holds the service.
        manager = TownShopManager::Instance();
        ASSERT_NE(manager, nullptr);
    }
};

TEST_F(TownShopManagerTest, TheLoginChainFillsEveryStockInTheBackendsOrder) {
    bool done = false;
    // Each loader gets the next one as its continuation, so the requests go out strictly one after
    // another and done is set only when the necklaces, the last of the four, are in.
    manager->GetTownShopDatafromTitle([&] {
        manager->GetShopItemsFromStore([&] {
            manager->GetRingShopItemsFromStore(
                [&] { manager->GetNecklaceShopItemsFromStore([&] { done = true; }); });
        });
    });
    ASSERT_TRUE(engine.RunUntil([&] { return done; }, 2.0));

    // One title read asks for all three sections at once, whereas each of the three store stocks
    // takes a read of its own. Those share the store id and differ in the catalogue.
    EXPECT_EQ(CallsNamed("GetTitleData"),
              std::vector<std::string>{R"({"Keys":["EnjinTownShop","SkinTownShop","BossTownShopDebug"]})"});
    EXPECT_EQ(CallsNamed("GetStoreItems"),
              (std::vector<std::string>{R"({"CatalogVersion":"Weapons","StoreId":"TownShop"})",
                                        R"({"CatalogVersion":"Rings","StoreId":"TownShop"})",
                                        R"({"CatalogVersion":"Necklaces","StoreId":"TownShop"})"}));
    // The bow comes before the axe, so this is the order of the backend's data and not an
    // alphabetical one.
    ASSERT_EQ(Keys(manager->GetEnjinShopStock()), (std::vector<std::string>{"Bow_Legendary", "Axe_Rare"}));
    const game::ShopItem& bow = manager->GetEnjinShopStock()[0].second;
    EXPECT_EQ(
        engine::WriteRecord(bow),
        R"({"itemId":"Bow_Legendary","currencyCode":"GM","catalog":"Weapons","itemPrice":500,"amount":1})");
    // Boss prices stay in the table as text, currency code and number in one. SplitBossPrice takes
    // them apart.
    EXPECT_EQ(manager->GetBossShopStock(),
              (TownShopManager::Table<std::string>{{"Staff_Epic", "BT150"}, {"Axe_Rare_M", "RT40"}}));
    EXPECT_TRUE(manager->GetSkinShopStock().empty());
    // A store offer without prices of its own sells at the catalogue's.
    EXPECT_EQ(Describe(manager->GetShopStock()),
              (std::vector<std::string>{"Sword_Common GD250", "Axe_Rare GD900 GM45", "Staff_Epic RN120"}));
    EXPECT_EQ(Describe(manager->GetRingShopStock()),
              (std::vector<std::string>{"Ring_Common GD300", "Ring_Rare GM40"}));
    EXPECT_EQ(Describe(manager->GetNecklaceShopStock()),
              (std::vector<std::string>{"Necklace_Common GD350", "Necklace_Epic RN60"}));
    EXPECT_EQ(world.log().Of(engine::LogType::Log, TownShopManager::kGotRingsLog).size(), 1u);
    EXPECT_EQ(manager->GetPlayerEnjBalace(), 0);
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(TownShopManagerTest, AFailedReadIsLoggedAndItsContinuationDoesNotRun) {
    // What differs between the loaders: the backend operation to break, the loader itself and the
    // stock it would have filled.
    struct Case {
        const char* what;
        const char* operation;
        // A pointer to a member function fits here because std::function passes the manager as the
        // object to call it on.
        std::function<void(TownShopManager&, TownShopManager::Action)> load;
        std::function<std::size_t(const TownShopManager&)> stockSize;
    };
    const std::vector<Case> cases{
        {"title data", "GetTitleData", &TownShopManager::GetTownShopDatafromTitle,
         [](const TownShopManager& m) { return m.GetEnjinShopStock().size() + m.GetBossShopStock().size(); }},
        {"weapons", "GetStoreItems", &TownShopManager::GetShopItemsFromStore,
         [](const TownShopManager& m) { return m.GetShopStock().size(); }},
        {"rings", "GetStoreItems", &TownShopManager::GetRingShopItemsFromStore,
         [](const TownShopManager& m) { return m.GetRingShopStock().size(); }},
        {"necklaces", "GetStoreItems", &TownShopManager::GetNecklaceShopItemsFromStore,
         [](const TownShopManager& m) { return m.GetNecklaceShopStock().size(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that the single error expected below belongs to this loader
        // and not to an earlier one.
        world.log().Clear();
        world.backend().FailNext(c.operation);
        bool done = false;
        c.load(*manager, [&] { done = true; });
        // Runs for a fixed time, since the test waits for something that must not happen and has
        // no condition to wait for.
        engine.RunFor(0.5);
        EXPECT_FALSE(done);
        EXPECT_EQ(c.stockSize(*manager), 0u);
        EXPECT_EQ(world.log().Of(engine::LogType::Error, "could not be read").size(), 1u);
        EXPECT_FALSE(world.log().Contains(TownShopManager::kGotRingsLog));
    }
    // The same read goes through once the connection is back, without a continuation.
    manager->GetRingShopItemsFromStore();
    engine.RunFor(0.5);
    EXPECT_EQ(manager->GetRingShopStock().size(), 2u);
}

TEST_F(TownShopManagerTest, TheFirstManagerStaysAcrossScenesWithItsStocks) {
    // Filling a stock first makes the two managers distinguishable: the original has rings, the
    // later copy has none.
    manager->GetRingShopItemsFromStore();
    engine.RunFor(0.5);
    TownShopManager& second = TownShopManager::Build(LoginScene());
    engine.RunFrames(1);
    EXPECT_EQ(TownShopManager::Instance(), manager);
    EXPECT_TRUE(second.GetRingShopStock().empty()); // a later copy is left alone and loads nothing

    // Each visit to the town builds a shop of its own from the same stocks; elsewhere there is none.
    engine.scenes().Register(TownShopManager::kTownScene, [](engine::Scene&) {});
    // A bare scene without content is enough here, because the manager reacts to the name of the
    // scene that opens.
    engine.scenes().Register("Elsewhere", [](engine::Scene&) {});
    // Holding the previous shop keeps it alive, so the next one cannot be placed at the same
    // address and the comparison of pointers is reliable. On the first visit this is null and the
    // comparison adds nothing; the second visit is the real check.
    std::shared_ptr<game::TownShop> previous;
    for (int visit = 0; visit < 2; ++visit) {
        world.Open(TownShopManager::kTownScene);
        ASSERT_EQ(TownShopManager::Instance(), manager);
        EXPECT_EQ(manager->GetRingShopStock().size(), 2u);
        EXPECT_NE(manager->theShop, nullptr);
        EXPECT_NE(manager->theShop, previous);
        previous = manager->theShop;
    }
    // Leaving the town drops the manager's shop, although the stocks stay with the manager.
    world.Open("Elsewhere");
    EXPECT_EQ(manager->theShop, nullptr);
    EXPECT_TRUE(world.log().Faults().empty());
}

struct TownShopTitleDataTest : TownShopManagerTest {
    // Static because it runs while the constructor's arguments are evaluated, before the base and
    // its world exist.
    static testing_support::TestWorldOptions Options() {
        testing_support::TestWorldOptions options;
        options.gameScreens = true;
        // The valid entries are mixed with a repeated id, an entry without an id, a text without a
        // colon, a price without a number, a price with a letter before its digits, an empty piece
        // between two commas and a price without an item.
        options.sandboxContent = engine::Json::parse(R"({"titleData": {
            "EnjinTownShop": {"Items": [
                {"itemId": "Bow_Legendary", "currencyCode": "GM", "itemPrice": 500},
                {"itemId": "Bow_Legendary", "currencyCode": "GD", "itemPrice": 9},
                {"currencyCode": "GD", "itemPrice": 9},
                {"itemId": "Axe_Rare", "currencyCode": "NJ", "itemPrice": 20}]},
            "BossTownShopDebug": "Staff_Epic:PT5,NoColon,Axe_Rare:BT,Sword:GDx1,Staff_Epic:BT9,,:BT3,Bow:RT40"
        }})");
        return options;
    }
    TownShopTitleDataTest() : TownShopManagerTest(Options()) {}
};

TEST_F(TownShopTitleDataTest, MalformedEntriesAreLeftOutAndTheRestLoads) {
    bool done = false;
    manager->GetTownShopDatafromTitle([&] { done = true; });
    ASSERT_TRUE(engine.RunUntil([&] { return done; }, 1.0));
    EXPECT_EQ(Keys(manager->GetEnjinShopStock()), (std::vector<std::string>{"Bow_Legendary", "Axe_Rare"}));
    EXPECT_EQ(manager->GetEnjinShopStock()[0].second.itemPrice, 500); // the first listing stays
    // Staff_Epic keeps PT5 from its first listing, and the later BT9 is dropped. Bow comes last in
    // the text, so a bad entry does not end the parsing.
    EXPECT_EQ(manager->GetBossShopStock(),
              (TownShopManager::Table<std::string>{{"Staff_Epic", "PT5"}, {"Bow", "RT40"}}));
    // Seven fits two Enjin entries and five of the boss text, with the empty piece between the
    // commas passing without a warning.
    EXPECT_EQ(world.log().Of(engine::LogType::Warning, "left out").size(), 7u);
    EXPECT_TRUE(world.log().Faults().empty());
}

struct TownShopNoTitleDataTest : TownShopManagerTest {
    TownShopNoTitleDataTest()
        : TownShopManagerTest([] {
              // The function is called on the spot, so the options are complete before the base
              // constructor receives them.
              testing_support::TestWorldOptions options;
              options.gameScreens = true;
              options.sandboxContent = engine::Json::parse(R"({"titleData": {"SkinTownShop": "a,b"}})");
              return options;
          }()) {}
};

// A read that succeeds but lacks keys differs from a failed read: the continuation runs, so a
// login chain would go on with empty sections.
TEST_F(TownShopNoTitleDataTest, MissingKeysLeaveTheirSectionsEmptyAndTheChainGoesOn) {
    bool done = false;
    manager->GetTownShopDatafromTitle([&] { done = true; });
    ASSERT_TRUE(engine.RunUntil([&] { return done; }, 1.0));
    EXPECT_TRUE(manager->GetEnjinShopStock().empty());
    EXPECT_TRUE(manager->GetBossShopStock().empty());
    // The skin section is the one key present here, and its stock is still expected to be empty.
    EXPECT_TRUE(manager->GetSkinShopStock().empty());
}

// Both functions are static and need no scene or backend, so this is a plain test without the
// fixture.
TEST(TownShopPrices, BossPriceTextsAndTheLimitedItemRule) {
    using Split = std::optional<std::pair<std::string, std::int32_t>>;
    // The first two characters are the currency and everything after them must be a whole number
    // that is not negative: "BT150" gives BT and 150. "B1" fails because nothing follows its two
    // characters, and the last text because its number exceeds 32 bits.
    const std::vector<std::pair<const char*, Split>> texts{
        {"BT150", Split({"BT", 150})}, {"RT40", Split({"RT", 40})}, {"PT5", Split({"PT", 5})},
        {"BT", std::nullopt},          {"B1", std::nullopt},        {"BTx", std::nullopt},
        {"BT1x", std::nullopt},        {"BT-4", std::nullopt},      {"BT99999999999", std::nullopt},
    };
    for (const auto& [text, split] : texts)
        EXPECT_EQ(TownShopManager::SplitBossPrice(text), split) << text;

    struct Case {
        std::int32_t base;
        std::optional<std::int32_t> halving; // none: no drop document
        float discount;
        std::int32_t price;
    };
    // The base is multiplied by one plus the halving, then the discount is taken off in percent
    // and the fraction dropped: 100 at halving 3 gives 400. 1,500,000,000 at halving 1 would be
    // 3,000,000,000, above the 32-bit limit of 2,147,483,647, while 1,000,000,000 doubled still
    // fits. A negative base is held out of range as well.
    const std::vector<Case> cases{
        {100, 2, 25, 225},            // the worked example: 100 x 3, then 0.75 x 300
        {100, std::nullopt, 25, 100}, // no drop document: neither step applies
        {100, 0, 0, 100},
        {100, 1, 0, 200},
        {100, 3, 0, 400},
        {15, 0, 10, 13},  // 13.5 truncated
        {100, 0, 250, 0}, // a discount past 100 gives the item away, never a negative price
        // Past the 32-bit range the price is held out of range (never affordable) rather than wrapping,
        // and a discount does not bring a price out of range back.
        {1'500'000'000, 1, 0, protocol::shopprices::kPriceOutOfRange},
        {1'500'000'000, 1, 50, protocol::shopprices::kPriceOutOfRange},
        {1'000'000'000, 1, 0, 2'000'000'000},
        {-5, 0, 0, protocol::shopprices::kPriceOutOfRange},
    };
    // In the failure text a halving of -1 stands for a case without a drop document.
    for (const Case& c : cases)
        EXPECT_EQ(TownShopManager::LimitedItemPrice(c.base, c.halving, c.discount), c.price)
            << c.base << " halving " << c.halving.value_or(-1) << " discount " << c.discount;
}

} // namespace
} // namespace shops_test
