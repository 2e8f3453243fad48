// "RewardMiniGame": stars by time, the reward items granted, and the times it refuses.
#include "SandboxTestSupport.h"

#include "protocol/MiniGameRecords.h"
#include "protocol/ResponseBody.h"
#include "sandbox/backend/MiniGameFunctions.h"

#include <map>

namespace sandbox_test {
namespace {

using platform::backend::ExecuteFunctionRequest;

struct MiniGameFunctionsTest : ::testing::Test {
    TestWorld world; // the repository's content, whose catalogue holds the two reward items
    SandboxBackend& sandbox = world.sandbox();
    std::string ticket = GuestSession(sandbox, "puzzle-device");

    // The reply's function result, or the script error's name.
    std::optional<Json> Call(std::optional<Json> argument, std::string* scriptError = nullptr) {
        ExecuteFunctionRequest request;
        request.FunctionName = std::string(sandbox::kRewardMiniGame);
        request.FunctionParameter = std::move(argument);
        auto reply = sandbox.ExecuteFunction(ticket, request);
        EXPECT_TRUE(reply.ok()) << ErrorOf(reply);
        if (!reply.ok())
            return std::nullopt;
        if (reply.value().Error && scriptError)
            *scriptError = reply.value().Error->Error;
        return reply.value().FunctionResult;
    }
    // How many uses of each reward item the player holds.
    std::map<std::string, int> Rewards() {
        std::map<std::string, int> held;
        auto inventory = sandbox.GetUserInventory(ticket);
        EXPECT_TRUE(inventory.ok());
        for (const auto& item : inventory.value().Inventory)
            if (item.ItemId == sandbox::kSilverBullet || item.ItemId == sandbox::kWoodenStake)
                held[item.ItemId] += item.RemainingUses.value_or(1);
        return held;
    }
};

TEST_F(MiniGameFunctionsTest, StarsFollowTheTimeAndTheItemsFollowTheStars) {
    struct Case {
        Json seconds;
        int stars;
    };
    std::map<std::string, int> expected;
    for (const Case& c : {Case{5, 3}, Case{60, 3}, Case{Json(61.0), 2}, Case{120, 2}, Case{Json("121"), 1},
                          Case{100000, 1}}) {
        SCOPED_TRACE(c.seconds.dump());
        const auto result = Call(c.seconds);
        ASSERT_TRUE(result && result->is_string());
        auto reward = engine::ReadRecord<protocol::RewardMiniGameResponse>(result->get<std::string>());
        ASSERT_TRUE(reward);
        EXPECT_EQ(reward->stars, c.stars);
        EXPECT_EQ(reward->silverBullets, c.stars);
        EXPECT_EQ(reward->woodenStakes, c.stars - 1);
        expected[std::string(sandbox::kSilverBullet)] += c.stars;
        if (c.stars > 1)
            expected[std::string(sandbox::kWoodenStake)] += c.stars - 1;
        EXPECT_EQ(Rewards(), expected);
    }
}

// A time no puzzle can take is refused in the reply and grants nothing; an argument that is no number
// at all is the caller's mistake.
TEST_F(MiniGameFunctionsTest, ImpossibleTimesAreRefusedAndNoNumberIsAScriptError) {
    for (const Json& seconds : {Json(4), Json(0), Json(-1), Json(65.4), Json("-30"), Json(1e300)}) {
        SCOPED_TRACE(seconds.dump());
        const auto result = Call(seconds);
        ASSERT_TRUE(result && result->is_string());
        auto body = engine::ReadRecord<protocol::ResponseBody>(result->get<std::string>());
        ASSERT_TRUE(body);
        EXPECT_TRUE(body->error);
        EXPECT_FALSE(body->errorMessage.empty());
    }
    for (const std::optional<Json>& argument :
         {std::optional<Json>(), std::optional<Json>(Json("soon")), std::optional<Json>(Json::object())}) {
        std::string error;
        EXPECT_FALSE(Call(argument, &error));
        EXPECT_EQ(error, "InvalidArgument");
    }
    EXPECT_TRUE(Rewards().empty());
}

// A title whose catalogue lacks the items grants nothing at all, not the bullets without the stakes.
TEST(MiniGameFunctionsBareTitleTest, ATitleWithoutTheItemsGrantsNothing) {
    TestWorld bare{WithContent(Json::object())};
    const std::string ticket = GuestSession(bare.sandbox(), "bare-device");
    ExecuteFunctionRequest request;
    request.FunctionName = std::string(sandbox::kRewardMiniGame);
    request.FunctionParameter = Json(30);
    auto reply = bare.sandbox().ExecuteFunction(ticket, request);
    ASSERT_TRUE(reply.ok());
    ASSERT_TRUE(reply.value().Error);
    EXPECT_EQ(reply.value().Error->Error, "InvalidContent");
    EXPECT_TRUE(bare.sandbox().GetUserInventory(ticket).value().Inventory.empty());
}

} // namespace
} // namespace sandbox_test
