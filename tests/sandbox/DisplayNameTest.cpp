// The title display name of the sandbox backend: its rules, the name another player holds, and the
// call through the client seam with its journal lines.
#include "SandboxTestSupport.h"

#include "engine/Journal.h"

#include <vector>

namespace sandbox_test {
namespace {

// Runs a table of candidate names through the backend directly, then drives the same operation
// through the client seam. The table test reads the name held before each call and compares it
// with the account afterwards, so a refusal that still wrote something is caught. Its rows share
// one guest and run in order, a success becoming the name that later refusals must preserve. In
// the seam test the callbacks arrive only once frames have run, and a sink collects the journal
// lines for checking at the end.
struct DisplayNameCase {
    const char* what;
    std::string name;
    std::string error; // "" for a success
};

TEST(SandboxDisplayNameTest, TheRulesAndTheNamesOfOthersDecide) {
    TestWorld world(WithContent(AnnContent()));
    SandboxBackend& sandbox = world.sandbox();
    const std::string guest = GuestSession(sandbox, "phone-1");
    // The lengths sit on both sides of each limit: 3 and 25 pass, 2 and 26 fail. The blank and
    // control character rows are 7 characters long, so length cannot be what refuses them. The
    // last success is "Bob", which is therefore the name each refusal below it must leave in
    // place.
    const std::vector<DisplayNameCase> cases = {
        {"a plain name", "Aldric", ""},
        {"three characters", "Bob", ""},
        {"twenty-five characters", std::string(25, 'x'), ""},
        {"letters beyond ASCII count as one each", "\xC3\x89lodie des Pr\xC3\xA9s", ""},
        {"its own name again", "Bob", ""},
        {"empty", "", "InvalidParams"},
        {"two characters", "Al", "InvalidParams"},
        {"twenty-six characters", std::string(26, 'x'), "InvalidParams"},
        {"a blank at the end", "Aldric ", "InvalidParams"},
        {"a control character", "Ald\nric", "InvalidParams"},
        {"another player's name", "Ann", "NameNotAvailable"},
        {"another player's name in another case", "aNN", "NameNotAvailable"},
    };
    for (const DisplayNameCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before =
            sandbox.store().FindAccount(sandbox.PlayerOfSession(guest).value())->displayName;
        const auto reply = sandbox.UpdateUserTitleDisplayName(guest, c.name);
        EXPECT_EQ(ErrorOf(reply), c.error);
        const auto account = sandbox.GetAccountInfo(guest);
        ASSERT_TRUE(account.ok());
        if (c.error.empty()) {
            EXPECT_EQ(reply.value().DisplayName, c.name);
            EXPECT_EQ(account.value().TitleInfo.DisplayName, c.name);
        } else {
            EXPECT_EQ(account.value().TitleInfo.DisplayName, before) << "a refusal changes nothing";
        }
        if (c.error == "InvalidParams") {
            // Stops the test before details[0] is read from an empty list.
            ASSERT_EQ(reply.error().details.size(), 1u);
            EXPECT_EQ(reply.error().details[0].first, "DisplayName");
        }
    }
    // Ann keeps her name; without a session nothing changes.
    EXPECT_EQ(ErrorOf(sandbox.UpdateUserTitleDisplayName("", "Carla")), "NotAuthenticated");
    EXPECT_EQ(sandbox.GetAccountInfo(SignIn(sandbox)).value().TitleInfo.DisplayName, "Ann");
}

TEST(SandboxDisplayNameTest, TheSeamAnswersOnALaterFrameAndJournalsTheCallAndTheRefusal) {
    TestWorld world(WithContent(AnnContent()));
    std::vector<Json> journal;
    world.engine().journal().SetSink([&](const std::string& line) { journal.push_back(Json::parse(line)); });
    ASSERT_FALSE(world.SignInAsGuest().empty());

    std::string accepted;
    world.backend().UpdateUserTitleDisplayName(
        "Aldric", [&](const auto& result) { accepted = result.DisplayName; }, {});
    EXPECT_EQ(accepted, "") << "never inside the call";
    world.engine().RunFrames(2);
    EXPECT_EQ(accepted, "Aldric");

    std::string refused;
    // Lower case "ann" collides with the seeded "Ann", so the refusal also shows that case is
    // ignored on this path.
    world.backend().UpdateUserTitleDisplayName(
        "ann", {}, [&](const platform::backend::BackendError& error) { refused = error.name; });
    world.engine().RunFrames(2);
    EXPECT_EQ(refused, "NameNotAvailable");

    std::vector<Json> lines;
    for (const Json& line : journal)
        if (line.value("name", "") == "UpdateUserTitleDisplayName")
            lines.push_back(line);
    // Two calls give two lines each, the call and then its outcome: index 0 holds the first
    // argument, 1 its result and 3 the error of the second call. The filter by name above keeps
    // the sign-in out of the count.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["argument"], Json::parse(R"({"DisplayName":"Aldric"})"));
    EXPECT_EQ(lines[1]["result"], Json::parse(R"({"DisplayName":"Aldric"})"));
    EXPECT_EQ(lines[3]["error"]["name"], "NameNotAvailable");
}

} // namespace
} // namespace sandbox_test
