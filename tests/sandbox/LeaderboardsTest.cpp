// The statistics' boards of the sandbox: order (value, then who reached it first), positions from 0,
// the rows around the player, players without the value, and the size limit.
#include "SandboxTestSupport.h"

#include "sandbox/backend/SandboxStore.h"

#include <gmock/gmock.h>

namespace sandbox_test {
namespace {

using platform::backend::PlayerLeaderboardEntry;
using Rows = std::vector<PlayerLeaderboardEntry>;

// Builds its own world with empty content for each test, so the boards hold only the values a test
// writes. The members initialise in declaration order: the login needs the sandbox, and the
// sandbox needs the world.
struct LeaderboardsTest : ::testing::Test {
    TestWorld world{WithContent(Json::object())};
    SandboxBackend& sandbox = world.sandbox();
    LoginResult login = sandbox.LoginWithAndroidDeviceID("board-device", true).value();

    // Creates the account straight in the store, without a login. An absent value leaves the
    // statistic unset, which is not the same as 0: such a player gets no row.
    std::string Player(const std::string& name, std::optional<std::int32_t> trophies) {
        const auto account = sandbox.store().CreateAccount(SandboxBackend::Now());
        sandbox.store().SetDisplayName(account.playFabId, name);
        if (trophies)
            sandbox.store().SetStatistic(account.playFabId, "Trophies", *trophies);
        return account.playFabId;
    }
    // "position name value" per row.
    std::vector<std::string> Lines(const Reply<Rows>& reply) {
        // A refused reply fails the test here and yields no lines, so a check for an empty list
        // can't pass on an error unnoticed.
        EXPECT_TRUE(reply.ok()) << ErrorOf(reply);
        std::vector<std::string> lines;
        if (reply.ok())
            for (const auto& row : reply.value())
                lines.push_back(std::to_string(row.Position) + " " + row.DisplayName + " " +
                                std::to_string(row.StatValue));
        return lines;
    }
};

TEST_F(LeaderboardsTest, TheHighestComesFirstAndOfEqualValuesTheOneReachedFirst) {
    const std::string ann = Player("Ann", 500);
    Player("Bram", 700);
    const std::string cleo = Player("Cleo", 300);
    Player("Dag", std::nullopt); // not listed
    Player("Eda", 500);
    // Cleo reaches 500 last; writing Ann's 500 again keeps her place.
    sandbox.store().SetStatistic(cleo, "Trophies", 500);
    // Three players now stand at 500. Ann got there first, then Eda, then Cleo, whose account is
    // older than Eda's: the time of reaching the value decides, not the age of the account.
    sandbox.store().SetStatistic(ann, "Trophies", 500);

    EXPECT_THAT(Lines(sandbox.GetLeaderboard(login.SessionTicket, "Trophies", 0, 100)),
                testing::ElementsAre("0 Bram 700", "1 Ann 500", "2 Eda 500", "3 Cleo 500"));
    // The position counts from the top of the whole board, so a page starting at 2 begins with row
    // 2, not 0.
    EXPECT_THAT(Lines(sandbox.GetLeaderboard(login.SessionTicket, "Trophies", 2, 1)),
                testing::ElementsAre("2 Eda 500"));
    // Nobody has this statistic: the reply is still a success, with no rows.
    EXPECT_THAT(Lines(sandbox.GetLeaderboard(login.SessionTicket, "level", 0, 100)), testing::IsEmpty());
}

TEST_F(LeaderboardsTest, TheRowsAroundThePlayerHoldItsOwnPlaceInTheMiddle) {
    for (int i = 0; i < 6; ++i)
        Player("P" + std::to_string(i), 100 * (6 - i)); // 600, 500, ... 100
    // The signed-in player has none yet: no row.
    EXPECT_THAT(Lines(sandbox.GetLeaderboardAroundPlayer(login.SessionTicket, "Trophies", 1)),
                testing::IsEmpty());
    // 350 falls between P2 with 400 and P3 with 300, hence position 3. The account has no display
    // name, which leaves two spaces in its line.
    sandbox.store().SetStatistic(login.PlayFabId, "Trophies", 350);
    EXPECT_THAT(Lines(sandbox.GetLeaderboardAroundPlayer(login.SessionTicket, "Trophies", 1)),
                testing::ElementsAre("3  350"));
    EXPECT_THAT(Lines(sandbox.GetLeaderboardAroundPlayer(login.SessionTicket, "Trophies", 3)),
                testing::ElementsAre("2 P2 400", "3  350", "4 P3 300"));
    // At the top there is no row above to show, so the window slides down and still holds three
    // rows.
    sandbox.store().SetStatistic(login.PlayFabId, "Trophies", 900);
    EXPECT_THAT(Lines(sandbox.GetLeaderboardAroundPlayer(login.SessionTicket, "Trophies", 3)),
                testing::ElementsAre("0  900", "1 P0 600", "2 P1 500"));
}

TEST_F(LeaderboardsTest, MoreThanAHundredRowsOrANegativeStartAreRefused) {
    // One above the limit; the first test's request for 100 rows is accepted.
    EXPECT_EQ(ErrorOf(sandbox.GetLeaderboard(login.SessionTicket, "Trophies", 0, 101)), "InvalidParams");
    EXPECT_EQ(ErrorOf(sandbox.GetLeaderboard(login.SessionTicket, "Trophies", -1, 10)), "InvalidParams");
    EXPECT_EQ(ErrorOf(sandbox.GetLeaderboardAroundPlayer(login.SessionTicket, "", 10)), "InvalidParams");
    EXPECT_EQ(ErrorOf(sandbox.GetLeaderboard("no ticket", "Trophies", 0, 10)), "NotAuthenticated");
}

} // namespace
} // namespace sandbox_test
