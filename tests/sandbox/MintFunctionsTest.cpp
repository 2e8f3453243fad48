// The sandbox's "MintItem" over the seeded collector: what it refuses without charging anything, and
// what one mint takes, moves and records.
#include "SandboxTestSupport.h"

#include "sandbox/backend/CurrencyRecharge.h"
#include "sandbox/backend/MintFunctions.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxStore.h"
#include "sandbox/backend/WalletFunctions.h"

#include <algorithm>

namespace sandbox_test {
namespace {

// The wallet linked to the seeded collector. Its mixed case matters: the mint test sends it in
// lower case and expects this spelling in the history.
constexpr const char* kLinked = "0xfB6916095ca1df60bB79Ce92cE3Ea74c37c5d359";

// Each test starts from a newly seeded world in which the collector holds two potions and two
// Axe_NFT. The members depend on each other from top to bottom: the ticket needs the sandbox, and
// the player id needs the ticket.
struct MintFunctionsTest : ::testing::Test {
    TestWorld world;
    SandboxBackend& sandbox = world.sandbox();
    std::string ticket = SignIn(sandbox, "collector", "orrindale");
    std::string player = sandbox.PlayerOfSession(ticket).value_or("");

    // The argument is JSON text inside a JSON string, not an object. Without a function result the
    // helper returns null, which matches none of the full replies the tests compare with.
    Json Mint(std::string address, std::string itemId, std::string cryptoId = "Axe_NFT_Token") {
        platform::backend::ExecuteFunctionRequest request;
        request.FunctionName = std::string(sandbox::kMintItem);
        request.FunctionParameter = Json(
            engine::DumpJson(Json{{"walletAddress", address}, {"itemId", itemId}, {"cryptoId", cryptoId}}));
        request.GeneratePlayStreamEvent = true;
        auto reply = sandbox.ExecuteFunction(ticket, request);
        EXPECT_TRUE(reply.ok()) << ErrorOf(reply);
        return reply.ok() && reply.value().FunctionResult ? *reply.value().FunctionResult : Json();
    }
    // Counts inventory entries, not remaining uses, so two copies of an item must be two entries.
    long Owned(const std::string& itemId) {
        const auto items = sandbox.store().GetItems(player);
        return std::count_if(items.begin(), items.end(),
                             [&](const auto& item) { return item.ItemId == itemId; });
    }
    std::int32_t Potions() {
        const auto balance = sandbox.store().GetBalance(player, sandbox::kTransferPotion);
        return balance ? static_cast<std::int32_t>(balance->amount) : 0;
    }
    // An empty string means that no history has been written yet.
    std::string History() {
        const auto stored =
            sandbox.store().GetValue(player, sandbox::DataKind::ReadOnly, sandbox::kTransactionHistoryKey);
        return stored ? stored->Value : "";
    }
};

// Goes through five refusals on one player and checks potions, items and history once at the end,
// so a charge by any of them would show.
TEST_F(MintFunctionsTest, RefusalsChargeNothing) {
    ASSERT_FALSE(player.empty());
    // With potions in hand, the refusals in the table cannot come from a missing one.
    ASSERT_EQ(Potions(), 2);
    struct Case {
        const char* name;
        std::string address;
        std::string itemId;
        std::string_view message;
    };
    const Case cases[] = {
        {"another address", "0x0000000000000000000000000000000000000001", "Axe_NFT",
         sandbox::kNotTheLinkedWallet},
        {"not owned", kLinked, "Bow_Legendary", sandbox::kNotOwned},
        {"not transferable", kLinked, "Staff_NFT", sandbox::kNotMintable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing the whole object also rules out extra keys, such as the "result" a successful
        // mint returns.
        EXPECT_EQ(Mint(c.address, c.itemId),
                  (Json{{"error", true}, {"errorMessage", std::string(c.message)}}));
    }
    // Without a potion, and without a link.
    sandbox.store().SetBalance(player, sandbox::kTransferPotion, {0, {}});
    EXPECT_EQ(Mint(kLinked, "Axe_NFT").value("errorMessage", ""), sandbox::kNoTransferPotion);
    // The potions are put back before the link is removed, so the missing link is the only reason
    // left for the next refusal.
    sandbox.store().SetBalance(player, sandbox::kTransferPotion, {2, {}});
    sandbox.store().RemoveData(player, sandbox::DataKind::Internal, sandbox::kWalletAddressKey);
    EXPECT_EQ(Mint(kLinked, "Axe_NFT").value("errorMessage", ""), sandbox::kNoLinkedWallet);
    EXPECT_EQ(Potions(), 2);
    EXPECT_EQ(Owned("Axe_NFT"), 2);
    EXPECT_EQ(History(), "");
}

TEST_F(MintFunctionsTest, AMintTakesAPotionAndMovesTheItemToTheLinkedWallet) {
    std::string lower = kLinked;
    // The character is taken as unsigned because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ(Mint(lower, "Axe_NFT"),
              (Json{{"result", std::string(sandbox::kMintedTerm)}, {"error", false}, {"errorMessage", ""}}));
    EXPECT_EQ(Potions(), 1);
    EXPECT_EQ(Owned("Axe_NFT"), 1);
    const auto history = engine::ParseJson(History());
    ASSERT_TRUE(history);
    ASSERT_EQ((*history)["Items"].size(), 1u);
    const Json& entry = (*history)["Items"][0];
    EXPECT_EQ(entry["status"], "1");
    // The mint was sent the lower-case form, so this shows that the history keeps the linked
    // spelling and that the comparison ignores case.
    EXPECT_EQ(entry["address"], kLinked);
    EXPECT_EQ(entry["cryptoId"], "Axe_NFT_Token");
    // Only the length of the hash is checked, not its value.
    EXPECT_EQ(entry["hash"].get<std::string>().size(), 66u);

    // The wallet now lists it; a second mint appends a second entry.
    platform::backend::ExecuteCloudScriptRequest items;
    items.FunctionName = std::string(sandbox::kGetWalletItems);
    const auto listed = sandbox.ExecuteCloudScript(ticket, items);
    ASSERT_TRUE(listed.ok());
    // Searching the dumped reply for the token keeps the test independent of how the list is laid
    // out.
    EXPECT_NE(engine::DumpJson(*listed.value().FunctionResult).find("Axe_NFT_Token"), std::string::npos);
    // The default of true makes a reply without an "error" key fail.
    EXPECT_EQ(Mint(kLinked, "Axe_NFT").value("error", true), false);
    EXPECT_EQ(engine::ParseJson(History()).value()["Items"].size(), 2u);
    // Two mints have used up both seeded potions and, below, both axes.
    EXPECT_EQ(Potions(), 0);
    EXPECT_EQ(Owned("Axe_NFT"), 0);
}

} // namespace
} // namespace sandbox_test
