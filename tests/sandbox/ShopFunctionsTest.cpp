// The shops' cloud code of the sandbox, called directly: unlocking a hot-deal package once, the wallet's
// pictures and the party conversion.
#include "SandboxTestSupport.h"

#include "engine/DateText.h"
#include "engine/Json.h"
#include "protocol/ResponseBody.h"
#include "sandbox/backend/ShopFunctions.h"
#include "sandbox/backend/WalletFunctions.h"

namespace sandbox_test {
namespace {

using platform::backend::ExecuteCloudScriptRequest;
using platform::backend::ExecuteFunctionRequest;
using sandbox::DataKind;

// The members initialise in declaration order and each needs the one before: the world owns the
// sandbox, the sandbox issues the guest's ticket, and the ticket leads to the player's id. Keep
// that order when adding members. The id lets a test read the store directly, beside what the
// functions answer.
struct ShopFunctionsTest : ::testing::Test {
    TestWorld world;
    SandboxBackend& sandbox = world.sandbox();
    std::string ticket = GuestSession(sandbox, "phone-1");
    std::string playFabId = sandbox.PlayerOfSession(ticket).value_or("");

    // Only the call itself is expected to succeed here. A script that fails still gives an ok
    // reply and carries its failure in the result's Error, which the caller has to check.
    platform::backend::ExecuteFunctionResult Function(std::string_view name, std::optional<Json> argument) {
        auto reply =
            sandbox.ExecuteFunction(ticket, ExecuteFunctionRequest{std::string(name), argument, false});
        EXPECT_TRUE(reply.ok());
        return reply.ok() ? reply.value() : platform::backend::ExecuteFunctionResult{};
    }
    // The package name travels as a bare JSON string and the answer comes back as the JSON text of
    // a ResponseBody. A refusal is therefore a body with error set, not a script Error. When no
    // text came back, "{}" is read instead, so the test records a failure without dereferencing an
    // empty result.
    protocol::ResponseBody Unlock(const std::string& name) {
        const auto result = Function(sandbox::kUnlockPackage, Json(name));
        EXPECT_FALSE(result.Error.has_value());
        EXPECT_TRUE(result.FunctionResult && result.FunctionResult->is_string());
        auto body = engine::ReadRecord<protocol::ResponseBody>(result.FunctionResult &&
                                                                       result.FunctionResult->is_string()
                                                                   ? result.FunctionResult->get<std::string>()
                                                                   : std::string("{}"));
        EXPECT_TRUE(body.ok());
        return body.ok() ? *body : protocol::ResponseBody{};
    }
    // The packages of "CurrentPackages" as "name@expiry" texts, in stored order.
    std::vector<std::string> CurrentPackages() {
        std::vector<std::string> found;
        // Reads the player's stored document, not a reply, so the tests see what was really kept.
        // A missing key gives an empty list, the same as a document without packages.
        const auto stored =
            sandbox.store().GetValue(playFabId, DataKind::ReadOnly, sandbox::kCurrentPackagesKey);
        if (!stored)
            return found;
        const Json packages = Json::parse(stored->Value);
        for (const Json& entry : packages.at("Items"))
            found.push_back(entry.at("packageName").get<std::string>() + "@" +
                            entry.at("expiryDate").get<std::string>());
        return found;
    }
    // Moves the clock forward from where it stands, so several calls add up. The new sign-in uses
    // the same device id because playFabId is not read again and must still name the ticket's
    // player.
    void MoveClock(std::chrono::hours by) {
        auto& system = world.engine().clock().system();
        system.SetUtcNow(system.UtcNow() + by);
        ticket = GuestSession(sandbox, "phone-1"); // sessions end sooner than packages
    }
};

TEST_F(ShopFunctionsTest, UnlockPackageListsAHotDealOnceWithItsEnd) {
    const std::string knightEnd =
        engine::ToInvariantText(TestWorld::DefaultNow() + sandbox::kPackageLifetime);
    EXPECT_EQ(knightEnd, "1/18/2026 12:00:00 PM");

    const protocol::ResponseBody first = Unlock("knight.deal");
    EXPECT_FALSE(first.error) << first.errorMessage;
    EXPECT_EQ(CurrentPackages(), std::vector<std::string>{"knight.deal@" + knightEnd});

    MoveClock(std::chrono::hours(1));
    EXPECT_FALSE(Unlock("hero.deal1").error);
    // The end counts from the package's own unlock, an hour after the first, so it is 1:00 PM
    // where the knight's is 12:00 PM. The knight's entry must keep its earlier end.
    const std::string heroEnd =
        engine::ToInvariantText(TestWorld::DefaultNow() + std::chrono::hours(1) + sandbox::kPackageLifetime);
    EXPECT_EQ(CurrentPackages(),
              (std::vector<std::string>{"knight.deal@" + knightEnd, "hero.deal1@" + heroEnd}));

    // A second unlock of the same package, even after it ran out, changes nothing.
    MoveClock(std::chrono::hours(100));
    const protocol::ResponseBody again = Unlock("knight.deal");
    EXPECT_TRUE(again.error);
    EXPECT_EQ(again.errorMessage, sandbox::kPackageAlreadyUnlocked);
    // Still two entries, 101 hours after the first unlock: a refused unlock does not even clear
    // out the ended ones.
    EXPECT_EQ(CurrentPackages().size(), 2u);

    // The next unlock drops the packages that have ended.
    EXPECT_FALSE(Unlock("noble.deal").error);
    ASSERT_EQ(CurrentPackages().size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix and leaves the date open.
    EXPECT_EQ(CurrentPackages()[0].rfind("noble.deal@", 0), 0u);
}

TEST_F(ShopFunctionsTest, UnlockPackageRefusesWhatIsNoHotDeal) {
    // All three are strings, so they pass as arguments and are refused in the body.
    for (const char* name : {"paladin.deal", "", "UnlimitedFood7d"}) {
        SCOPED_TRACE(name);
        const protocol::ResponseBody body = Unlock(name);
        EXPECT_TRUE(body.error);
        EXPECT_EQ(body.errorMessage, sandbox::kUnknownPackage);
    }
    EXPECT_TRUE(CurrentPackages().empty());

    // No argument, a number and an object are not names at all and end as script errors. Unlock
    // expects no Error, so these go through Function directly.
    for (const std::optional<Json>& argument : {std::optional<Json>(), std::optional<Json>(Json(5)),
                                                std::optional<Json>(Json{{"packageName", "knight.deal"}})}) {
        const auto result = Function(sandbox::kUnlockPackage, argument);
        ASSERT_TRUE(result.Error.has_value());
        EXPECT_EQ(result.Error->Error, "InvalidArgument");
    }
    EXPECT_TRUE(CurrentPackages().empty());
}

TEST_F(ShopFunctionsTest, WalletPicturesAreEmptyAndThePartyConverts) {
    ExecuteCloudScriptRequest request;
    request.FunctionName = std::string(sandbox::kGetAllWalletNFTs);
    auto pictures = sandbox.ExecuteCloudScript(ticket, request);
    ASSERT_TRUE(pictures.ok());
    ASSERT_TRUE(pictures.value().FunctionResult);
    // This result is a JSON object, unlike the functions above, whose result is a string holding
    // JSON.
    EXPECT_EQ(engine::DumpJson(*pictures.value().FunctionResult), R"({"Items":[]})");

    const auto converted = Function(sandbox::kConvertParty, std::nullopt);
    ASSERT_TRUE(converted.FunctionResult && converted.FunctionResult->is_string());
    auto body = engine::ReadRecord<protocol::ResponseBody>(converted.FunctionResult->get<std::string>());
    ASSERT_TRUE(body.ok());
    EXPECT_FALSE(body->error);
}

} // namespace
} // namespace sandbox_test
