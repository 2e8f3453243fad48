// The sandbox's scripts of the linked wallet's items and pictures: what they list before, during and
// after a link, the wallet points they give, and the refusal of arguments.
#include "SandboxTestSupport.h"

#include "sandbox/backend/SandboxStore.h"
#include "sandbox/backend/VipFunctions.h"
#include "sandbox/backend/WalletFunctions.h"

#include <optional>

namespace sandbox_test {
namespace {

using platform::backend::ExecuteCloudScriptRequest;

// Exercises linking a wallet and what the link makes visible. The content lists wallets by
// address; signing stores an address for the player, and the item, picture and points scripts then
// answer from the wallet at that address until it is unlinked. The scripts share that one stored
// link, so the order of calls within a test matters. Replies are mostly compared as exact JSON
// text, key order included.
constexpr const char* kAddress = "0xfB6916095ca1df60bB79Ce92cE3Ea74c37c5d359";

// Adds two wallets to Ann's content with deliberate faults: a text among the items of the first,
// and a text in place of the whole second wallet. Scripts must pass over both without failing.
Json WalletContent() {
    Json content = AnnContent();
    content["wallets"] = Json::parse(R"({
        "0xfB6916095ca1df60bB79Ce92cE3Ea74c37c5d359": {
            "items": [{"cryptoId": "Axe_Rare", "guidId": "g1"}, "not an item", {"cryptoId": "Staff_Epic", "guidId": "g2"}],
            "pictures": [{"itemName": "Owl", "iconImage": "https://nft.example/owl.gif"}]
        },
        "0x0000000000000000000000000000000000000001": "not a wallet"
    })");
    return content;
}

// Script hands back the whole result, unlike a helper that returns only the value, because the
// tests look at Error as well as at FunctionResult.
struct WalletScriptsTest : ::testing::Test {
    TestWorld world{WithContent(WalletContent())};
    SandboxBackend& sandbox = world.sandbox();
    std::string ticket = SignIn(sandbox);

    platform::backend::ExecuteCloudScriptResult Script(std::string_view name,
                                                       std::optional<Json> argument = std::nullopt) {
        ExecuteCloudScriptRequest request;
        request.FunctionName = std::string(name);
        request.FunctionParameter = std::move(argument);
        auto reply = sandbox.ExecuteCloudScript(ticket, request);
        EXPECT_TRUE(reply.ok()) << ErrorOf(reply);
        return reply.ok() ? reply.value() : platform::backend::ExecuteCloudScriptResult{};
    }
    std::string Result(std::string_view name) {
        const auto reply = Script(name);
        // "none" cannot be mistaken for a dumped value, as a JSON string would carry its quotes.
        return reply.FunctionResult ? engine::DumpJson(*reply.FunctionResult) : "none";
    }
    // The points come as JSON text within a string and so are parsed a second time. A missing or
    // differently shaped answer gives -1, which keeps it apart from a true 0.
    std::int32_t NftPoints() {
        const auto reply = Script(sandbox::kCalculateWalletPoints);
        if (!reply.FunctionResult || !reply.FunctionResult->is_string())
            return -1;
        return Json::parse(reply.FunctionResult->get<std::string>()).value("nftPoints", -1);
    }
};

TEST_F(WalletScriptsTest, TheLinkedWalletsItemsAndPicturesComeAndGoWithTheLink) {
    // Without a link the scripts answer an empty list, not an error.
    EXPECT_EQ(Result(sandbox::kGetWalletItems), R"({"Items":[]})");
    EXPECT_EQ(Result(sandbox::kGetAllWalletNFTs), R"({"Items":[]})");
    EXPECT_EQ(NftPoints(), 0);

    // Linked in another letter case: the same wallet.
    std::string lower = kAddress;
    // tolower is defined only for values of unsigned char (and EOF), hence the cast before the
    // call.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_TRUE(Script(sandbox::kSignWalletCustomUrl, Json(lower)).FunctionResult);
    // The two real items keep the order of the content, and the text between them is left out.
    EXPECT_EQ(Result(sandbox::kGetWalletItems),
              R"({"Items":[{"cryptoId":"Axe_Rare","guidId":"g1"},{"cryptoId":"Staff_Epic","guidId":"g2"}]})");
    EXPECT_EQ(Result(sandbox::kGetAllWalletNFTs),
              R"({"Items":[{"itemName":"Owl","iconImage":"https://nft.example/owl.gif"}]})");
    // As many points as there are usable items in the list above.
    EXPECT_EQ(NftPoints(), 2);

    EXPECT_EQ(Result(sandbox::kUnlinkWalletCustomUrl), R"({"linkedWallet":false})");
    EXPECT_EQ(Result(sandbox::kGetWalletCustomUrl), R"({"linkedWallet":false,"walletCustomeUrl":""})");
    // The content still holds the wallet; the lists are empty again only because the player's link
    // is gone.
    EXPECT_EQ(Result(sandbox::kGetWalletItems), R"({"Items":[]})");
    EXPECT_EQ(Result(sandbox::kGetAllWalletNFTs), R"({"Items":[]})");
    EXPECT_EQ(NftPoints(), 0);
}

TEST_F(WalletScriptsTest, AWalletTheContentDoesNotListHasNothingAndArgumentsAreRefused) {
    // This address does appear in the content, but with a text for its wallet. Linking succeeds
    // all the same, since the script does not demand a usable wallet behind the address.
    ASSERT_TRUE(Script(sandbox::kSignWalletCustomUrl, Json("0x0000000000000000000000000000000000000001"))
                    .FunctionResult);
    EXPECT_EQ(Result(sandbox::kGetWalletItems), R"({"Items":[]})");
    EXPECT_EQ(NftPoints(), 0);
    // These scripts take no argument, so even a harmless text is refused rather than ignored.
    for (std::string_view name :
         {sandbox::kGetWalletItems, sandbox::kGetAllWalletNFTs, sandbox::kUnlinkWalletCustomUrl}) {
        SCOPED_TRACE(std::string(name));
        const auto reply = Script(name, Json("x"));
        // Must stop the test when there is no error, as the next line reads through it.
        ASSERT_TRUE(reply.Error);
        EXPECT_EQ(reply.Error->Error, "InvalidArgument");
    }
    // The refused unlink left the link.
    EXPECT_EQ(Result(sandbox::kGetWalletCustomUrl),
              R"({"linkedWallet":true,"walletCustomeUrl":"0x0000000000000000000000000000000000000001"})");
}

TEST_F(WalletScriptsTest, TheLinkAnswersTheAddressAndRefusesOneAnotherPlayerLinked) {
    // The address comes back in the letter case it was sent in.
    EXPECT_EQ(engine::DumpJson(*Script(sandbox::kSignWalletCustomUrl, Json(kAddress)).FunctionResult),
              std::string(R"({"error":false,"errorMessage":"","walletCustomeUrl":")") + kAddress + R"("})");
    // The same player may link it again; another player, in any letter case, may not.
    EXPECT_EQ(Script(sandbox::kSignWalletCustomUrl, Json(kAddress)).FunctionResult->value("error", true),
              false);
    // Gives the address to a second account directly in the store, under the key the link script
    // checks, so no second sign-in is needed.
    sandbox.store().SetData(sandbox.store().CreateAccount({}).playFabId, sandbox::DataKind::Internal,
                            sandbox::kWalletAddressKey, "0x0000000000000000000000000000000000000abc",
                            "Private", {});
    // The same address as the stored one but for the case of its last three letters, so a plain
    // text comparison would let it through.
    const auto taken =
        Script(sandbox::kSignWalletCustomUrl, Json("0x0000000000000000000000000000000000000ABC"));
    // A taken wallet is an ordinary answer with error set to true, not a script error, and it
    // carries no address.
    EXPECT_EQ(engine::DumpJson(*taken.FunctionResult), std::string(R"({"error":true,"errorMessage":")") +
                                                           std::string(sandbox::kWalletTaken) + R"("})");
    // The failed attempt does not drop the link the player already had.
    EXPECT_EQ(Result(sandbox::kGetWalletCustomUrl),
              std::string(R"({"linkedWallet":true,"walletCustomeUrl":")") + kAddress + R"("})");
}

} // namespace
} // namespace sandbox_test
