// Player data, read-only data, title data, statistics, the server clock, content and persistence of the
// sandbox backend, called directly.
#include "SandboxTestSupport.h"

#include "engine/Application.h"
#include "sandbox/backend/PasswordHash.h"

#include <chrono>
#include <filesystem>
#include <random>

namespace sandbox_test {
namespace {

using platform::backend::UserData;
using sandbox::DataKind;

// The keys come out in the container's own order, so comparing them with a vector checks the order
// as well as the set of names.
std::vector<std::string> KeysOf(const UserData& data) {
    std::vector<std::string> keys;
    for (const auto& [key, record] : data)
        keys.push_back(key);
    return keys;
}

// A template, so that a test need not name the type of title data. Anything whose elements unpack
// into a key and a value will do.
template <class Pairs> std::vector<std::string> TitleKeys(const Pairs& data) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : data)
        keys.push_back(key);
    return keys;
}

// GoogleTest builds a new fixture for each test, so writes of one test are not seen by the next.
// The members initialize from top to bottom: the ticket is obtained through the sandbox reference,
// which in turn needs the world, so this order must stay.
struct SandboxDataTest : ::testing::Test {
    TestWorld world{WithContent(AnnContent())};
    SandboxBackend& sandbox = world.sandbox();
    std::string ticket = GuestSession(sandbox, "phone-1");

    // Reads the signed-in guest's own data: no player id is passed, and an empty key list asks for
    // everything. A refused call is recorded as a failure and then answered with empty data, so a
    // test that expects empty data cannot pass on a refusal.
    UserData Data(const std::vector<std::string>& keys = {}) {
        auto reply = sandbox.GetUserData(ticket, keys, std::nullopt);
        EXPECT_TRUE(reply.ok()) << ErrorOf(reply);
        return reply.ok() ? reply.value() : UserData{};
    }
};

TEST_F(SandboxDataTest, UserDataKeepsTheOrderOfFirstWritesUpdatesInPlaceAndRemovesOnEmpty) {
    ASSERT_TRUE(
        sandbox.UpdateUserData(ticket, {{"Heroes", "h1"}, {"Currency", "10"}, {"Tutorial", "0"}}).ok());
    // Moving the clock between the two writes is what tells them apart: rewritten Heroes must
    // carry the later time, while untouched Currency keeps the earlier one.
    world.engine().clock().system().SetUtcNow(TestWorld::DefaultNow() + std::chrono::seconds(2));
    ASSERT_TRUE(sandbox.UpdateUserData(ticket, {{"Missions", "m"}, {"Heroes", "h2"}}).ok());

    UserData data = Data();
    // The second call names Missions before Heroes, yet Heroes already has place 0 and keeps it,
    // and Missions goes to the end. The check is an ASSERT because the lines below index into the
    // data.
    ASSERT_EQ(KeysOf(data), (std::vector<std::string>{"Heroes", "Currency", "Tutorial", "Missions"}));
    EXPECT_EQ(data[0].second.Value, "h2");
    EXPECT_EQ(data[0].second.Permission, "Private");
    EXPECT_EQ(data[0].second.LastUpdated, TestWorld::DefaultNow() + std::chrono::seconds(2));
    EXPECT_EQ(data[1].second.LastUpdated, TestWorld::DefaultNow());

    // An empty value is a removal, not a stored empty text: the key disappears from the list and
    // the others close up in their order.
    ASSERT_TRUE(sandbox.UpdateUserData(ticket, {{"Currency", ""}}).ok());
    EXPECT_EQ(KeysOf(Data()), (std::vector<std::string>{"Heroes", "Tutorial", "Missions"}));
    ASSERT_TRUE(sandbox.UpdateUserData(ticket, {{"Currency", "5"}}).ok()); // written anew: now last
    EXPECT_EQ(KeysOf(Data()), (std::vector<std::string>{"Heroes", "Tutorial", "Missions", "Currency"}));

    // A selection comes in stored order, without the keys the player lacks.
    EXPECT_EQ(KeysOf(Data({"Missions", "Nope", "Heroes"})), (std::vector<std::string>{"Heroes", "Missions"}));
}

TEST_F(SandboxDataTest, AnUpdateWithAnEmptyKeyIsRefusedWhole) {
    // The good pair stands before the bad one on purpose. A backend that stored pairs as it went
    // would leave Heroes behind, and the last check of this test would see it.
    const auto reply = sandbox.UpdateUserData(ticket, {{"Heroes", "h1"}, {"", "x"}});
    ASSERT_EQ(ErrorOf(reply), "InvalidParams");
    ASSERT_EQ(reply.error().details.size(), 1u);
    EXPECT_EQ(reply.error().details[0].first, "Data");
    EXPECT_TRUE(Data().empty());
}

TEST_F(SandboxDataTest, ReadOnlyAndInternalDataAreOutOfTheClientsReach) {
    const std::string player = sandbox.PlayerOfSession(ticket).value();
    // Seeded through the store, because the client's update call reaches the player's own data
    // alone, as the checks below show. The three kinds are separate name spaces of one player.
    sandbox.store().SetData(player, DataKind::ReadOnly, "IsMod", "true", "Private", TestWorld::DefaultNow());
    sandbox.store().SetData(player, DataKind::Internal, "Secret", "s", "Private", TestWorld::DefaultNow());

    ASSERT_TRUE(sandbox.UpdateUserData(ticket, {{"IsMod", "false"}, {"Secret", "mine"}}).ok());
    const UserData readOnly = sandbox.GetUserReadOnlyData(ticket, {}).value();
    ASSERT_EQ(KeysOf(readOnly), (std::vector<std::string>{"IsMod"}));
    EXPECT_EQ(readOnly[0].second.Value, "true");
    EXPECT_EQ(sandbox.store().GetValue(player, DataKind::Internal, "Secret")->Value, "s");
    // The client's writes went to its own data, under the same names.
    EXPECT_EQ(KeysOf(Data()), (std::vector<std::string>{"IsMod", "Secret"}));
    // Removal stays within the client's own data too: the player's IsMod goes away, and the
    // read-only record of the same name is still found afterwards.
    ASSERT_TRUE(sandbox.UpdateUserData(ticket, {{"IsMod", ""}}).ok());
    EXPECT_EQ(sandbox.GetUserReadOnlyData(ticket, {"IsMod"}).value().size(), 1u);
}

TEST_F(SandboxDataTest, AnotherPlayersDataShowsOnlyItsPublicKeys) {
    // The fixture's ticket belongs to the guest, so asking with ann's id is a read across players.
    // Of her records only the one with the Public permission comes back.
    const std::string ann = sandbox.store().FindAccountByUsername("ann")->playFabId;
    const UserData theirs = sandbox.GetUserData(ticket, {}, ann).value();
    ASSERT_EQ(KeysOf(theirs), (std::vector<std::string>{"Profile"}));
    EXPECT_EQ(theirs[0].second.Value, "{\"level\":3}");
    EXPECT_EQ(theirs[0].second.Permission, "Public");

    // The same id asked for with ann's own session also shows PlayerName. What counts is who asks,
    // not whether an id was passed.
    const UserData own = sandbox.GetUserData(SignIn(sandbox), {}, ann).value();
    EXPECT_EQ(KeysOf(own), (std::vector<std::string>{"PlayerName", "Profile"}));
    // An id without an account is an error of its own, so a caller can tell it from a player who
    // has nothing public to show.
    EXPECT_EQ(ErrorOf(sandbox.GetUserData(ticket, {}, std::string("0000000000000000"))), "AccountNotFound");
}

TEST_F(SandboxDataTest, TitleDataComesInTheContentsOrderWithStructuredValuesAsText) {
    // Zeta, Alpha, Mid is not alphabetical, so a container that sorts its keys anywhere between
    // the content and the reply would fail here.
    const auto all = sandbox.GetTitleData(ticket, {}).value();
    ASSERT_EQ(TitleKeys(all), (std::vector<std::string>{"Zeta", "Alpha", "Mid"}));
    EXPECT_EQ(all[0].second, "last letter");
    // A structured value is delivered as compact JSON text, without spaces, and the client has to
    // parse it itself. A plain text such as Zeta's arrives without added quotes.
    EXPECT_EQ(all[1].second, "{\"Items\":[1,2]}");
    // Asked for as Mid, Zeta, Missing and answered as Zeta, Mid: the request selects but does not
    // order, and an unknown key is left out without an error.
    EXPECT_EQ(TitleKeys(sandbox.GetTitleData(ticket, {"Mid", "Zeta", "Missing"}).value()),
              (std::vector<std::string>{"Zeta", "Mid"}));
}

TEST(SandboxContentTest, TheRepositorysContentHasTheVersionGateAndTheDemoAccount) {
    TestWorld world; // assets/sandbox
    const std::string ticket = GuestSession(world.sandbox(), "phone-1");
    const auto version = world.sandbox().GetTitleData(ticket, {"ServerVersionControll"}).value();
    ASSERT_EQ(version.size(), 1u);
    // Ties the shipped content to the application's version. Raising one without the other fails
    // here.
    EXPECT_EQ(version[0].second, "Version " + world.engine().application().version);
    EXPECT_TRUE(world.sandbox().LoginWithPlayFab("demo", "orrindale").ok());
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST(SandboxContentTest, BadContentIsSkippedWithAWarningAndTheRestApplies) {
    // Good and bad entries are mixed so that one refusal cannot hide another: frank comes after
    // several broken accounts and must still be created, which shows that loading goes on past
    // them.
    TestWorld world(WithContent(Json::parse(R"({
        "titleData": ["not", "an", "object"],
        "accounts": [
            {"username": "x", "password": "secret1"},
            {"username": "erin", "password": "123"},
            7,
            {"username": "frank", "password": "secret1", "statistics": {"Big": 99999999999, "Fine": -3}},
            {"username": "gwen", "passwordHash": "$argon2id$not-a-hash"},
            {"username": "hal", "password": "secret1", "passwordHash": "$argon2id$v=19$m=8,t=1,p=1$x$y"}
        ]
    })")));
    SandboxBackend& sandbox = world.sandbox();
    EXPECT_FALSE(sandbox.store().FindAccountByUsername("x"));
    EXPECT_FALSE(sandbox.store().FindAccountByUsername("erin"));
    EXPECT_FALSE(sandbox.store().FindAccountByUsername("gwen"));
    // This entry gives both a password and a ready hash, and no account comes of it.
    EXPECT_FALSE(sandbox.store().FindAccountByUsername("hal"));
    ASSERT_TRUE(sandbox.store().FindAccountByUsername("frank"));
    const auto statistics = sandbox.GetPlayerStatistics(SignIn(sandbox, "frank"), {}).value();
    // Frank keeps his account although one of his statistics is dropped: 99999999999 is more than
    // a 32-bit integer can hold, whose largest value is 2147483647. Fine, with -3, is stored.
    ASSERT_EQ(statistics.size(), 1u);
    EXPECT_EQ(statistics[0].StatisticName, "Fine");
    EXPECT_EQ(statistics[0].Value, -3);
    EXPECT_EQ(world.log().Of(engine::LogType::Warning, "Sandbox content").size(), 6u);
    // Bad content counts as a warning and not as a fault, so the backend is expected to go on
    // working with what is left.
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST(SandboxContentTest, ASeededReadyHashIsKeptAsItIsAndChecksThePassword) {
    // Hashed at the lowest cost to keep the test quick. The text is produced here, so it is well
    // formed by construction, unlike gwen's in the test above.
    const std::string hash = sandbox::PasswordHash::Hash("secret1", sandbox::HashCost::Minimum).value();
    Json content = Json::object();
    // Json::array is spelled out because a bare brace list of text-and-value pairs would turn into
    // an object. The result is an array holding one object with two members.
    content["accounts"] = Json::array({{{"username", "gwen"}, {"passwordHash", hash}}});
    TestWorld world(WithContent(content));
    SandboxBackend& sandbox = world.sandbox();
    const auto account = sandbox.store().FindAccountByUsername("gwen");
    ASSERT_TRUE(account);
    // Equality with the seeded text shows that the hash was not hashed a second time, which would
    // make the login below fail.
    EXPECT_EQ(account->passwordHash, hash);
    EXPECT_TRUE(sandbox.LoginWithPlayFab("gwen", "secret1").ok());
    EXPECT_FALSE(sandbox.LoginWithPlayFab("gwen", "secret2").ok());
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(SandboxDataTest, StatisticsListInStoredOrderWithTheirVersion) {
    const std::string annTicket = SignIn(sandbox);
    const std::string ann = sandbox.PlayerOfSession(annTicket).value();
    // Wins is new and lands behind the two seeded statistics, while Arena exists already and gets
    // a new value in place 0. That gives three entries, not four.
    sandbox.store().SetStatistic(ann, "Wins", 3);
    sandbox.store().SetStatistic(ann, "Arena", 1250); // an update keeps its place

    const auto all = sandbox.GetPlayerStatistics(annTicket, {}).value();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].StatisticName, "Arena");
    EXPECT_EQ(all[0].Value, 1250);
    EXPECT_EQ(all[0].Version, 0u);
    EXPECT_EQ(all[1].StatisticName, "Dungeon Level");
    EXPECT_EQ(all[2].StatisticName, "Wins");
    const auto one = sandbox.GetPlayerStatistics(annTicket, {"Wins"}).value();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].Value, 3);
    EXPECT_TRUE(sandbox.GetPlayerStatistics(ticket, {}).value().empty()); // the guest has none
}

TEST_F(SandboxDataTest, ServerTimeIsTheEnginesCalendar) {
    EXPECT_EQ(sandbox.GetTime(ticket).value(), TestWorld::DefaultNow());
    // A second and a half is 90 frames, and adding up 1/60 ninety times in floating point does not
    // give exactly 1.5, hence the tolerance below instead of an equality.
    world.engine().RunFor(1.5); // frames of 1/60 s: equal to the microsecond, not to the last bit
    const auto elapsed = sandbox.GetTime(ticket).value() - TestWorld::DefaultNow();
    EXPECT_LT(std::chrono::abs(elapsed - std::chrono::milliseconds(1500)), std::chrono::microseconds(1));
    const auto later = TestWorld::DefaultNow() + std::chrono::days(3);
    world.engine().clock().system().SetUtcNow(later);
    // Signs in again after the jump of three days, so the check does not depend on the old ticket
    // still being accepted.
    EXPECT_EQ(sandbox.GetTime(GuestSession(sandbox, "phone-1")).value(), later);
}

// A folder of its own under the system's temporary folder, removed at the end.
struct SandboxFileTest : ::testing::Test {
    // The random number keeps runs side by side from sharing a folder. The path is only composed
    // here, and nothing is created on disk yet.
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("orrindale-sandbox-" + std::to_string(std::random_device{}()));
    // Built from the folder, so it must be declared after it. The fixture does not create the
    // parent folders either, so a backend that becomes durable on this path has made them itself.
    std::string file = (folder / "sandbox" / "backend.sqlite3").string();
    TestWorld world;

    // Runs after the test body, when the backends local to it are already destroyed and have let
    // go of the file. Removing a folder that was never created is no error.
    ~SandboxFileTest() override { std::filesystem::remove_all(folder); }

    // Backends built from these options share one database file and differ in the content alone.
    // Hashing is cheap here because the tests sign in repeatedly.
    sandbox::SandboxOptions Options(Json content) const {
        return sandbox::SandboxOptions{file, sandbox::HashCost::Minimum, std::move(content)};
    }
};

TEST_F(SandboxFileTest, ASecondStartOnTheFileFindsTheAccountsAndDataAndReappliesOnlyTheContent) {
    std::string carol;
    {
        // The inner block destroys the first backend before the second one starts, so whatever the
        // second knows must have come from the file or its own content.
        SandboxBackend first(Options(AnnContent()));
        EXPECT_TRUE(first.durable());
        const auto registered = first.RegisterPlayFabUser("carol", "secret3", "carol@example.com").value();
        carol = registered.PlayFabId;
        ASSERT_TRUE(first.UpdateUserData(registered.SessionTicket, {{"Heroes", "h"}, {"Gold", "5"}}).ok());
        // The seeded account plays, and a later start must not put its seed back.
        ASSERT_TRUE(first.UpdateUserData(SignIn(first), {{"PlayerName", "Ann the Bold"}}).ok());
    }
    Json content = AnnContent();
    content["titleData"] = {{"Only", "one"}};
    SandboxBackend second(Options(content));

    // Carol registered herself and is in no content, so this login can succeed only if her account
    // was read back from the file.
    const auto login = second.LoginWithPlayFab("carol", "secret3");
    ASSERT_TRUE(login.ok()) << ErrorOf(login);
    EXPECT_EQ(login.value().PlayFabId, carol);
    const UserData data = second.GetUserData(login.value().SessionTicket, {}, std::nullopt).value();
    EXPECT_EQ(KeysOf(data), (std::vector<std::string>{"Heroes", "Gold"}));
    // Title data follows the content of the current start: Zeta, Alpha and Mid from the first
    // start are gone, not merged with the new key.
    EXPECT_EQ(TitleKeys(second.GetTitleData(login.value().SessionTicket, {}).value()),
              (std::vector<std::string>{"Only"}));
    const UserData ann = second.GetUserData(SignIn(second), {"PlayerName"}, std::nullopt).value();
    ASSERT_EQ(ann.size(), 1u);
    EXPECT_EQ(ann[0].second.Value, "Ann the Bold");
}

TEST_F(SandboxFileTest, TwoSandboxesOnOneFileSeeEachOthersAccountsAndSessions) {
    SandboxBackend first(Options(AnnContent()));
    SandboxBackend second(Options(AnnContent())); // as a second client process would open it
    const auto guest = first.LoginWithAndroidDeviceID("phone-1", true).value();
    // The ticket was issued by the other backend, so sessions must be looked up in the shared file
    // and not in the memory of one instance.
    EXPECT_EQ(second.PlayerOfSession(guest.SessionTicket), guest.PlayFabId);
    ASSERT_TRUE(second.UpdateUserData(guest.SessionTicket, {{"Gold", "7"}}).ok());
    EXPECT_EQ(first.GetUserData(guest.SessionTicket, {"Gold"}, std::nullopt).value().at(0).second.Value, "7");
    // The address is a new one, so the refusal can concern the name alone.
    EXPECT_EQ(ErrorOf(second.RegisterPlayFabUser("ann", "secret1", "other@example.com")),
              "UsernameNotAvailable");
}

TEST_F(SandboxFileTest, AFileThatCannotBeOpenedLeavesTheSandboxInMemory) {
    // A folder at this path makes opening the database fail whatever rights the test runs with.
    // Its parents exist as well, so the cause cannot be an absent directory.
    std::filesystem::create_directories(file); // a folder where the file should be
    SandboxBackend sandbox(Options(AnnContent()));
    EXPECT_FALSE(sandbox.durable());
    // The fallback still applies the content, so the seeded account can sign in. The failure is
    // reported once, as a fault in the log.
    EXPECT_TRUE(sandbox.LoginWithPlayFab("ann", "secret1").ok());
    EXPECT_EQ(world.log().Faults().size(), 1u);
}

} // namespace
} // namespace sandbox_test
