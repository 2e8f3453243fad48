/*
 * Covers how PlayfabManager calls server functions: plain and queued, as a cloud script or as a
 * function, along with the access check and the device claim. The fixture signs in and registers
 * small functions that note when they ran and with which argument, then echo it. Tests start a
 * call, run frames until the sandbox has answered, and look at the served list, the callbacks, the
 * overlay, the log and the pop-up. An answer without a result and a failed transport are treated
 * as different things: the first is logged and runs neither callback, the second shows the
 * time-out and runs the failure callback.
 */
#include "backend/PlayfabManager.h"
#include "core/PopupHandler.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Journal.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "protocol/WireJson.h"
#include "protocol/WireTypes.h"
#include "sandbox/backend/FunctionContext.h"
#include "sandbox/backend/LocalBackend.h"
#include "sandbox/backend/SandboxBackend.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using engine::Json;
using game::PlayfabManager;
using game::PopupHandler;
using sandbox::FunctionContext;
using sandbox::FunctionOutcome;
using testing::HasSubstr;
using testing_support::TestWorld;

// A record whose unset text must travel as "".
struct Order {
    std::string itemId;
    int amount = 0;
    protocol::Text note; // a text that may be unset
};
// The fields are written in the order given here, and the tests below compare the exact text.
RECORD_JSON(Order, itemId, amount, note)

struct PlayfabManagerTest : ::testing::Test {
    TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    PlayfabManager* playfab = nullptr;
    std::vector<std::pair<double, std::string>>
        served; // when the sandbox ran each test function, and its argument

    void SetUp() override {
        world.Open("Login");
        playfab = PlayfabManager::Instance();
        ASSERT_NE(playfab, nullptr);
        bool signedIn = false;
        // Signs in through the backend and not through the login screen, so no device has claimed
        // the account yet. The takeover test needs it free.
        world.backend().LoginWithAndroidDeviceID(engine.application().deviceUniqueIdentifier, true,
                                                 [&](auto&) { signedIn = true; }, {});
        ASSERT_TRUE(engine.RunUntil([&] { return signedIn; }, 1.0));
        for (const char* name : {"Echo", "First", "Second", "Third"}) {
            auto record = [this, name](FunctionContext& context) {
                // Real time is noted because the pause between queued calls is measured in it. A
                // call without an argument is noted by its name, which lets tests read the order
                // from the list.
                served.emplace_back(engine.clock().realtimeSinceStartup(),
                                    context.argument ? engine::DumpJson(*context.argument)
                                                     : std::string(name));
                return FunctionOutcome::Value(context.argument.value_or(Json(name)));
            };
            // Registered in both forms under one name, so a test can use any of the four ways to
            // call it.
            world.sandbox().RegisterFunction(name, record);
            world.sandbox().RegisterCloudScript(name, record);
        }
        // Exists just as a cloud script here. The test that needs it as a function registers that
        // form itself.
        world.sandbox().RegisterCloudScript("Nothing", [this](FunctionContext&) {
            served.emplace_back(engine.clock().realtimeSinceStartup(), "Nothing");
            return FunctionOutcome::NoResult();
        });
    }

    std::string PopupText() {
        PopupHandler* popup = PopupHandler::Instance();
        return popup->IsShowing() ? popup->view.errorMessage->text : std::string();
    }
};

TEST_F(PlayfabManagerTest, ArgumentRecordTravelsAsTheTextOfItsJson) {
    std::optional<Json> answer;
    playfab->ExecuteCloudFunction("Echo", engine::WriteRecord(Order{"Sword", 2, std::nullopt}),
                                  [&](const Json& result) { answer = result; });
    engine.RunFrames(3);
    ASSERT_EQ(served.size(), 1u);
    // A string holding the record's text, never a nested object; the unset note is "".
    EXPECT_EQ(served[0].second, R"("{\"itemId\":\"Sword\",\"amount\":2,\"note\":\"\"}")");
    ASSERT_TRUE(answer);
    // ValueText gives the bare text held in the JSON string, without the outer quotes and escapes,
    // so it can be parsed as a record again.
    EXPECT_EQ(PlayfabManager::ValueText(*answer), R"({"itemId":"Sword","amount":2,"note":""})");
    auto order = engine::ReadRecord<Order>(PlayfabManager::ValueText(*answer));
    ASSERT_TRUE(order);
    EXPECT_EQ(order->itemId, "Sword");
    // The script form takes the same argument through Argument().
    playfab->ExecuteCloudScript("Echo", PlayfabManager::Argument(Order{"Bow", 1, std::nullopt}));
    engine.RunFrames(3);
    EXPECT_EQ(served.back().second, R"("{\"itemId\":\"Bow\",\"amount\":1,\"note\":\"\"}")");
}

TEST_F(PlayfabManagerTest, LoadingOverlayIsOneStateThatTheFirstReplyHides) {
    playfab->ExecuteCloudFunction("First", std::nullopt, {}, {}, true);
    EXPECT_TRUE(playfab->IsLoading());
    // Holds the second reply back for a second, so that after three frames just the first has
    // arrived.
    world.backend().DelayNext("Second", 1.0);
    playfab->ExecuteCloudFunction("Second", std::nullopt, {}, {}, true);
    engine.RunFrames(3);
    EXPECT_FALSE(playfab->IsLoading()); // the first reply hid it for both

    // The overlay is shown by someone other than the call that follows, and that call does not ask
    // for it.
    playfab->DisplayLoading(true);
    playfab->ExecuteCloudFunction("Third", std::nullopt, {}, {}, false);
    engine.RunFrames(3);
    EXPECT_FALSE(playfab->IsLoading()); // a call without the overlay hides one another showed
}

TEST_F(PlayfabManagerTest, QueuedCallsGoOneAtATimeHalfASecondOfRealTimeApart) {
    // With game time at a quarter of its speed, a pause of 0.5 seconds counted in game time would
    // last 2 real seconds and break the upper limit checked below.
    engine.clock().SetTimeScale(0.25); // the pause is real time
    std::vector<std::string> answered;
    for (const char* name : {"First", "Second", "Third"})
        playfab->ExecuteCloudScriptQueue(name, std::nullopt,
                                         [&, name](const Json&) { answered.push_back(name); });
    // No frame has run yet, so all three are still waiting: even the first is not sent from within
    // the queueing call.
    EXPECT_EQ(playfab->QueuedCount(), 3u);
    engine.RunFor(2.0);
    EXPECT_EQ(answered, (std::vector<std::string>{"First", "Second", "Third"}));
    ASSERT_EQ(served.size(), 3u);
    // The tolerance takes up rounding in the subtraction of two clock readings.
    for (std::size_t i = 1; i < served.size(); ++i)
        EXPECT_GE(served[i].first - served[i - 1].first, 0.5 - 1e-6);
    // The pause may overrun by three frames at 60 per second, 0.05 seconds, which makes 0.55 the
    // limit.
    EXPECT_LT(served[1].first - served[0].first, 0.5 + 3.0 / 60.0);
    EXPECT_EQ(playfab->QueuedCount(), 0u);
}

TEST_F(PlayfabManagerTest, QueuedScriptWithoutResultRetriesWhileItsCountLasts) {
    int successes = 0;
    // The last two arguments allow five further tries after an answer without a result, so the
    // script runs six times in all.
    playfab->ExecuteCloudScriptQueue(
        "Nothing", std::nullopt, [&](const Json&) { ++successes; }, {}, true, 5);
    playfab->ExecuteCloudScriptQueue("First", std::nullopt); // queued meanwhile: it goes between the tries
    // Seven runs with six pauses of half a second take about 3 seconds; 6 leaves room to spare and
    // would show a run too many.
    engine.RunFor(6.0);
    std::vector<std::string> order;
    for (auto& [time, name] : served)
        order.push_back(name);
    // A retry goes to the back of the queue and not to its front, so First gets its turn after the
    // first try.
    EXPECT_EQ(order, (std::vector<std::string>{"Nothing", "First", "Nothing", "Nothing", "Nothing", "Nothing",
                                               "Nothing"}));
    EXPECT_EQ(successes, 0);
    // One line for each retry. The sixth run has no tries left and is not followed by another.
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "retrying").size(), 5u);

    served.clear();
    // The count of 5 has no effect when the flag before it is false.
    playfab->ExecuteCloudScriptQueue("Nothing", std::nullopt, {}, {}, false, 5);
    engine.RunFor(2.0);
    EXPECT_EQ(served.size(), 1u); // without retryOnNull: once, silently
    EXPECT_EQ(PopupText(), "");
}

// Each form logs an answer without a result with the function's name and the script error, if any,
// and runs none of the caller's callbacks.
TEST_F(PlayfabManagerTest, EveryFormLogsAnAnswerWithoutAResultByItsFunctionsName) {
    // The fixture has this name as a script alone, and the function forms below need it as well.
    world.sandbox().RegisterFunction("Nothing", [](FunctionContext&) { return FunctionOutcome::NoResult(); });
    world.sandbox().RegisterCloudScript("Broken", [](FunctionContext&) {
        return FunctionOutcome::Fail("InvalidArgument", "no such record");
    });
    int callbacks = 0;
    // Both callbacks add to one counter, so a single check after the loop proves that neither was
    // run by any form.
    const auto success = [&](const Json&) { ++callbacks; };
    const auto failure = [&] { ++callbacks; };
    const std::vector<std::pair<std::function<void()>, std::string>> forms{
        {[&] { playfab->ExecuteCloudScript("Nothing", std::nullopt, success, failure); },
         "Nothing answered without a result and without a script error"},
        {[&] { playfab->ExecuteCloudScript("Broken", std::nullopt, success, failure); },
         "Broken answered without a result: InvalidArgument: no such record"},
        {[&] { playfab->ExecuteCloudFunction("Nothing", std::nullopt, success, failure, true); },
         "Nothing answered without a result and without a script error"},
        {[&] { playfab->ExecuteCloudScriptQueue("Broken", std::nullopt, success, failure); },
         "Broken answered without a result: InvalidArgument: no such record"},
        {[&] { playfab->ExecuteCloudFunctionQueue("Nothing", std::nullopt, success, failure); },
         "Nothing answered without a result and without a script error"},
    };
    // The log is emptied before each call because some forms expect the same line, and exactly one
    // is allowed per form.
    for (const auto& [call, line] : forms) {
        SCOPED_TRACE(line);
        world.log().Clear();
        call();
        // Longer than the half-second pause, so that a queued form gets its turn even right after
        // another queued one.
        engine.RunFor(1.0);
        EXPECT_EQ(world.log().Of(engine::LogType::Error, line).size(), 1u);
        // The third form asks for the overlay, which must come down although no callback tells the
        // caller that the call is over.
        EXPECT_FALSE(playfab->IsLoading());
    }
    EXPECT_EQ(callbacks, 0);
}

TEST_F(PlayfabManagerTest, TransportFailuresShowTheTimeOutAndRunTheFailureCallback) {
    struct Case {
        const char* what;
        // Takes the failure callback as a parameter, so one loop can count failures for four
        // differently shaped calls.
        std::function<void(PlayfabManager&, std::function<void()>)> call;
    };
    const Case cases[] = {
        {"script",
         [](PlayfabManager& p, auto failed) { p.ExecuteCloudScript("First", std::nullopt, {}, failed); }},
        {"function", [](PlayfabManager& p,
                        auto failed) { p.ExecuteCloudFunction("First", std::nullopt, {}, failed, true); }},
        {"queued script", [](PlayfabManager& p,
                             auto failed) { p.ExecuteCloudScriptQueue("First", std::nullopt, {}, failed); }},
        {"queued function",
         [](PlayfabManager& p, auto failed) {
             p.ExecuteCloudFunctionQueue("First", std::nullopt, {}, failed);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case expects the same text, so the pop-up is closed first; otherwise the message
        // of the case before would pass for this one.
        PopupHandler::Instance()->view.popup->SetActive(false);
        world.backend().FailNext("First");
        int failures = 0;
        bool succeeded = false;
        c.call(*playfab, [&] { ++failures; });
        // Queued behind the failing call to see whether a failure blocks the queue. The 1.5
        // seconds below cover its pause.
        playfab->ExecuteCloudScriptQueue("Second", std::nullopt, [&](const Json&) { succeeded = true; });
        engine.RunFor(1.5);
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(PopupText(), PlayfabManager::kConnectionTimeOut);
        EXPECT_FALSE(playfab->IsLoading());
        EXPECT_TRUE(succeeded); // the queue goes on
    }
}

TEST_F(PlayfabManagerTest, ResponseBodyRefusalShowsItsMessage) {
    // The body is a JSON string that holds the text of an object, and its result is again text
    // inside that text. One layer is taken off each time, which leaves {"a":1}.
    auto ok = PlayfabManager::ReadResponse(Json(R"({"result":"{\"a\":1}","error":false,"errorMessage":""})"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->result, R"({"a":1})");
    // Here the body is an object and not a string holding one, and it is read all the same. The
    // error flag makes the answer empty and puts the message in the pop-up.
    EXPECT_FALSE(PlayfabManager::ReadResponse(
        Json::parse(R"({"result":"","error":true,"errorMessage":"Not enough gold"})")));
    EXPECT_EQ(PopupText(), "Not enough gold");
    EXPECT_FALSE(PlayfabManager::ReadResponse(Json("not json")));
    EXPECT_EQ(world.log().Faults().size(), 1u); // the unreadable reply is logged as a failure
}

// Adds scripted answers of the access check to the signed-in fixture. Answer names what the check
// gives back, from a plain yes to no reply at all.
struct AccessTest : PlayfabManagerTest {
    enum class Answer { Valid, OtherDevice, NoResult, NotBoolean, Transport };

    void Script(Answer answer) {
        switch (answer) {
        // Leaves the registered function as it is, so this answer holds as long as an earlier case
        // has put the passing one back.
        case Answer::Valid:
            break;
        case Answer::OtherDevice:
            world.sandbox().RegisterFunction("IsValidAccess",
                                             [](FunctionContext&) { return FunctionOutcome::Value(false); });
            break;
        case Answer::NoResult:
            world.backend().NoResultNext("IsValidAccess");
            break;
        case Answer::NotBoolean:
            // The text yes is neither true nor false. It must be treated as an error and not be
            // taken for consent.
            world.sandbox().RegisterFunction("IsValidAccess",
                                             [](FunctionContext&) { return FunctionOutcome::Value("yes"); });
            break;
        case Answer::Transport:
            world.backend().FailNext("IsValidAccess");
            break;
        }
    }
};

TEST_F(AccessTest, EachAnswerOfTheAccessCheck) {
    struct Case {
        Answer answer;
        bool continued;
        std::string popup;
        bool quitsOnOk;
    };
    const Case cases[] = {
        {Answer::Valid, true, "", false},
        {Answer::OtherDevice, false, PlayfabManager::kLoggedFromAnotherDevice, true},
        {Answer::NoResult, false, PlayfabManager::kErrorHappened, false},
        {Answer::NotBoolean, false, PlayfabManager::kErrorHappened, false},
        {Answer::Transport, false, PlayfabManager::kConnectionTimeOut, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        PopupHandler::Instance()->view.popup->SetActive(false);
        Script(c.answer);
        int continued = 0;
        int refused = 0;
        playfab->IsValidAccess([&] { ++continued; }, [&] { ++refused; });
        engine.RunFrames(3);
        // Exactly one of the two callbacks runs, whatever the answer, so a caller is never left
        // waiting.
        EXPECT_EQ(continued, c.continued ? 1 : 0);
        EXPECT_EQ(refused, c.continued ? 0 : 1);
        EXPECT_EQ(PopupText(), c.popup);
        if (!c.popup.empty()) {
            // The count grows over the whole test, so the difference before and after the click is
            // what belongs to this case.
            const int quits = engine.application().quitCount();
            PopupHandler::Instance()->view.button->Click();
            EXPECT_EQ(engine.application().quitCount() - quits, c.quitsOnOk ? 1 : 0);
        }
        // OtherDevice and NotBoolean replace the function for good, so the passing one is put back
        // before the next case.
        world.sandbox().RegisterFunction("IsValidAccess",
                                         [](FunctionContext&) { return FunctionOutcome::Value(true); });
    }
}

TEST_F(PlayfabManagerTest, TheClaimReportsATakeoverAndTheOldDeviceIsThenRefused) {
    // Changing the id through this reference makes the same process appear as another device; the
    // first id is copied to be restored later.
    auto& device = engine.application().deviceUniqueIdentifier;
    const std::string first = device;
    int claims = 0;
    playfab->GrantAccess([&] { ++claims; });
    engine.RunFrames(3);
    EXPECT_EQ(claims, 1);
    EXPECT_EQ(PopupText(), ""); // the account was free

    device = "another-device";
    playfab->GrantAccess([&] { ++claims; });
    engine.RunFrames(3);
    // A takeover is told to the player but does not hold up the callback.
    EXPECT_EQ(claims, 2); // the login goes on after the notice
    EXPECT_EQ(PopupText(), PlayfabManager::kLoggedOnAnotherDevice);

    device = first;
    // The guarded action must not run, since the claim now belongs to the other device.
    bool ran = false;
    playfab->IsValidAccess([&] { ran = true; });
    engine.RunFrames(3);
    EXPECT_FALSE(ran);
    EXPECT_EQ(PopupText(), PlayfabManager::kLoggedFromAnotherDevice);

    // A transport failure of the claim stops the login there.
    world.backend().FailNext("GrantAccess");
    // The count stays at 2: unlike the notice of a takeover, a lost connection keeps the callback
    // from running.
    playfab->GrantAccess([&] { ++claims; });
    engine.RunFrames(3);
    EXPECT_EQ(claims, 2);
    EXPECT_EQ(PopupText(), PlayfabManager::kConnectionTimeOut);
}

TEST_F(PlayfabManagerTest, TheJournalHoldsTheClaimWithItsArgumentText) {
    std::vector<Json> lines;
    // Set after the sign-in of SetUp, so the list starts with the calls of this test.
    engine.journal().SetSink([&](const std::string& line) { lines.push_back(Json::parse(line)); });
    playfab->GrantAccess({});
    engine.RunFrames(3);
    // A string value holding the text of the object, put together with the device id in use. A
    // nested object in the journal would not be equal to it.
    const Json argument = Json("{\"deviceID\":\"" + engine.application().deviceUniqueIdentifier + "\"}");
    bool found = false;
    for (const Json& line : lines)
        found = found || (line["kind"] == "backend.call" && line["name"] == "GrantAccess" &&
                          line["argument"] == argument);
    EXPECT_TRUE(found);
}

} // namespace
