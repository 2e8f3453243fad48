// The sandbox's scripts behind the VIP, wallet and town-quest wrappers, and the profile language: the
// script errors of malformed arguments and documents, and the refusals of another player's entity.
#include "SandboxTestSupport.h"

#include "sandbox/backend/SandboxStore.h"
#include "sandbox/backend/TownQuestFunctions.h"
#include "sandbox/backend/VipFunctions.h"
#include "sandbox/backend/WalletFunctions.h"

#include <optional>

namespace sandbox_test {
namespace {

using platform::backend::EntityKey;
using platform::backend::ExecuteCloudScriptRequest;
using sandbox::DataKind;

// Checks how scripts and the profile call turn down bad input for a player signed in as "ann".
// Arguments of the wrong form and broken stored documents must come back as named script errors
// inside a successful reply, whereas a refused profile call fails as a call. Broken documents are
// planted directly in the store before the script that reads them runs. The language test also
// reads the store afterwards to see that refused calls changed nothing.
struct VipWalletQuestFunctionsTest : ::testing::Test {
    TestWorld world{WithContent(AnnContent())};
    SandboxBackend& sandbox = world.sandbox();
    LoginResult ann = sandbox.LoginWithPlayFab("ann", "secret1").value();

    // The script error's name, "" when the script answered.
    std::string ScriptError(std::string_view name, std::optional<Json> argument) {
        ExecuteCloudScriptRequest request;
        request.FunctionName = std::string(name);
        request.FunctionParameter = std::move(argument);
        auto reply = sandbox.ExecuteCloudScript(ann.SessionTicket, request);
        EXPECT_TRUE(reply.ok()) << ErrorOf(reply);
        return reply.ok() && reply.value().Error ? reply.value().Error->Error : std::string();
    }
};

TEST_F(VipWalletQuestFunctionsTest, MalformedArgumentsAndDocumentsAreScriptErrors) {
    struct Case {
        std::string_view script;
        std::optional<Json> argument;
        const char* error;
    };
    // Scripts that take a whole number accept neither its text nor a fraction, and 5000000000 is
    // whole but beyond the 32-bit maximum of 2147483647. Signing a wallet needs an address, so
    // leaving the argument out is an error too.
    const std::vector<Case> cases{
        {sandbox::kGetClaimVipTimeWindow, Json(1), "InvalidArgument"},
        {sandbox::kClaimWithdraw, Json("x"), "InvalidArgument"},
        {sandbox::kCreateWalletPass, Json(true), "InvalidArgument"},
        {sandbox::kSignWalletCustomUrl, std::nullopt, "InvalidArgument"},
        {sandbox::kSignWalletCustomUrl, Json(42), "InvalidArgument"},
        {sandbox::kStartTownQuest, Json("1"), "InvalidArgument"},
        {sandbox::kStartTownQuest, Json(1.5), "InvalidArgument"},
        {sandbox::kClaimTownQuest, Json(5000000000LL), "InvalidArgument"},
        {sandbox::kCreateTownQuests, Json(1), "InvalidArgument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " " + (c.argument ? c.argument->dump() : "none"));
        EXPECT_EQ(ScriptError(c.script, c.argument), c.error);
    }

    sandbox.store().SetData(ann.PlayFabId, DataKind::ReadOnly, "Vip", "not a record", "Private", {});
    // Called without an argument, so the error can only come from the stored document; a bad
    // argument would answer InvalidArgument.
    EXPECT_EQ(ScriptError(sandbox::kClaimWithdraw, std::nullopt), "InvalidData");
    // Each document is valid JSON that breaks one rule: an object where a list is expected, a
    // duration given as text, and a negative reward.
    for (const char* document :
         {R"({"Quests":[]})",
          R"([{"name":"TownQuest_Patrol","duration":"one","completed":false,"reward":{}}])",
          R"([{"name":"TownQuest_Patrol","duration":30,"completed":false,"reward":{"GD":"-5"}}])"}) {
        SCOPED_TRACE(document);
        // Overwrites the document of the previous round, so both scripts below meet just the one
        // named in the trace.
        sandbox.store().SetData(ann.PlayFabId, DataKind::ReadOnly, sandbox::kTownQuestsKey, document,
                                "Private", {});
        EXPECT_EQ(ScriptError(sandbox::kTownQuestIsClaimable, std::nullopt), "InvalidData");
        EXPECT_EQ(ScriptError(sandbox::kCreateTownQuests, std::nullopt), "InvalidData");
    }
}

TEST_F(VipWalletQuestFunctionsTest, ProfileLanguageOnlyForTheCallersOwnEntity) {
    // A real account, created by this login, so its entity is refused for belonging to someone
    // else and not for being unknown.
    auto other = sandbox.LoginWithAndroidDeviceID("other-device", true).value();
    struct Case {
        const char* what;
        EntityKey entity;
        std::string language;
        std::int32_t version;
        const char* error;
    };
    // The accepted case comes first because the check at the end expects its language to be in the
    // store. The refused ones each change one thing about a good call, such as the entity type or
    // the sign of the version.
    const std::vector<Case> cases{
        {"own entity", ann.entityKey, "French", 1, ""},
        {"another player's entity", other.entityKey, "French", 1, "InvalidParams"},
        {"wrong entity type", {ann.entityKey.Id, "character"}, "French", 1, "InvalidParams"},
        {"empty code", ann.entityKey, "", 1, "InvalidParams"},
        {"code with a quote", ann.entityKey, "fr\"; DROP", 1, "InvalidParams"},
        {"negative version", ann.entityKey, "English", -1, "InvalidParams"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ErrorOf(sandbox.SetProfileLanguage(ann.SessionTicket, c.entity, c.language, c.version)),
                  c.error);
    }
    // Everything but the ticket is right here, so the missing session alone causes the error.
    EXPECT_EQ(ErrorOf(sandbox.SetProfileLanguage("", ann.entityKey, "French", 1)), "NotAuthenticated");
    const auto stored =
        sandbox.store().GetValue(ann.PlayFabId, DataKind::Internal, SandboxBackend::kProfileLanguageKey);
    // Fatal on purpose: the next line reads through stored, which must not be empty.
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Value, "French"); // the refused calls left the first one's code
}

} // namespace
} // namespace sandbox_test
