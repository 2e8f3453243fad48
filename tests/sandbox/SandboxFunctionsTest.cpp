// Legacy scripts and hosted functions of the sandbox backend: the registry, the access claim of
// "GrantAccess" and "IsValidAccess", unknown names and malformed arguments.
#include "SandboxTestSupport.h"

#include "sandbox/backend/SandboxStore.h"

#include <stdexcept>

namespace sandbox_test {
namespace {

using platform::backend::ExecuteCloudScriptRequest;
using platform::backend::ExecuteFunctionRequest;
using platform::backend::ExecuteFunctionResult;
using platform::backend::RevisionSelection;
using sandbox::DataKind;
using sandbox::FunctionContext;
using sandbox::FunctionOutcome;

// The argument as the game sends it: the record's JSON text inside a JSON string.
Json AccessArgument(const std::string& device) {
    // Two layers: the record is written out as text, and that text becomes a JSON string. For
    // device-A the value is a string holding {"deviceID":"device-A"}, so the receiver has to parse
    // it once more to reach the member.
    return Json(engine::DumpJson(Json{{"deviceID", device}}));
}

struct SandboxFunctionsTest : ::testing::Test {
    TestWorld world{WithContent(AnnContent())};
    SandboxBackend& sandbox = world.sandbox();
    // Two logins of one account, as from two phones.
    std::string phoneA = SignIn(sandbox);
    // The second login does not end the first session: both tickets are used side by side below,
    // and it is the access claim, not the session, that tells the phones apart.
    std::string phoneB = SignIn(sandbox);

    // Checks only that the call itself was accepted. An error raised by the function arrives
    // inside an accepted reply, in Error, so callers have to look there themselves. After a
    // refusal an empty result is returned and the test goes on.
    ExecuteFunctionResult Call(const std::string& ticket, const std::string& name,
                               std::optional<Json> argument) {
        auto reply = sandbox.ExecuteFunction(ticket, ExecuteFunctionRequest{name, std::move(argument)});
        EXPECT_TRUE(reply.ok()) << ErrorOf(reply);
        return reply.ok() ? reply.value() : ExecuteFunctionResult{};
    }
    // The boolean answer of an access function; fails the test for anything else.
    bool Access(const std::string& ticket, const std::string& name, const std::string& device) {
        // An EXPECT does not stop the function, so the return statement repeats the tests before
        // it reads the boolean. A wrong kind of answer therefore yields false, but has already
        // been recorded as a failure.
        const ExecuteFunctionResult result = Call(ticket, name, AccessArgument(device));
        EXPECT_FALSE(result.Error.has_value()) << (result.Error ? result.Error->Message : "");
        EXPECT_TRUE(result.FunctionResult && result.FunctionResult->is_boolean());
        return result.FunctionResult && result.FunctionResult->is_boolean() &&
               result.FunctionResult->get<bool>();
    }
};

TEST_F(SandboxFunctionsTest, OneDeviceHoldsTheAccountAtATime) {
    // One call and its expected answer. IsValidAccess asks whether this device may play, which
    // holds while nobody or the device itself has the claim. GrantAccess takes the claim and
    // answers whether another device lost it by that.
    struct Step {
        const char* device;
        const char* function;
        bool answer;
    };
    // Who holds the account: nobody, A, A, B, B, A.
    const std::vector<Step> steps = {
        {"A", "IsValidAccess", true},                               // nobody has claimed it yet
        {"B", "IsValidAccess", true},  {"A", "GrantAccess", false}, // it was free
        {"A", "IsValidAccess", true},  {"B", "IsValidAccess", false},
        {"A", "GrantAccess", false}, // already A's
        {"B", "GrantAccess", true},  // taken from A
        {"A", "IsValidAccess", false}, {"B", "IsValidAccess", true},
        {"A", "GrantAccess", true}, // and back
        {"B", "IsValidAccess", false},
    };
    // The steps build on each other and cannot be reordered: the claim left by one call decides
    // the answer to the next. The index goes into the trace because the same device and function
    // occur several times.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(std::to_string(i) + ": " + step.device + " " + step.function);
        // Converting to std::string compares the text. Comparing the two character pointers would
        // depend on where the literals are stored.
        const std::string& ticket = std::string(step.device) == "A" ? phoneA : phoneB;
        EXPECT_EQ(Access(ticket, step.function, std::string("device-") + step.device), step.answer);
    }
    // The claim belongs to the account: another account on device B is free, and the claim is not in
    // any data the client can read.
    const std::string guest = GuestSession(sandbox, "device-B");
    // At this point the account of the two phones is held by A, and device-B has just been refused
    // there. The same device name is accepted for the guest, so a claim is looked up by account.
    EXPECT_TRUE(Access(guest, "IsValidAccess", "device-B"));
    EXPECT_TRUE(sandbox.GetUserReadOnlyData(phoneA, {}).value().size() == 1u); // only the seeded "IsMod"
    // Asking for the key by name returns no record, so a client can neither read the claim nor
    // find it among its own data.
    EXPECT_EQ(sandbox.GetUserData(phoneA, {"AccessDevice"}, std::nullopt).value().size(), 0u);
}

TEST_F(SandboxFunctionsTest, TheArgumentMayAlsoComeAsTheRecordItself) {
    // False means that the account was free, not that the grant failed: device-A holds it from
    // here on.
    EXPECT_FALSE(Access(phoneA, "GrantAccess", "device-A"));
    // The argument is the object itself, without the layer of text. An answer of false proves that
    // the member was read, as device-B is compared with device-A's claim.
    const ExecuteFunctionResult result = Call(phoneB, "IsValidAccess", Json{{"deviceID", "device-B"}});
    ASSERT_TRUE(result.FunctionResult.has_value());
    EXPECT_EQ(*result.FunctionResult, Json(false));
}

TEST_F(SandboxFunctionsTest, AMalformedArgumentIsAScriptErrorAndClaimsNothing) {
    // These go wrong at different depths: no argument, a value of the wrong type, text that does
    // not parse, JSON that is no object, and an object whose deviceID is absent, not a text, or
    // empty.
    const std::vector<std::pair<const char*, std::optional<Json>>> arguments = {
        {"absent", std::nullopt},
        {"a number", Json(5)},
        {"text that is not JSON", Json("device-A")},
        {"an array's text", Json("[\"device-A\"]")},
        {"no deviceID", Json("{\"device\":\"device-A\"}")},
        {"deviceID not a text", Json("{\"deviceID\":7}")},
        {"empty deviceID", Json("{\"deviceID\":\"\"}")},
        {"truncated text", Json("{\"deviceID\":\"device-A\"")},
    };
    for (const auto& [what, argument] : arguments) {
        // Both functions must refuse alike. If only GrantAccess checked its argument, a client
        // could get a plain yes or no from a question that names no device.
        for (const char* function : {"GrantAccess", "IsValidAccess"}) {
            SCOPED_TRACE(std::string(what) + ", " + function);
            const ExecuteFunctionResult result = Call(phoneA, function, argument);
            EXPECT_FALSE(result.FunctionResult.has_value());
            ASSERT_TRUE(result.Error.has_value());
            EXPECT_EQ(result.Error->Error, "InvalidArgument");
            // The message has to name the member, so that a developer can see what the call
            // lacked.
            EXPECT_NE(result.Error->Message.find("deviceID"), std::string::npos);
        }
    }
    // Sixteen refused calls came before this one, and several of them carried the text device-A.
    // Had any of them set the claim, the other phone would be turned away here.
    EXPECT_TRUE(Access(phoneB, "IsValidAccess", "device-B")); // still nobody's
}

TEST_F(SandboxFunctionsTest, AnUnknownNameIsAScriptErrorOfBothCallForms) {
    // The last name differs from a registered one in case alone, so the lookup must be
    // case-sensitive. The empty name is treated as unknown too, not as a malformed call.
    for (const std::string name : {"NoSuchFunction", "", "grantaccess"}) {
        SCOPED_TRACE(name);
        const ExecuteFunctionResult function = Call(phoneA, name, Json("{}"));
        // The name is echoed even though nothing ran, so a caller can match the error to its
        // request.
        EXPECT_EQ(function.FunctionName, name);
        EXPECT_FALSE(function.FunctionResult.has_value());
        ASSERT_TRUE(function.Error.has_value());
        EXPECT_EQ(function.Error->Error, "FunctionNotFound");

        const auto script = sandbox.ExecuteCloudScript(phoneA, ExecuteCloudScriptRequest{name, Json(1)});
        // The call is accepted although the script is unknown. Code that tests only ok() would
        // take this for a success.
        ASSERT_TRUE(script.ok());
        EXPECT_FALSE(script.value().FunctionResult.has_value());
        ASSERT_TRUE(script.value().Error.has_value());
        EXPECT_EQ(script.value().Error->Error, "FunctionNotFound");
    }
}

TEST_F(SandboxFunctionsTest, AHandlerGetsThePlayerTheArgumentAsGivenAndTheClock) {
    // Optional elements keep an absent argument apart from a JSON null. The handlers fill the list
    // by reference, so it must outlive the calls below.
    std::vector<std::optional<Json>> seen;
    sandbox.RegisterCloudScript("Echo", [&](FunctionContext& context) {
        seen.push_back(context.argument);
        // The handler calls back into the sandbox while a script is running, so looking up a
        // session has to work from inside one.
        EXPECT_EQ(context.playFabId, sandbox.PlayerOfSession(phoneA));
        EXPECT_EQ(context.now, TestWorld::DefaultNow());
        return FunctionOutcome::Value(context.argument.value_or(Json(nullptr)));
    });
    sandbox.RegisterCloudScript("Silent", [](FunctionContext&) { return FunctionOutcome::NoResult(); });

    // The last entry looks like a record but is a string, and it must reach the handler as that
    // string. Parsing it is left to the handlers.
    const std::vector<std::optional<Json>> arguments = {std::nullopt, Json(42), Json("plain text"),
                                                        Json("{\"level\":3}")};
    for (const auto& argument : arguments) {
        const auto reply = sandbox.ExecuteCloudScript(phoneA, ExecuteCloudScriptRequest{"Echo", argument});
        ASSERT_TRUE(reply.ok());
        EXPECT_EQ(reply.value().Revision, SandboxBackend::kCloudScriptRevision);
        ASSERT_TRUE(reply.value().FunctionResult.has_value()); // null is a result, unlike none
        EXPECT_EQ(*reply.value().FunctionResult, argument.value_or(Json(nullptr)));
    }
    // Comparing whole lists also checks the count: four calls ran the handler four times, in this
    // order.
    EXPECT_EQ(seen, arguments);

    const auto silent = sandbox.ExecuteCloudScript(phoneA, ExecuteCloudScriptRequest{"Silent"});
    ASSERT_TRUE(silent.ok());
    // Neither a result nor an error: a script may finish without saying anything, and callers must
    // allow for both being absent.
    EXPECT_FALSE(silent.value().FunctionResult.has_value());
    EXPECT_FALSE(silent.value().Error.has_value());
}

TEST_F(SandboxFunctionsTest, AFailingHandlerLeavesNoWriteBehind) {
    const std::string player = sandbox.PlayerOfSession(phoneA).value();
    // The write comes before the refusal, so it has taken effect inside the call by the time Fail
    // is returned and has to be undone.
    sandbox.RegisterFunction("Refuse", [](FunctionContext& context) {
        context.store.SetData(context.playFabId, DataKind::ReadOnly, "Gold", "999", "Private", context.now);
        return FunctionOutcome::Fail("NotEnoughGold", "The price is above the balance");
    });
    // The return type is written out because the body has no return statement, and the lambda
    // would otherwise be deduced to return void.
    sandbox.RegisterFunction("Throw", [](FunctionContext& context) -> FunctionOutcome {
        context.store.SetData(context.playFabId, DataKind::ReadOnly, "Gems", "1", "Private", context.now);
        throw std::runtime_error("a bug in a later function");
    });
    // The counterpart that succeeds. It runs after the two failures, so it also shows that undoing
    // their writes leaves the store usable.
    sandbox.RegisterFunction("Grant", [](FunctionContext& context) {
        context.store.SetData(context.playFabId, DataKind::ReadOnly, "Food", "3", "Private", context.now);
        return FunctionOutcome::Value(true);
    });

    const ExecuteFunctionResult refused = Call(phoneA, "Refuse", std::nullopt);
    ASSERT_TRUE(refused.Error.has_value());
    EXPECT_EQ(refused.Error->Error, "NotEnoughGold");
    const ExecuteFunctionResult thrown = Call(phoneA, "Throw", std::nullopt);
    ASSERT_TRUE(thrown.Error.has_value());
    // An exception does not leave the sandbox. It becomes a script error under a fixed name, with
    // the exception's own text as the message.
    EXPECT_EQ(thrown.Error->Error, "FunctionException");
    EXPECT_EQ(thrown.Error->Message, "a bug in a later function");
    EXPECT_EQ(*Call(phoneA, "Grant", std::nullopt).FunctionResult, Json(true));

    const auto readOnly = sandbox.store().GetData(player, DataKind::ReadOnly);
    // Two records: the seeded IsMod and Food. Gold and Gems were written by the handlers that
    // failed, and their absence is the point of this test.
    ASSERT_EQ(readOnly.size(), 2u);
    EXPECT_EQ(readOnly[0].first, "IsMod");
    EXPECT_EQ(readOnly[1].first, "Food");
}

TEST_F(SandboxFunctionsTest, ScriptRevisionsAndTheEventStreamFlag) {
    sandbox.RegisterCloudScript("Ping", [](FunctionContext&) { return FunctionOutcome::Value("pong"); });
    ExecuteCloudScriptRequest request{"Ping", Json("x"), RevisionSelection::Specific, 1, true};
    EXPECT_TRUE(sandbox.ExecuteCloudScript(phoneA, request).ok());
    request.SpecificRevision = 7;
    // An unknown revision refuses the call itself, unlike an unknown name, which gives an accepted
    // reply with an error inside.
    EXPECT_EQ(ErrorOf(sandbox.ExecuteCloudScript(phoneA, request)), "CloudScriptNotFound");
    // SpecificRevision still holds 7 here. The call succeeds, so the number is ignored unless
    // Specific is selected.
    request.Revision = RevisionSelection::Latest;
    request.GeneratePlayStreamEvent = false;
    EXPECT_EQ(*sandbox.ExecuteCloudScript(phoneA, request).value().FunctionResult, Json("pong"));

    // Three calls were made, and only the first was both accepted and flagged. Had events been
    // recorded before the revision check, there would be two.
    ASSERT_EQ(sandbox.playStreamEvents().size(), 1u); // the refused call and the unflagged one left none
    EXPECT_EQ(sandbox.playStreamEvents()[0].functionName, "Ping");
    EXPECT_EQ(sandbox.playStreamEvents()[0].playFabId, sandbox.PlayerOfSession(phoneA));
    EXPECT_EQ(sandbox.playStreamEvents()[0].argument, Json("x"));
}

} // namespace
} // namespace sandbox_test
