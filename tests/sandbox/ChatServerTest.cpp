// The sandbox chat server through the chat seam: who may sign in, what it stores and stamps, whom it
// delivers to, whom it refuses, and two servers sharing one history file.
#include "sandbox/chat/ChatServer.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "sandbox/backend/AccountFunctions.h"
#include "sandbox/backend/Database.h"
#include "sandbox/backend/GuildGroups.h"
#include "sandbox/backend/SandboxStore.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

using namespace std::chrono;
using platform::chat::Channel;
using platform::chat::ChannelMessage;
using platform::chat::ChatError;
using platform::chat::ChatSocket;
using platform::chat::Session;
using sandbox::ChatServer;
using testing::ElementsAre;
using testing_support::TestWorld;

constexpr const char* kKey = "testkey001";

// A player of the sandbox with a client of the chat server: sign-in, a socket in rooms, what it heard.
struct Member {
    std::unique_ptr<platform::chat::ChatClient> client;
    std::unique_ptr<ChatSocket> socket;
    std::string id;
    std::string ticket;
    Session session;
    std::vector<ChannelMessage> heard;
    std::vector<std::string> errors;
    std::vector<std::string> closes;

    platform::chat::OnError Errors() {
        return [this](const ChatError& error) { errors.push_back(error.message); };
    }
};

struct ChatServerTest : ::testing::Test {
    TestWorld world;
    engine::Engine& engine = world.engine();
    ChatServer server{engine, world.sandbox(), {"", kKey, 0.1}};

    Member Player(const std::string& device, const std::string& key = kKey) {
        Member member;
        auto login = world.sandbox().LoginWithAndroidDeviceID(device, true);
        EXPECT_TRUE(login.ok());
        member.id = login.value().PlayFabId;
        member.ticket = login.value().SessionTicket;
        member.client = server.CreateClient({"http", "localhost", 7350, key});
        return member;
    }

    bool SignIn(Member& member, const std::string& ticket = {}) {
        bool done = false;
        member.client->AuthenticateCustom(
            member.id, ticket.empty() ? member.ticket : ticket, true,
            [&](const Session& session) {
                member.session = session;
                done = true;
            },
            member.Errors());
        engine.RunFor(0.3);
        return done;
    }

    // Signed in, connected and in the room.
    void Enter(Member& member, const std::string& room = "World") {
        ASSERT_TRUE(SignIn(member));
        member.socket = member.client->NewSocket();
        member.socket->received.Add(
            [&member](const ChannelMessage& message) { member.heard.push_back(message); });
        member.socket->closed.Add([&member](const std::string& reason) { member.closes.push_back(reason); });
        member.socket->Connect(member.session, {}, {}, member.Errors());
        engine.RunFor(0.3);
        ASSERT_TRUE(member.socket->IsConnected());
        member.socket->JoinChat(room, {}, {}, member.Errors());
        engine.RunFor(0.3);
    }

    void Write(Member& member, const std::string& content, const std::string& room = "World") {
        member.socket->WriteChatMessage({"room." + room, room}, content, {}, member.Errors());
        engine.RunFor(0.3);
    }

    std::vector<ChannelMessage> List(Member& member, const std::string& room, int limit) {
        std::vector<ChannelMessage> listed;
        member.client->ListChannelMessages(
            member.session, {"room." + room, room}, limit, false, "",
            [&](const std::vector<ChannelMessage>& messages) { listed = messages; }, member.Errors());
        engine.RunFor(0.3);
        return listed;
    }

    // Makes the players the members of a guild of that name (the first one its admin).
    void Guild(const std::string& name, const std::vector<const Member*>& members) {
        engine::Json ids = engine::Json::array();
        for (const Member* member : members)
            ids.push_back(member->id);
        auto& store = world.sandbox().store();
        sandbox::Database::Transaction transaction(store.database());
        sandbox::GuildGroups groups(store, nullptr, "", TestWorld::DefaultNow());
        ASSERT_TRUE(groups.Seed({{"name", name}, {"members", ids}}));
        transaction.Commit();
    }

    static std::vector<std::string> Contents(const std::vector<ChannelMessage>& messages) {
        std::vector<std::string> contents;
        for (const ChannelMessage& message : messages)
            contents.push_back(message.content);
        return contents;
    }
};

// Only the settings' key with a ticket the backend issued to that same player signs in.
TEST_F(ChatServerTest, SignInTakesTheKeyAndThePlayersOwnTicket) {
    Member ann = Player("ann-device");
    Member bob = Player("bob-device");
    Member stranger = Player("stranger-device", "wrongkey01");
    EXPECT_TRUE(SignIn(ann));
    EXPECT_FALSE(SignIn(bob, ann.ticket));
    EXPECT_THAT(bob.errors, ElementsAre("the session ticket is not this player's"));
    EXPECT_FALSE(SignIn(stranger));
    EXPECT_THAT(stranger.errors, ElementsAre("the server key is not this server's"));
    server.RefuseNext(ChatServer::Step::SignIn, "down");
    EXPECT_FALSE(SignIn(bob));
    EXPECT_TRUE(SignIn(bob));
    EXPECT_EQ(server.Calls(ChatServer::Step::SignIn), 5u);
}

// A write is stamped with its writer and the time, stored, and delivered after the latency to every
// socket in the room, the writer's too, and to nobody outside it.
TEST_F(ChatServerTest, AWriteReachesEverySocketInTheRoomWithItsWriterAndTime) {
    Member ann = Player("ann-device");
    Member bob = Player("bob-device");
    Member carl = Player("carl-device");
    Guild("Lions", {&carl});
    Enter(ann);
    Enter(bob);
    Enter(carl, "Lions");
    const std::string written =
        engine::ToInvariantSecondsText(floor<seconds>(engine.clock().system().UtcNow()));
    ann.socket->WriteChatMessage({"room.World", "World"}, R"({"hi":"{}"})", {}, ann.Errors());
    engine.RunFor(0.05);
    EXPECT_TRUE(bob.heard.empty());
    engine.RunFor(0.3);
    for (Member* member : {&ann, &bob}) {
        ASSERT_EQ(member->heard.size(), 1u);
        EXPECT_EQ(member->heard[0].senderId, ann.id);
        EXPECT_EQ(member->heard[0].roomName, "World");
        EXPECT_EQ(member->heard[0].content, R"({"hi":"{}"})");
        EXPECT_EQ(member->heard[0].createTime, written);
    }
    EXPECT_TRUE(carl.heard.empty());

    // Refused: a content that is no object, a room not joined, a muted writer (an end that does not read
    // does not hold).
    Write(ann, "[1]");
    Write(ann, R"({"x":"{}"})", "Lions");
    auto mute = [&](const std::string& end) {
        world.sandbox().store().SetData(ann.id, sandbox::DataKind::ReadOnly, sandbox::kMuteKey,
                                        engine::DumpJson(engine::Json{{"ExpireTime", end}}), "Private",
                                        TestWorld::DefaultNow());
    };
    mute(engine::ToInvariantSecondsText(floor<seconds>(TestWorld::DefaultNow()) + hours{4383000}));
    Write(ann, R"({"y":"{}"})");
    EXPECT_THAT(ann.errors, ElementsAre("the content is not a JSON object", "the socket is not in that room",
                                        "the writer is muted"));
    mute("never");
    Write(ann, R"({"z":"{}"})");
    EXPECT_EQ(bob.heard.size(), 2u);
    EXPECT_EQ(Contents(List(bob, "World", 30)),
              (std::vector<std::string>{R"({"z":"{}"})", R"({"hi":"{}"})"}));
}

// The history: the newest first, at most the limit; deliveries dropped or late as a test asks; an event
// raised on a worker thread still reaches the socket's listeners on the main thread.
TEST_F(ChatServerTest, HistoryFaultsAndWorkerThreadEvents) {
    const auto start = floor<seconds>(TestWorld::DefaultNow());
    for (int i = 0; i < 40; ++i)
        server.Seed("World", "someone", "m" + std::to_string(i), start - minutes{40 - i});
    server.Seed("Lions", "someone", "guild", start);
    Member ann = Player("ann-device");
    Enter(ann);
    const auto listed = List(ann, "World", 30);
    ASSERT_EQ(listed.size(), 30u);
    EXPECT_EQ(listed.front().content, "m39");
    EXPECT_EQ(listed.back().content, "m10");
    EXPECT_EQ(listed.front().createTime, engine::ToInvariantSecondsText(start - minutes{1}));

    server.DropNextDelivery();
    server.Inject("World", "someone", "lost");
    server.DelayNextDelivery(2);
    server.Inject("World", "someone", "late");
    engine.RunFor(1);
    EXPECT_TRUE(ann.heard.empty());
    engine.RunFor(1.5);
    EXPECT_THAT(Contents(ann.heard), ElementsAre("late"));

    std::thread::id heardOn;
    ann.socket->received.Add([&](const ChannelMessage&) { heardOn = std::this_thread::get_id(); });
    server.InjectFromWorkerThread("World", "someone", "from a worker");
    EXPECT_EQ(ann.heard.size(), 1u);
    engine.RunFrames(1);
    EXPECT_THAT(Contents(ann.heard), ElementsAre("late", "from a worker"));
    EXPECT_EQ(heardOn, std::this_thread::get_id());

    server.CloseSockets(ann.id);
    engine.RunFrames(1);
    EXPECT_THAT(ann.closes, ElementsAre("closed by the server"));
    EXPECT_FALSE(ann.socket->IsConnected());
    EXPECT_EQ(server.OpenSockets(), 0u);
}

// Two servers on one file, as two clients on one sandbox folder: each delivers what the other stored at
// its next poll, within half a second, and its own rows once.
TEST(ChatServerSharedFileTest, TwoServersOnOneFileDeliverEachOthersRows) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("chat-shared-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const std::string path = (folder / "chat.sqlite3").string();
    TestWorld world;
    engine::Engine& engine = world.engine();
    ChatServer first{engine, world.sandbox(), {path, kKey, 0}};
    ChatServer second{engine, world.sandbox(), {path, kKey, 0}};
    auto login = world.sandbox().LoginWithAndroidDeviceID("ann-device", true);
    ASSERT_TRUE(login.ok());
    std::vector<std::string> heard;
    auto client = second.CreateClient({"http", "localhost", 7350, kKey});
    Session session;
    client->AuthenticateCustom(login.value().PlayFabId, login.value().SessionTicket, true,
                               [&](const Session& s) { session = s; }, {});
    engine.RunFrames(3);
    auto socket = client->NewSocket();
    socket->received.Add([&](const ChannelMessage& message) { heard.push_back(message.content); });
    socket->Connect(session, {}, {}, {});
    engine.RunFrames(3);
    socket->JoinChat("World", {}, {}, {});
    engine.RunFrames(3);

    first.Inject("World", "someone", "across");
    engine.RunFrames(2);
    EXPECT_TRUE(heard.empty());
    engine.RunFor(ChatServer::kPollSeconds + 0.05);
    EXPECT_THAT(heard, ElementsAre("across"));
    second.Inject("World", "someone", "here");
    engine.RunFor(1.2);
    EXPECT_THAT(heard, ElementsAre("across", "here"));
    socket.reset();
    std::filesystem::remove_all(folder);
}

// A guild's room serves its members only: others cannot join, read or write it, and a member removed
// from the guild hears no more of it.
TEST_F(ChatServerTest, AGuildRoomServesItsMembersOnly) {
    Member ann = Player("ann-device");
    Member bob = Player("bob-device");
    Member eve = Player("eve-device");
    Guild("Lions", {&ann, &bob});
    Enter(ann, "Lions");
    Enter(bob, "Lions");
    Enter(eve, "Lions");
    EXPECT_THAT(eve.errors, ElementsAre("only the guild's members join its room"));
    EXPECT_TRUE(List(eve, "Lions", 30).empty());
    EXPECT_EQ(eve.errors.back(), "only the guild's members read its room");
    Write(ann, R"({"a":"{}"})", "Lions");
    EXPECT_EQ(bob.heard.size(), 1u);
    // Bob leaves the guild (not the room): he hears nothing more and writes nothing there.
    world.sandbox().store().database().Query("DELETE FROM guild_members WHERE player_id = ?1", bob.id).Run();
    Write(ann, R"({"b":"{}"})", "Lions");
    EXPECT_EQ(bob.heard.size(), 1u);
    Write(bob, R"({"c":"{}"})", "Lions");
    EXPECT_EQ(bob.errors.back(), "only the guild's members write to its room");
    EXPECT_EQ(ann.heard.size(), 2u);
}

} // namespace
