// The LocalBackend client over the sandbox: answers on the engine clock, the test controls, the
// session it keeps, the journal, and what its destruction drops.
#include "SandboxTestSupport.h"

#include "engine/Application.h"
#include "platform/backend/BackendClient.h"
#include "sandbox/backend/LocalBackend.h"

#include <memory>

namespace sandbox_test {
namespace {

using platform::backend::BackendError;
using platform::backend::ExecuteFunctionRequest;
using platform::backend::ExecuteFunctionResult;
using platform::backend::UserData;
using sandbox::LocalBackend;

// Every test gets a fresh world whose content includes the account "ann" with the password
// "secret1". The callback makers below all append to one list, so a single comparison checks which
// answers came, whether they succeeded and in what order.
struct LocalBackendTest : ::testing::Test {
    TestWorld world{WithContent(AnnContent())};
    LocalBackend& backend = world.backend();
    std::vector<std::string> answers; // what arrived, in order

    // Callbacks that write "<tag> ok" or "<tag> <error name>" into answers.
    template <class T> platform::backend::ResultCallback<T> Ok(std::string tag) {
        // The tag is captured by value because the callback runs at a later frame, when the
        // parameter of this function is long gone.
        return [this, tag](const T&) { answers.push_back(tag + " ok"); };
    }
    std::function<void()> Done(std::string tag) {
        return [this, tag] { answers.push_back(tag + " ok"); };
    }
    platform::backend::ErrorCallback Failed(std::string tag) {
        return [this, tag](const BackendError& error) { answers.push_back(tag + " " + error.name); };
    }
    // Signs in through the client itself and clears the list, so a test sees only its own answers.
    // A failed ASSERT here leaves just this helper, not the calling test.
    void SignInAsAnn() {
        backend.LoginWithPlayFab("ann", "secret1", Ok<LoginResult>("login"), Failed("login"));
        world.engine().RunFrames(1);
        ASSERT_TRUE(backend.IsSignedIn());
        answers.clear();
    }
    // Sends the parameter as a JSON string that contains the serialised object, not as the object
    // itself; the journal test below expects it in that form.
    void CallFunction(const std::string& name, const std::string& device, std::string tag) {
        backend.ExecuteFunction(
            ExecuteFunctionRequest{name, Json(engine::DumpJson(Json{{"deviceID", device}}))},
            [this, tag](const ExecuteFunctionResult& result) {
                // Separates a reply without a result, "grant none", from one whose result is
                // false, "grant false".
                answers.push_back(tag + (result.FunctionResult
                                             ? " " + engine::DumpJson(*result.FunctionResult)
                                             : std::string(" none")));
            },
            Failed(tag));
    }
};

TEST_F(LocalBackendTest, AnswersComeAtTheNextFrameNeverInsideTheCallAndTheWorkIsDoneThen) {
    EXPECT_EQ(platform::backend::CurrentBackend(), &backend);
    backend.LoginWithCustomID("bot-1", true, Ok<LoginResult>("login"), Failed("login"));
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(backend.Pending(), 1u);
    EXPECT_FALSE(backend.IsSignedIn());
    // Looks into the store directly: besides the callback, the work of the login itself has to
    // wait for the frame.
    EXPECT_FALSE(world.sandbox().store().FindIdentity(sandbox::IdentityKind::Custom, "bot-1")); // not yet

    world.engine().RunFrames(1);
    EXPECT_EQ(answers, (std::vector<std::string>{"login ok"}));
    EXPECT_EQ(backend.Pending(), 0u);
    EXPECT_TRUE(backend.IsSignedIn());
    EXPECT_EQ(world.sandbox().store().FindIdentity(sandbox::IdentityKind::Custom, "bot-1"),
              backend.playFabId());
}

TEST_F(LocalBackendTest, ACallMadeInsideAnAnswerIsAnsweredAtTheFollowingFrame) {
    SignInAsAnn();
    // The second call is made while the first answer is being delivered. It must join the next
    // frame's work; if it were served in the same frame, a callback that keeps asking could hold
    // that frame forever.
    backend.GetTime(
        [this](const engine::UtcTime&) {
            answers.push_back("first ok");
            backend.GetTime(Ok<engine::UtcTime>("second"), Failed("second"));
        },
        Failed("first"));
    world.engine().RunFrames(1);
    EXPECT_EQ(answers, (std::vector<std::string>{"first ok"}));
    world.engine().RunFrames(1);
    EXPECT_EQ(answers, (std::vector<std::string>{"first ok", "second ok"}));
}

TEST_F(LocalBackendTest, TheLatencyHoldsEachAnswerAndCallsOfEqualLatencyAnswerInOrder) {
    SignInAsAnn();
    backend.SetLatency(0.5);
    // A value no real arrival can have, so the difference checked below would be negative if the
    // callback had not run.
    double arrivedAt = -1;
    backend.GetUserData(
        {}, std::nullopt,
        [&](const UserData&) {
            answers.push_back("data ok");
            arrivedAt = world.engine().clock().realtimeSinceStartup();
        },
        Failed("data"));
    // No frame runs between the three calls, so they share one due time and their order of arrival
    // has to come from the order in which they were made.
    const double calledAt = world.engine().clock().realtimeSinceStartup();
    backend.GetTitleData({}, Ok<platform::backend::TitleData>("title"), Failed("title"));
    backend.UpdateUserData({{"Gold", "1"}}, Done("update"), Failed("update"));

    // 0.45 s is short of the 0.5 s latency, so all three are still pending; the next 0.1 s brings
    // the total to 0.55 s and passes it.
    world.engine().RunFor(0.45);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(backend.Pending(), 3u);
    world.engine().RunFor(0.1);
    EXPECT_EQ(answers, (std::vector<std::string>{"data ok", "title ok", "update ok"}));
    // The lower bound allows for rounding in the summed frame times. The upper bound is one frame
    // later, because an answer that falls due between two frames waits for the next one.
    EXPECT_GE(arrivedAt - calledAt, 0.5 - engine::kTimeEpsilon);
    EXPECT_LT(arrivedAt - calledAt, 0.5 + world.engine().frameSeconds());
}

TEST_F(LocalBackendTest, TheTicketSentIsTheOneHeldWhenTheCallWasMade) {
    backend.LoginWithPlayFab("ann", "secret1", Ok<LoginResult>("login"), Failed("login"));
    // Both calls are answered in the same frame, the login first. This one still fails, because it
    // keeps the empty ticket from the moment it was made instead of picking up the new session.
    backend.GetAccountInfo(Ok<platform::backend::UserAccountInfo>("info"), Failed("info")); // no session yet
    world.engine().RunFrames(1);
    EXPECT_EQ(answers, (std::vector<std::string>{"login ok", "info NotAuthenticated"}));
    backend.GetAccountInfo(Ok<platform::backend::UserAccountInfo>("info"), Failed("info"));
    world.engine().RunFrames(1);
    EXPECT_EQ(answers.back(), "info ok");
}

TEST_F(LocalBackendTest, FailNextFailsInTransportWithoutReachingTheSandbox) {
    // The count covers the next two calls of this name: of the three made in the loop the first
    // two fail, and the third goes through.
    backend.FailNext("LoginWithCustomID", 2);
    int transportFailures = 0;
    for (int i = 0; i < 3; ++i)
        backend.LoginWithCustomID("bot-1", true, Ok<LoginResult>("login"), [&](const BackendError& error) {
            EXPECT_TRUE(error.transport());
            EXPECT_EQ(error.code, BackendError::kConnectionError);
            ++transportFailures;
        });
    // With the count used up, this call reaches the sandbox and gets a genuine refusal, since
    // creation is off and no such account exists.
    backend.LoginWithCustomID("bot-2", false, Ok<LoginResult>("other"), Failed("other"));
    world.engine().RunFrames(1);
    EXPECT_EQ(transportFailures, 2);
    EXPECT_EQ(answers, (std::vector<std::string>{"login ok", "other AccountNotFound"}));
    // The failed calls created nothing: the third was the first to arrive, and made the account.
    const auto login = world.sandbox().LoginWithCustomID("bot-1", false);
    // Creation is off here as well, so success means the account is already there.
    ASSERT_TRUE(login.ok());
    EXPECT_FALSE(login.value().NewlyCreated);
}

TEST_F(LocalBackendTest, ControlsForAFunctionNameTouchOnlyThatFunction) {
    SignInAsAnn();
    // The controls accept the name of a function, although both calls go out through the same
    // client operation, ExecuteFunction. Without a count, one call is affected.
    backend.FailNext("GrantAccess");
    backend.NoResultNext("IsValidAccess");
    CallFunction("GrantAccess", "device-A", "grant");
    CallFunction("IsValidAccess", "device-A", "valid");
    world.engine().RunFrames(1);
    EXPECT_EQ(answers, (std::vector<std::string>{"grant ConnectionError", "valid none"}));

    // Neither reached the claim: device B still finds the account free, and the controls are used up.
    CallFunction("IsValidAccess", "device-B", "valid");
    CallFunction("GrantAccess", "device-A", "grant");
    CallFunction("IsValidAccess", "device-B", "valid");
    world.engine().RunFrames(1);
    // In the second round the functions do run. B asks while the account is free and hears true;
    // A's grant then takes it, answering false as no other device held it; B asks again and hears
    // false.
    EXPECT_EQ(answers, (std::vector<std::string>{"grant ConnectionError", "valid none", "valid true",
                                                 "grant false", "valid false"}));
}

TEST_F(LocalBackendTest, NoResultNextDoesNotRunTheFunction) {
    SignInAsAnn();
    backend.NoResultNext("GrantAccess");
    CallFunction("GrantAccess", "device-A", "grant");
    // This call does run. It answers false, as a grant does when no other device holds the
    // account, which shows that the call for device A left no claim behind.
    CallFunction("GrantAccess", "device-B", "grant");
    world.engine().RunFrames(1);
    EXPECT_EQ(answers, (std::vector<std::string>{"grant none", "grant false"})); // A never held it
}

TEST_F(LocalBackendTest, DelayNextLetsLaterCallsOvertake) {
    SignInAsAnn();
    // The delay applies to the first GetTime alone; the second, made right after it, is due at the
    // next frame and arrives first.
    backend.DelayNext("GetTime", 2.0);
    backend.GetTime(Ok<engine::UtcTime>("slow"), Failed("slow"));
    backend.GetTime(Ok<engine::UtcTime>("fast"), Failed("fast"));
    world.engine().RunFrames(1);
    EXPECT_EQ(answers, (std::vector<std::string>{"fast ok"}));
    // One frame plus 1.9 s must still fall short of the 2 s delay; the further 0.2 s carries the
    // clock past it.
    world.engine().RunFor(1.9);
    EXPECT_EQ(answers.size(), 1u);
    world.engine().RunFor(0.2);
    EXPECT_EQ(answers, (std::vector<std::string>{"fast ok", "slow ok"}));
}

TEST_F(LocalBackendTest, DestructionDropsPendingCallsAndLeavesTheEngineClean) {
    SignInAsAnn();
    auto own = std::make_unique<LocalBackend>(world.sandbox());
    // The second client has to be the current one, or its destruction would have no pointer to
    // clear.
    platform::backend::SetCurrentBackend(own.get());
    // Counted while the second client exists, so its own poller is included and exactly one must
    // be gone afterwards.
    const std::size_t pollers = world.engine().pollers.Count();
    own->LoginWithAndroidDeviceID("phone-9", true, Ok<LoginResult>("dropped"), Failed("dropped"));
    own->GetTime(Ok<engine::UtcTime>("dropped"), Failed("dropped"));
    own.reset();
    EXPECT_EQ(world.engine().pollers.Count(), pollers - 1);
    // The pointer ends as null; it does not go back to the fixture's client, which is still alive.
    EXPECT_EQ(platform::backend::CurrentBackend(), nullptr);
    world.engine().RunFrames(3);
    EXPECT_TRUE(answers.empty());
    // The login was dropped as a whole: no account was made, which silent callbacks alone would
    // not prove.
    EXPECT_FALSE(world.sandbox().store().FindIdentity(sandbox::IdentityKind::Device, "phone-9"));
}

TEST_F(LocalBackendTest, AnAnswerMayDestroyTheClientThatDeliveredIt) {
    auto own = std::make_unique<LocalBackend>(world.sandbox());
    own->LoginWithCustomID(
        "bot-1", true,
        [&](const LoginResult&) {
            answers.push_back("first ok");
            // Destroys the client in the middle of its own delivery. The loop that called this
            // callback must not touch the client again, and the second login, due in the same
            // frame, has to be dropped with it.
            own.reset();
        },
        Failed("first"));
    own->LoginWithCustomID("bot-2", true, Ok<LoginResult>("second"), Failed("second"));
    world.engine().RunFrames(2);
    EXPECT_EQ(answers, (std::vector<std::string>{"first ok"}));
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(LocalBackendTest, TheDeviceIdentifierIsTheEnginesAndAnUnknownFunctionAnswersAScriptError) {
    EXPECT_EQ(backend.DeviceUniqueIdentifier(), "test-device");
    // Changed after the client was built: the identifier is read from the engine at each request,
    // not kept from the start.
    world.engine().application().deviceUniqueIdentifier = "phone-7";
    EXPECT_EQ(backend.DeviceUniqueIdentifier(), "phone-7");

    SignInAsAnn();
    std::optional<ExecuteFunctionResult> result;
    backend.ExecuteFunction(
        ExecuteFunctionRequest{"Missing", std::nullopt}, [&](const ExecuteFunctionResult& r) { result = r; },
        Failed("missing"));
    world.engine().RunFrames(1);
    // An error of the function arrives through the success callback with Error set. The failure
    // callback stays silent, which is why the list of answers is still empty at the end.
    ASSERT_TRUE(result && result->Error);
    EXPECT_EQ(result->Error->Error, "FunctionNotFound");
    EXPECT_TRUE(answers.empty());
}

TEST_F(LocalBackendTest, TheJournalHoldsCallsAndRepliesWithSecretsMasked) {
    std::vector<Json> lines;
    // Each journal entry arrives as one line of JSON, so parsing it here also checks that the line
    // is well formed.
    world.engine().journal().SetSink([&](const std::string& line) { lines.push_back(Json::parse(line)); });
    std::string ticket;
    backend.RegisterPlayFabUser("carol", "hunter22", "carol@example.com",
                                [&](const platform::backend::RegisterResult& r) { ticket = r.SessionTicket; },
                                {});
    // Made without callbacks: the call is still carried out, and its reply still reaches the
    // journal.
    backend.LoginWithPlayFab("ann", "wrong-pass", {}, {});
    world.engine().RunFrames(1);
    CallFunction("GrantAccess", "device-A", "grant");
    backend.FailNext("GetTime");
    backend.GetTime({}, {});
    world.engine().RunFrames(1);
    // The masking check below needs a real ticket to search for; an empty one would make it
    // meaningless.
    ASSERT_FALSE(ticket.empty());

    ASSERT_EQ(lines.size(), 8u);
    for (const Json& line : lines) {
        const std::string text = line.dump();
        EXPECT_EQ(text.find("hunter22"), std::string::npos) << text;
        EXPECT_EQ(text.find("wrong-pass"), std::string::npos) << text;
        // Searches for the ticket from its first dash on, so the journal may show the part before
        // it. This relies on the ticket containing a dash: without one, substr would throw.
        EXPECT_EQ(text.find(ticket.substr(ticket.find('-'))), std::string::npos) << text;
    }
    EXPECT_EQ(lines[0]["kind"], "backend.call");
    EXPECT_EQ(lines[0]["name"], "RegisterPlayFabUser");
    // Only the password is masked; the user name and email stay readable.
    EXPECT_EQ(lines[0]["argument"],
              Json::parse(R"({"Username":"carol","Email":"carol@example.com","Password":"***"})"));
    EXPECT_EQ(lines[1]["name"], "LoginWithPlayFab");
    EXPECT_EQ(lines[1]["argument"]["Password"], "***");

    EXPECT_EQ(lines[2]["kind"], "backend.reply");
    EXPECT_EQ(lines[2]["result"]["SessionTicket"], "***");
    EXPECT_EQ(lines[2]["result"]["Username"], "carol");
    EXPECT_EQ(lines[3]["error"]["name"], "InvalidUsernameOrPassword");
    EXPECT_EQ(lines[3]["error"]["code"], 1003);
    EXPECT_FALSE(lines[3]["error"]["message"].get<std::string>().empty());

    EXPECT_EQ(lines[4]["name"], "GrantAccess");
    // A function call is listed under the function's own name, with the client operation in a
    // separate field.
    EXPECT_EQ(lines[4]["operation"], "ExecuteFunction");
    EXPECT_EQ(lines[4]["argument"], "{\"deviceID\":\"device-A\"}");
    EXPECT_EQ(lines[5]["name"], "GetTime");
    EXPECT_EQ(lines[6]["name"], "GrantAccess");
    EXPECT_EQ(lines[6]["result"], false);
    // A call that fails in transport has its reply in the journal too, though it never reached the
    // sandbox.
    EXPECT_EQ(lines[7]["error"]["name"], "ConnectionError");
    EXPECT_EQ(lines[7]["error"]["code"], BackendError::kConnectionError);
}

} // namespace
} // namespace sandbox_test
