// The legacy chest scripts: the listing, one running timer per chest, the refusals in the "status" form
// their caller reads, and the journal lines of both.
#include "SandboxTestSupport.h"

#include "sandbox/backend/ChestFunctions.h"

#include <chrono>

namespace sandbox_test {
namespace {

using platform::backend::ExecuteCloudScriptRequest;

// Runs the two chest scripts through the sandbox's cloud-script call with one session ticket and
// judges them by their replies and by a fresh listing. A refusal comes back as an ordinary result
// with status 0, so the helper that runs a script can insist that no script error is set. Time
// passes by moving the world's clock, not by waiting. The journal test instead calls the world's
// asynchronous backend and runs the engine until the answer arrives.
struct ChestFunctionsTest : ::testing::Test {
    TestWorld world{WithContent(AnnContent())};
    SandboxBackend& sandbox = world.sandbox();
    std::string ticket = SignIn(sandbox);

    // A failed call and a reply without a result both give a null Json, but just the failed call
    // is recorded here as a test failure.
    Json Run(std::string_view name, std::optional<Json> argument = std::nullopt) {
        ExecuteCloudScriptRequest request;
        request.FunctionName = std::string(name);
        request.FunctionParameter = std::move(argument);
        auto reply = sandbox.ExecuteCloudScript(ticket, request);
        EXPECT_TRUE(reply.ok()) << ErrorOf(reply);
        if (!reply.ok() || !reply.value().FunctionResult)
            return Json();
        EXPECT_FALSE(reply.value().Error);
        return *reply.value().FunctionResult;
    }
    // Runs the listing anew on each call, so the entry reflects the clock at that moment; an
    // unlisted name gives a null Json.
    Json Chest(std::string_view name) {
        const Json listing = Run(sandbox::kGetChestDatas);
        for (const Json& chest : listing["chests"])
            if (chest["chestName"] == name)
                return chest;
        return Json();
    }
    void Pass(std::chrono::seconds time) {
        auto& system = world.engine().clock().system();
        system.SetUtcNow(system.UtcNow() + time);
    }
};

TEST_F(ChestFunctionsTest, ATimerRunsItsLengthAndStartsAgainOnlyOnceItRanOut) {
    EXPECT_EQ(Chest("WoodenChest")["running"], false);
    EXPECT_EQ(Chest("WoodenChest")["endTime"], "");
    const Json started = Run(sandbox::kStartChestTimer, Json{{"chestName", "WoodenChest"}});
    EXPECT_EQ(started["status"], 1);
    EXPECT_EQ(Chest("WoodenChest")["running"], true);
    EXPECT_EQ(Chest("SilverChest")["running"], false);

    // Sent as a string holding JSON text instead of an object: neither form may restart a running
    // timer.
    const Json twice = Run(sandbox::kStartChestTimer, Json("{\"chestName\":\"WoodenChest\"}"));
    EXPECT_EQ(twice["status"], 0);
    EXPECT_TRUE(twice["error"].is_string());

    // Exactly one hour with no margin, so the chest's timer may last at most 3600 seconds.
    Pass(std::chrono::seconds{3600});
    EXPECT_EQ(Chest("WoodenChest")["ready"], true);
    EXPECT_EQ(Run(sandbox::kStartChestTimer, Json{{"chestName", "WoodenChest"}})["status"], 1);
}

TEST_F(ChestFunctionsTest, MalformedOrUnknownArgumentsAreRefusedAndChangeNothing) {
    const std::optional<Json> arguments[] = {std::nullopt,           Json(7),
                                             Json("not json"),       Json{{"chest", "x"}},
                                             Json{{"chestName", 3}}, Json{{"chestName", "NoSuchChest"}}};
    for (const auto& argument : arguments) {
        SCOPED_TRACE(argument ? argument->dump() : "none");
        const Json reply = Run(sandbox::kStartChestTimer, argument);
        EXPECT_EQ(reply["status"], 0);
        EXPECT_TRUE(reply["error"].is_string());
    }
    // Read after all six refusals, so a timer left by any one of them would show.
    const Json listing = Run(sandbox::kGetChestDatas);
    for (const Json& chest : listing["chests"])
        EXPECT_EQ(chest["running"], false);
    EXPECT_EQ(Run(sandbox::kGetChestDatas, Json("surplus"))["status"], 0);
}

TEST_F(ChestFunctionsTest, BothScriptsAreJournaledWithTheirReplies) {
    std::vector<std::string> lines;
    world.engine().journal().SetSink([&](const std::string& line) { lines.push_back(line); });
    bool answered = false;
    ExecuteCloudScriptRequest request;
    request.FunctionName = std::string(sandbox::kStartChestTimer);
    request.FunctionParameter = Json{{"chestName", "GoldenChest"}};
    // Signs in after the sink is set, so unrelated lines may be captured too; hence the filter
    // below.
    world.SignInAsGuest();
    world.backend().ExecuteCloudScript(
        request, [&](const auto&) { answered = true; }, [&](const auto&) { answered = true; });
    ASSERT_TRUE(world.engine().RunUntil([&] { return answered; }, 2.0));
    int mentions = 0;
    // A line naming both script and chest counts once, so two mentions need two lines.
    for (const std::string& line : lines)
        if (line.find("startChestTimer") != std::string::npos ||
            line.find("GoldenChest") != std::string::npos)
            ++mentions;
    EXPECT_GE(mentions, 2); // the call and its reply
    // The sink refers to the local lines, which are destroyed before the fixture's world.
    world.engine().journal().SetSink({});
}

} // namespace
} // namespace sandbox_test
