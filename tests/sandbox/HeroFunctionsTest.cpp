// The hero cloud code of the sandbox and the character operations, called directly.
#include "SandboxTestSupport.h"

#include "engine/Json.h"
#include "protocol/ResponseBody.h"
#include "sandbox/backend/HeroFunctions.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxContent.h"

namespace sandbox_test {
namespace {

using platform::backend::ExecuteCloudScriptRequest;
using platform::backend::ExecuteFunctionRequest;
using sandbox::DataKind;

// A world with a signed-in guest and helpers to seed heroes and call the hero code.
struct HeroSandbox {
    // Member order matters here, because the initializers run from top to bottom: the reference
    // needs the world, the ticket needs the sandbox, and the player id needs the ticket.
    TestWorld world;
    SandboxBackend& sandbox = world.sandbox();
    std::string ticket = GuestSession(sandbox, "phone-1");
    std::string playFabId = sandbox.PlayerOfSession(ticket).value_or("");

    // Built anew on each call, so it works with the time of that call and with the player signed
    // in above.
    sandbox::PlayerInventoryStore Inventory() {
        return sandbox::PlayerInventoryStore(sandbox.store(), sandbox.economy(), playFabId,
                                             SandboxBackend::Now());
    }
    // The level is kept as text in the hero's read-only data, the same place LevelOf reads and the
    // upgrade rows check. No range is enforced here, so a case can seed the level it needs.
    std::string AddHero(const std::string& name, const std::string& level) {
        const auto hero = sandbox.store().AddCharacter(playFabId, name, "Hero");
        sandbox.store().SetCharacterData(hero.CharacterId, DataKind::ReadOnly, "Level", level,
                                         SandboxBackend::Now());
        return hero.CharacterId;
    }
    // Looks the hero up by name, not by character id, and gives nullopt when the player has no
    // hero of that name. The purchase cases use that to tell "not owned" from any stored level.
    std::optional<std::string> LevelOf(const std::string& heroName) {
        for (const auto& hero : sandbox.store().GetCharacters(playFabId))
            if (hero.CharacterName == heroName)
                return sandbox.store().GetCharacterValue(hero.CharacterId, DataKind::ReadOnly, "Level");
        return std::nullopt;
    }
    // The reply of a script or function, as the text its result holds.
    std::optional<Json> Call(bool function, std::string_view name, std::optional<Json> argument) {
        if (function) {
            auto reply =
                sandbox.ExecuteFunction(ticket, ExecuteFunctionRequest{std::string(name), argument, false});
            EXPECT_TRUE(reply.ok());
            return reply.ok() ? reply.value().FunctionResult : std::nullopt;
        }
        ExecuteCloudScriptRequest request;
        request.FunctionName = std::string(name);
        request.FunctionParameter = argument;
        auto reply = sandbox.ExecuteCloudScript(ticket, request);
        EXPECT_TRUE(reply.ok());
        return reply.ok() ? reply.value().FunctionResult : std::nullopt;
    }
    // The result is a JSON string whose text is itself a JSON record, so it is parsed a second
    // time here. A missing or non-string result records a failure and "{}" is parsed in its place,
    // because get<std::string>() would throw on it.
    protocol::ResponseBody Body(const std::optional<Json>& result) {
        EXPECT_TRUE(result && result->is_string());
        auto body = engine::ReadRecord<protocol::ResponseBody>(
            result && result->is_string() ? result->get<std::string>() : std::string("{}"));
        EXPECT_TRUE(body.ok());
        return body.ok() ? *body : protocol::ResponseBody{};
    }
};

// Mixes the helpers into a fixture, so each TEST_F starts with its own world and guest. The table
// test below uses HeroSandbox directly instead, since it needs a new one per row, not per test.
struct HeroFunctionsTest : ::testing::Test, HeroSandbox {};

// One row of the table: how to prepare the player, which call to make, and what must hold
// afterwards. An empty arrange leaves the guest with the starting balances. Only the currencies
// listed in balances are compared, and a level of nullopt means the hero must not be owned.
struct PurchaseCase {
    const char* what;
    std::function<void(HeroSandbox&)> arrange;
    bool function;
    std::string_view name;
    std::string argument;
    std::string_view refusal; // empty: a success
    std::string result;
    std::map<std::string, std::int32_t> balances; // after the call
    std::optional<std::string> level;             // of the hero named in the case, after the call
    std::string hero;
};

TEST(HeroPurchaseTest, BuyAndUpgradeChargeTheStorePricesOrRefuseChangingNothing) {
    // Start: GD 1000, GM 50, RN 0. Paladin_Gem 120 GM; Paladin_GoldandRunes 3000 GD + 40 RN;
    // UpgradeToken 100 GD + 2 RN per level.
    const auto rich = [](HeroSandbox& t) {
        // The starting 50 GM become 150, enough for the 120 GM hero with 30 left over.
        ASSERT_TRUE(t.Inventory().AddCurrency("GM", 100).ok());
        ASSERT_TRUE(t.Inventory().AddCurrency("RN", 50).ok());
        // Raised well above the hero levels used below, so the rule that a hero may not pass the
        // player's level does not refuse the call first.
        t.sandbox.store().SetStatistic(t.playFabId, "level", 30);
    };
    // The refused rows check balances as well as the message. With one of two prices short, the
    // player has 1000 + 5000 = 6000 GD against a price of 3000 but no runes; 6000 GD must remain,
    // so the affordable half may not be taken on its own.
    const std::vector<PurchaseCase> cases = {
        {"buy with gems",
         rich,
         false,
         sandbox::kBuyHero,
         "Paladin_Gem",
         {},
         "Paladin",
         {{"GM", 30}, {"GD", 1000}},
         "1",
         "Paladin"},
        {"gems short",
         {},
         false,
         sandbox::kBuyHero,
         "Paladin_Gem",
         sandbox::kNotEnoughCurrency,
         "",
         {{"GM", 50}},
         std::nullopt,
         "Paladin"},
        {"one of two prices short",
         [](auto& t) { ASSERT_TRUE(t.Inventory().AddCurrency("GD", 5000).ok()); },
         false,
         sandbox::kBuyHero,
         "Paladin_GoldandRunes",
         sandbox::kNotEnoughCurrency,
         "",
         {{"GD", 6000}, {"RN", 0}},
         std::nullopt,
         "Paladin"},
        {"owned already",
         [](auto& t) { t.AddHero("Paladin", "3"); },
         false,
         sandbox::kBuyHero,
         "Paladin_Gem",
         sandbox::kHeroAlreadyOwned,
         "",
         {{"GM", 50}},
         "3",
         "Paladin"},
        {"not sold",
         {},
         false,
         sandbox::kBuyHero,
         "Tamberlow_Gem",
         sandbox::kUnknownHeroOffer,
         "",
         {{"GM", 50}},
         std::nullopt,
         "Tamberlow"},
        {"upgrade level 4",
         [rich](auto& t) {
             // At level 4 the price is 4 x 100 = 400 GD and 4 x 2 = 8 RN, so 1000 GD become 600
             // and 50 RN become 42.
             rich(t);
             t.AddHero("Paladin", "4");
         },
         true,
         sandbox::kUpgradeHero,
         "Paladin",
         {},
         "5",
         {{"GD", 600}, {"RN", 42}},
         "5",
         "Paladin"},
        {"upgrade short of runes",
         [](auto& t) {
             // The 1000 GD cover the 400 asked, but there are no runes for the other 8.
             t.AddHero("Paladin", "4");
             t.sandbox.store().SetStatistic(t.playFabId, "level", 30);
         },
         true,
         sandbox::kUpgradeHero,
         "Paladin",
         sandbox::kNotEnoughCurrency,
         "",
         {{"GD", 1000}},
         "4",
         "Paladin"},
        {"upgrade at the player's level",
         [rich](auto& t) {
             rich(t);
             // Must follow rich, which sets the same statistic to 30. Hero and player are then
             // both at level 4, and equal levels are already refused.
             t.sandbox.store().SetStatistic(t.playFabId, "level", 4);
             t.AddHero("Paladin", "4");
         },
         true,
         sandbox::kUpgradeHero,
         "Paladin",
         sandbox::kHeroAtPlayerLevel,
         "",
         {{"GD", 1000}},
         "4",
         "Paladin"},
        {"upgrade at the highest level",
         [rich](auto& t) {
             rich(t);
             // The player's level of 30 would allow this upgrade. The price would be 20 x 100 =
             // 2000 GD, more than the 1000 held, yet the maximum level is the refusal expected, so
             // it takes precedence over the price.
             t.AddHero("Paladin", "20");
         },
         true,
         sandbox::kUpgradeHero,
         "Paladin",
         sandbox::kHeroAtMaxLevel,
         "",
         {{"GD", 1000}},
         "20",
         "Paladin"},
        {"upgrade a hero not owned",
         rich,
         true,
         sandbox::kUpgradeHero,
         "Paladin",
         sandbox::kHeroNotOwned,
         "",
         {{"GD", 1000}},
         std::nullopt,
         "Paladin"},
    };
    for (const PurchaseCase& c : cases) {
        SCOPED_TRACE(c.what);
        HeroSandbox t; // each case on a fresh sandbox
        // Calling an empty std::function throws, so rows that need no preparation skip it.
        if (c.arrange)
            c.arrange(t);
        const protocol::ResponseBody body = t.Body(t.Call(c.function, c.name, Json(c.argument)));
        // A success has an empty refusal, so these lines check both ways: no error flag and no
        // message on success, both on refusal.
        EXPECT_EQ(body.error, !c.refusal.empty());
        EXPECT_EQ(body.errorMessage, c.refusal);
        EXPECT_EQ(body.result, c.result);
        const auto balances = t.Inventory().Balances();
        // at() throws for a missing code, so Balances has to list a currency even when its amount
        // is 0, as in the row expecting RN 0.
        for (const auto& [code, amount] : c.balances)
            EXPECT_EQ(balances.at(code), amount) << code;
        EXPECT_EQ(t.LevelOf(c.hero), c.level);
    }
}

TEST_F(HeroFunctionsTest, HeroStatisticsGrowWithTheStoredLevel) {
    AddHero("Paladin", "3");
    // A JSON string holding JSON text, not an object. The zeros are placeholders that the reply
    // replaces with the computed values.
    const Json asked = Json(R"({"heroName":"Paladin","attack":0,"defence":0,"health":0})");
    const auto result = Call(false, sandbox::kCalculateHeroesState, asked);
    ASSERT_TRUE(result && result->is_string());
    // Paladin: 640 hp x 1.07^3, 40 atk x 1.05^3, 44 def x 1.07^3, in single precision.
    EXPECT_EQ(result->get<std::string>(), R"({"heroName":"Paladin","attack":46,"defence":53,"health":784})");
    const auto mage = Call(false, sandbox::kCalculateHeroesState, Json(R"({"heroName":"Mage"})"));
    ASSERT_TRUE(mage && mage->is_string()); // not owned: level 1
    EXPECT_EQ(mage->get<std::string>(), R"({"heroName":"Mage","attack":68,"defence":18,"health":416})");

    ExecuteCloudScriptRequest unknown;
    unknown.FunctionName = std::string(sandbox::kCalculateHeroesState);
    // Sent without Call, because the error field is what matters here. The request itself
    // succeeds; the failure is reported inside the reply, with no result beside it.
    unknown.FunctionParameter = Json(R"({"heroName":""})");
    auto reply = sandbox.ExecuteCloudScript(ticket, unknown);
    ASSERT_TRUE(reply.ok());
    EXPECT_FALSE(reply.value().FunctionResult.has_value());
    ASSERT_TRUE(reply.value().Error.has_value());
    EXPECT_EQ(reply.value().Error->Error, "UnknownHero");
}

TEST_F(HeroFunctionsTest, DefaultHeroDataGivesTheStartingHeroOnce) {
    // True means the hero was given. The second call finds it, answers false and adds no
    // duplicate.
    EXPECT_EQ(Call(false, sandbox::kSetDefaultHeroData, std::nullopt), Json(true));
    EXPECT_EQ(LevelOf("Tamberlow"), "1");
    EXPECT_EQ(Call(false, sandbox::kSetDefaultHeroData, std::nullopt), Json(false));
    EXPECT_EQ(sandbox.store().GetCharacters(playFabId).size(), 1u);
}

TEST_F(HeroFunctionsTest, CharacterDataNeedsASessionAndTheCallersOwnCharacter) {
    const std::string paladin = AddHero("Paladin", "2");
    const std::string other = GuestSession(sandbox, "phone-2");
    EXPECT_EQ(ErrorOf(sandbox.GetAllUsersCharacters("")), "NotAuthenticated");
    EXPECT_EQ(ErrorOf(sandbox.GetCharacterReadOnlyData("", paladin, {})), "NotAuthenticated");
    // Another player's character is answered as not found, for reading and for writing alike.
    EXPECT_EQ(ErrorOf(sandbox.GetCharacterData(other, paladin, {})), "CharacterNotFound");
    EXPECT_EQ(ErrorOf(sandbox.UpdateCharacterData(other, paladin, {{"Ring", "r"}})), "CharacterNotFound");
    // The caller owns this character, so the empty key alone causes the refusal.
    EXPECT_EQ(ErrorOf(sandbox.UpdateCharacterData(ticket, paladin, {{"", "r"}})), "InvalidParams");
    ASSERT_TRUE(sandbox.GetAllUsersCharacters(other).ok());
    EXPECT_TRUE(sandbox.GetAllUsersCharacters(other).value().empty());

    // The second update names only Skin, and Ring survives it: an update merges into the stored
    // data. Rune was never written, so asking for three keys returns two.
    ASSERT_TRUE(sandbox.UpdateCharacterData(ticket, paladin, {{"Ring", "r"}, {"Skin", "s"}}).ok());
    ASSERT_TRUE(sandbox.UpdateCharacterData(ticket, paladin, {{"Skin", ""}}).ok());
    const auto data = sandbox.GetCharacterData(ticket, paladin, {"Ring", "Skin", "Rune"});
    ASSERT_TRUE(data.ok());
    ASSERT_EQ(data.value().Data.size(), 2u);
    EXPECT_EQ(data.value().Data[0].first, "Ring");
    EXPECT_EQ(data.value().Data[1].second.Value, ""); // an emptied slot stays, as an empty text
    // The writable data never reaches the level.
    const auto readOnly = sandbox.GetCharacterReadOnlyData(ticket, paladin, {});
    ASSERT_TRUE(readOnly.ok());
    // With no keys named, all the read-only data comes back: just the level from AddHero, without
    // Ring or Skin.
    ASSERT_EQ(readOnly.value().Data.size(), 1u);
    EXPECT_EQ(readOnly.value().Data[0].second.Value, "2");
}

} // namespace
} // namespace sandbox_test
