// Opening a container in the sandbox: the king chest of the repository's content, its seeded draw, the
// grant of the drawn bundle and the refusals that take nothing.
#include "SandboxTestSupport.h"

#include "sandbox/backend/PlayerInventoryStore.h"

#include <algorithm>
#include <map>

namespace sandbox_test {
namespace {

constexpr const char* kChest = "Chest Container";
constexpr const char* kCatalog = "KingChests";

struct Bundle {
    const char* currency;
    std::int32_t amount;
};
// What each bundle of the chest is worth, as the content sets it.
const std::map<std::string, Bundle> kBundles{{"goldFromChest", {"GD", 200}},
                                             {"GemFromChest", {"GM", 50}},
                                             {"RuneFromChest", {"RN", 50}},
                                             {"bigRunesFromChest", {"RN", 100}}};

struct ContainerUnlockTest : ::testing::Test {
    TestWorld world;
    SandboxBackend& sandbox = world.sandbox();
    std::string ticket = GuestSession(sandbox, "phone-chest");
    std::string playFabId = sandbox.PlayerOfSession(ticket).value_or("");

    sandbox::PlayerInventoryStore Inventory() {
        return sandbox::PlayerInventoryStore(sandbox.store(), sandbox.economy(), playFabId,
                                             TestWorld::DefaultNow());
    }
    void GiveChests(int count) {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(Inventory().GrantItem(kCatalog, kChest).ok());
    }
    // The uses left on the player's chests; 0 without one.
    int Chests() {
        int uses = 0;
        for (const auto& item : Inventory().Items())
            if (item.ItemId == kChest)
                uses += item.RemainingUses.value_or(0);
        return uses;
    }
    std::size_t Items() { return Inventory().Items().size(); }
};

TEST_F(ContainerUnlockTest, TheSeededPlayerHoldsThreeChestsInOneStack) {
    const std::string demo = SignIn(sandbox, "demo", "orrindale");
    const auto inventory = sandbox.GetUserInventory(demo);
    ASSERT_TRUE(inventory.ok());
    const auto& items = inventory.value().Inventory;
    ASSERT_EQ(
        std::count_if(items.begin(), items.end(), [](const auto& item) { return item.ItemId == kChest; }), 1);
    const auto chest =
        std::find_if(items.begin(), items.end(), [](const auto& item) { return item.ItemId == kChest; });
    EXPECT_EQ(chest->RemainingUses, 3);
    EXPECT_EQ(chest->CatalogVersion, kCatalog);
}

// Each opening takes one use, grants the bundle the seeded rule draws with its currency, and names it;
// the last use takes the stack away.
TEST_F(ContainerUnlockTest, EachOpeningTakesOneChestAndGrantsTheDrawnBundleWithItsCurrency) {
    GiveChests(8);
    ASSERT_EQ(Chests(), 8);
    const std::vector<std::string> contents{"goldFromChest", "GemFromChest", "RuneFromChest",
                                            "bigRunesFromChest"};
    for (int opening = 0; opening < 8; ++opening) {
        SCOPED_TRACE(opening);
        auto before = Inventory().Balances();
        const auto reply = sandbox.UnlockContainerItem(ticket, kChest, kCatalog);
        ASSERT_TRUE(reply.ok()) << reply.error().message;
        const std::string expected = contents[SandboxBackend::ContainerDraw(playFabId, opening, 4)];
        const auto& result = reply.value();
        ASSERT_EQ(result.GrantedItems.size(), 1u);
        EXPECT_EQ(result.GrantedItems[0].ItemId, expected);
        EXPECT_EQ(result.GrantedItems[0].BundleContents, std::vector<std::string>{expected});
        const Bundle& bundle = kBundles.at(expected);
        EXPECT_EQ(result.VirtualCurrency,
                  (std::map<std::string, std::int32_t>{{bundle.currency, bundle.amount}}));
        auto after = Inventory().Balances();
        EXPECT_EQ(after[bundle.currency], before[bundle.currency] + bundle.amount);
        before[bundle.currency] += bundle.amount;
        EXPECT_EQ(after, before);
        EXPECT_EQ(Chests(), 7 - opening);
    }
    const auto items = Inventory().Items();
    EXPECT_TRUE(
        std::none_of(items.begin(), items.end(), [](const auto& item) { return item.ItemId == kChest; }));
}

// The draw is the player's and the opening's: every bundle comes up about as often, and two players'
// rows of openings differ.
TEST_F(ContainerUnlockTest, TheSeededDrawSpreadsOverEveryBundle) {
    std::vector<int> drawn(4, 0);
    for (std::uint64_t opening = 0; opening < 400; ++opening) {
        const std::size_t index = SandboxBackend::ContainerDraw("SandboxDemo", opening, 4);
        ASSERT_LT(index, 4u);
        ++drawn[index];
        EXPECT_EQ(index, SandboxBackend::ContainerDraw("SandboxDemo", opening, 4));
    }
    for (int count : drawn)
        EXPECT_GT(count, 60);
    std::vector<std::size_t> ann, bob;
    for (std::uint64_t opening = 0; opening < 16; ++opening) {
        ann.push_back(SandboxBackend::ContainerDraw("Ann", opening, 4));
        bob.push_back(SandboxBackend::ContainerDraw("Bob", opening, 4));
    }
    EXPECT_NE(ann, bob);
}

// Without a chest, for an item that is no container and for one the catalogue lacks, nothing is taken
// or granted.
TEST_F(ContainerUnlockTest, AnOpeningWithoutAChestIsRefusedTakingNothing) {
    const auto balances = Inventory().Balances();
    const auto refused = sandbox.UnlockContainerItem(ticket, kChest, kCatalog);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().name, "ItemNotOwned");
    EXPECT_EQ(refused.error().message, "You have no Chest Container to open");
    EXPECT_EQ(Items(), 0u);

    GiveChests(1);
    struct Case {
        const char* itemId;
        const char* catalog;
        const char* error;
    };
    for (const Case& c :
         {Case{"goldFromChest", kCatalog, "InvalidParams"}, Case{"No Such Chest", kCatalog, "ItemNotFound"},
          Case{kChest, "Arena", "ItemNotFound"}}) {
        SCOPED_TRACE(c.itemId);
        EXPECT_EQ(ErrorOf(sandbox.UnlockContainerItem(ticket, c.itemId, c.catalog)), c.error);
    }
    EXPECT_EQ(ErrorOf(sandbox.UnlockContainerItem("not-a-ticket", kChest, kCatalog)), "NotAuthenticated");
    EXPECT_EQ(Chests(), 1);
    EXPECT_EQ(Items(), 1u);
    EXPECT_EQ(Inventory().Balances(), balances);
}

} // namespace
} // namespace sandbox_test
