// The chat service in the town: connecting and the history, sending after the mute check, receiving
// untrusted contents, the guild room, the reconnection and the ages of the rows.
#include "community/ChatTestWorld.h"
#include "community/WorldChatController.h"
#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/DateText.h"
#include "engine/InputField.h"
#include "missions/MissionsUpdateHandler.h"
#include "sandbox/backend/SandboxStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace chat_test {
namespace {

using engine::UtcSeconds;
using testing::ElementsAre;
using testing::IsEmpty;
using namespace std::chrono;

UtcSeconds Now(engine::Engine& engine) {
    return floor<seconds>(engine.clock().system().UtcNow());
}

struct ChatControllerTest : ::testing::Test, ChatWorld {
    void SetUp() override { SignIn("chat-device"); }

    void Mute(const std::string& player, const std::string& end) {
        world.sandbox().store().SetData(player, sandbox::DataKind::ReadOnly, "IsMuted",
                                        engine::DumpJson(engine::Json{{"ExpireTime", end}}), "Private",
                                        world.engine().clock().system().UtcNow());
    }
};

// The town's button connects once, joins "World", replays its 30 newest oldest first, lights the
// indicator, and opens the panel.
TEST_F(ChatControllerTest, TheTownConnectsOnceAndReplaysTheThirtyNewestOldestFirst) {
    const auto other = Profile("Brenna", "OTHER");
    for (int i = 1; i <= 35; ++i)
        server.Seed("World", "OTHER", ChatController::ContentOf("m" + std::to_string(i), other),
                    Now(engine) - minutes{40 - i});
    ChatController& chat = OpenTown();
    ASSERT_TRUE(chat.isConnected);
    ASSERT_EQ(chat.activeChannels.size(), 1u);
    EXPECT_EQ(chat.activeChannels[0].roomName, "World");
    engine.RunFor(1.0);
    std::vector<std::string> expected;
    for (int i = 6; i <= 35; ++i)
        expected.push_back("m" + std::to_string(i));
    EXPECT_EQ(Texts(chat.chatView.worldChatParent), expected);
    EXPECT_EQ(Texts(chat.chatView.allChatParent), expected);

    chat.StartConnection();
    engine.RunFor(0.5);
    EXPECT_EQ(server.Calls(ChatServer::Step::SignIn), 1u);
    EXPECT_EQ(server.OpenSockets(), 1u);

    auto* button = game::WorldChatController::Instance();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->newMessageIndicator->activeSelf());
    button->openChatButton->Click();
    EXPECT_FALSE(button->newMessageIndicator->activeSelf());
    EXPECT_TRUE(chat.chatView.chatBG->activeInHierarchy());
    EXPECT_THAT(button->gameObject().GetComponent<engine::Animator>()->playedStates(), ElementsAre("Popup"));

    // The town again: a second service destroys itself, the first keeps its rows.
    world.Open("Town");
    engine.RunFor(0.5);
    EXPECT_EQ(ChatController::Instance(), &chat);
    EXPECT_EQ(Texts(chat.chatView.allChatParent).size(), 30u);
    EXPECT_EQ(server.OpenSockets(), 1u);
}

// "hello <b>#1</b>" goes out as "hello b1/b" and comes back in green in both lists; the input empties,
// the send button switches off, and the tracker hears "Chat".
TEST_F(ChatControllerTest, SendingFiltersTheTextAndTheWriterSeesItInBothLists) {
    std::vector<std::string> reports;
    game::MissionsUpdateHandler::missionsEvents(game::TaskType::Profile)
        .Add([&](const game::TriggerTable& table) {
            for (const auto& [name, value] : table)
                reports.push_back(name + "=" + value);
        });
    ChatController& chat = OpenTown();
    auto& view = chat.chatView;
    chat.DisplayChat();
    EXPECT_FALSE(view.sendButton->interactable);
    view.inputFieldSendMessage->SetText("hello <b>#1</b>");
    EXPECT_TRUE(view.sendButton->interactable);
    view.sendButton->Click();
    EXPECT_EQ(view.inputFieldSendMessage->text(), "");
    EXPECT_FALSE(view.sendButton->interactable);
    engine.RunFor(0.5);
    EXPECT_THAT(Texts(view.allChatParent), ElementsAre("hello b1/b"));
    EXPECT_THAT(Texts(view.worldChatParent), ElementsAre("hello b1/b"));
    for (auto* list : {&view.allChatParent, &view.worldChatParent}) {
        engine::Object& row = *Rows(*list).at(0);
        EXPECT_EQ(ChatView::MessageText(row)->color, (engine::Color{0, 1, 0, 1}));
        EXPECT_EQ(row.child(0).GetComponent<engine::Button>(), nullptr);
        EXPECT_EQ(ChatView::NameLine(row)->text, "Aldric");
    }
    EXPECT_EQ(ChatView::RoomLabel(*Rows(view.allChatParent).at(0))->text, "[World]");
    EXPECT_THAT(reports, ElementsAre("Chat=1"));
    EXPECT_EQ(ChatController::FilterMessage("a@b&c'd(e)f<g>h#i*j;k`l\"m/n"), "abcdefghijklm/n");
}

// The mute check: an end ahead blocks with the whole hours left, one behind lets the message through, one
// that does not read is logged and does not hold, and a read that fails sends nothing.
TEST_F(ChatControllerTest, AMuteAheadBlocksSendingWithTheHoursLeft) {
    ChatController& chat = OpenTown();
    struct Case {
        const char* what;
        std::string end;
        bool sent;
        std::string popup;
    };
    const UtcSeconds now = Now(engine);
    const std::vector<Case> cases{
        {"thirty hours ahead", engine::ToInvariantSecondsText(now + hours{30}), false,
         "You are currently muted for 30 hours!"},
        {"half an hour ahead", engine::ToInvariantSecondsText(now + minutes{30}), false,
         "You are currently muted for 0 hours!"},
        {"in 2526", engine::ToInvariantSecondsText(now + hours{4382999} + minutes{30}), false,
         "You are currently muted for 4382999 hours!"},
        {"an hour ago", engine::ToInvariantSecondsText(now - hours{1}), true, ""},
        {"unreadable", "tomorrow", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mute(playerId, c.end);
        const std::size_t writes = server.Calls(ChatServer::Step::Write);
        game::PopupHandler::Instance()->view.popup->SetActive(false);
        Send(c.what);
        EXPECT_EQ(server.Calls(ChatServer::Step::Write), writes + (c.sent ? 1 : 0));
        EXPECT_EQ(PopupText(), c.popup);
    }
    world.backend().FailNext("GetUserReadOnlyData");
    const std::size_t writes = server.Calls(ChatServer::Step::Write);
    Send("lost");
    EXPECT_EQ(server.Calls(ChatServer::Step::Write), writes);
    EXPECT_TRUE(world.log().Contains("You lost your connection due to "));
    EXPECT_EQ(chat.queueWorldChatMessages.size(), 0u);
}

// The title and colour of the first rank held, in the content sent.
TEST_F(ChatControllerTest, TheFirstRankHeldGivesTheTitleAndColour) {
    struct Case {
        bool super, lead, mod, guard;
        std::string title;
        engine::Color color;
    };
    const std::vector<Case> cases{
        {true, true, false, false, "SGuard", {1, 0, 0, 1}},
        {false, true, true, false, "LGuard", {128.0f / 255, 0, 128.0f / 255, 1}},
        {false, false, true, true, "Guard", {0, 1, 1, 1}},
        {false, false, false, true, "GKnight", {1, 0.92156863f, 0.015686275f, 1}},
        {false, false, false, false, "", engine::Color::Clear()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        game::Profile::SetAsSuperMod(c.super);
        game::Profile::SetAsLeadMod(c.lead);
        game::Profile::SetAsMod(c.mod);
        game::Profile::SetAsGuardMod(c.guard);
        const protocol::ProfileData sender = ChatController::SenderProfile();
        EXPECT_EQ(sender.title.value_or(""), c.title);
        EXPECT_EQ(sender.color, c.color);
        auto read = ChatController::ReadContent(ChatController::ContentOf("hi", sender), playerId);
        ASSERT_TRUE(read);
        EXPECT_EQ(engine::WriteRecord(read->at(0).profile), engine::WriteRecord(sender));
    }
    EXPECT_EQ(ChatView::NameLineOf("Brenna", "Guard", {0, 1, 1, 1}),
              "Brenna <color=#00FFFF>[Guard]:</color>");
    EXPECT_EQ(ChatView::NameLineOf("Brenna", "LGuard", {128.0f / 255, 0, 128.0f / 255, 1}),
              "Brenna <color=#800080>[LGuard]:</color>");
    EXPECT_EQ(ChatView::NameLineOf("Brenna", "", {1, 0, 0, 1}), "Brenna");
}

// What a peer sends is untrusted: every content below is logged and dropped whole; a content of two
// members from its sender shows two messages.
TEST_F(ChatControllerTest, AContentThatDoesNotReadOrClaimsAnotherSenderIsDropped) {
    ChatController& chat = OpenTown();
    const std::string profile = engine::WriteRecord(Profile("Brenna", "OTHER"));
    const std::string impostor = engine::WriteRecord(Profile("Aldric", playerId));
    const std::string time = engine::ToInvariantSecondsText(Now(engine));
    struct Case {
        const char* what;
        std::string content;
        std::string time;
    };
    const std::vector<Case> cases{
        {"not JSON", "{", time},
        {"an array", "[1]", time},
        {"a profile that is no text", R"({"hi":{"playerId":"OTHER"}})", time},
        {"a profile that does not read", engine::DumpJson(engine::Json{{"hi", "{"}}), time},
        {"a profile of another player", engine::DumpJson(engine::Json{{"ok", profile}, {"hi", impostor}}),
         time},
        {"a time that does not read", engine::DumpJson(engine::Json{{"hi", profile}}), "yesterday"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.log().Clear();
        chat.ReceiveMessage({"1", "room.World", "World", "OTHER", c.time, c.content});
        EXPECT_TRUE(chat.queueWorldChatMessages.empty());
        EXPECT_TRUE(world.log().Contains("A chat message of World was dropped"));
    }
    server.Inject("World", "OTHER", engine::DumpJson(engine::Json{{"one", profile}, {"two", profile}}));
    engine.RunFor(0.5);
    EXPECT_THAT(Texts(chat.chatView.worldChatParent), ElementsAre("one", "two"));
    EXPECT_TRUE(world.log().Faults().empty());
}

// The guild room: joined once the socket is up, sending by the guild tab, leaving empties only the guild
// list; without a guild room the guild tab sends nothing.
TEST_F(ChatControllerTest, TheGuildRoomWaitsForTheConnectionAndLeavingKeepsTheAllList) {
    world.Open("Town");
    ChatController& chat = this->chat();
    JoinGuild("Lions");
    chat.StartGuildChatConnection("Lions");
    engine.RunFrames(3);
    EXPECT_TRUE(world.log().Contains("Socked isn't connected yet"));
    engine.RunFor(0.5);
    ASSERT_TRUE(chat.isGuildConnected);
    ASSERT_EQ(chat.activeChannels.size(), 2u);
    EXPECT_EQ(chat.activeChannels[1].roomName, "Lions");
    EXPECT_EQ(chat.chatData.guildRoomName, "Lions");

    chat.SetGuildActiveChannel(true);
    Send("for the guild");
    WriteAs("Lions", "roar", Profile("Brenna", "OTHER"));
    EXPECT_THAT(Texts(chat.chatView.guildChatParent), ElementsAre("for the guild", "roar"));
    EXPECT_THAT(Texts(chat.chatView.worldChatParent), IsEmpty());
    for (engine::Object* row : Rows(chat.chatView.guildChatParent))
        EXPECT_EQ(ChatView::RoomLabel(*row)->text, "[Lions]");
    engine::Object& all = *Rows(chat.chatView.allChatParent).at(1);
    EXPECT_EQ(ChatView::RoomLabel(all)->text, "[Lions]");
    EXPECT_EQ(ChatView::RoomLabel(all)->color, (engine::Color{1, 0.92156863f, 0.015686275f, 1}));

    chat.LeaveGuildChat();
    engine.RunFor(0.5);
    EXPECT_FALSE(chat.isGuildConnected);
    EXPECT_EQ(chat.activeChannels.size(), 1u);
    EXPECT_THAT(Texts(chat.chatView.guildChatParent), IsEmpty());
    EXPECT_EQ(Texts(chat.chatView.allChatParent).size(), 2u);
    EXPECT_EQ(server.Calls(ChatServer::Step::Leave), 1u);

    world.log().Clear();
    const std::size_t writes = server.Calls(ChatServer::Step::Write);
    Send("nobody hears");
    EXPECT_EQ(server.Calls(ChatServer::Step::Write), writes);
    EXPECT_TRUE(world.log().Contains("no guild room to send to"));
    chat.LeaveGuildChat();
    EXPECT_EQ(chat.activeChannels.size(), 1u);
    chat.SetWorldActiveChannel(true);
    Send("back in the world");
    EXPECT_EQ(server.Calls(ChatServer::Step::Write), writes + 1);
}

// A closed socket reconnects after 1 s, each refused attempt waiting twice as long (up to 30 s); a new
// connection joins the world room at 0 and the guild room at 1 again, each with its history.
TEST_F(ChatControllerTest, AClosedSocketReconnectsWithGrowingWaitsAndRejoinsBothRooms) {
    ChatController& chat = OpenTown();
    JoinGuild("Lions");
    chat.StartGuildChatConnection("Lions");
    engine.RunFor(0.5);
    WriteAs("Lions", "roar", Profile("Brenna", "OTHER"));
    ASSERT_TRUE(chat.isGuildConnected);

    const auto signIns = [&] { return server.Calls(ChatServer::Step::SignIn); };
    const std::size_t before = signIns();
    // Each sign-in follows the one before (or the close) by the wait, give or take a frame or two.
    server.RefuseNext(ChatServer::Step::SignIn);
    server.CloseSockets();
    double last = engine.clock().realtimeSinceStartup();
    for (double wait : {1.0, 2.0, 4.0}) {
        SCOPED_TRACE(wait);
        const std::size_t calls = signIns();
        engine.RunUntil([&] { return signIns() > calls; }, 10);
        const double now = engine.clock().realtimeSinceStartup();
        EXPECT_NEAR(now - last, wait, 0.05);
        last = now;
        if (wait < 2.0)
            server.RefuseNext(ChatServer::Step::SignIn);
    }
    engine.RunFor(0.5);
    EXPECT_TRUE(chat.isConnected);
    EXPECT_TRUE(world.log().Contains("Socket was forced closed, will atempt to reconnect"));
    EXPECT_EQ(signIns(), before + 3);
    ASSERT_TRUE(chat.isConnected);
    EXPECT_EQ(chat.reconnectDelay(), ChatController::kFirstReconnectSeconds);
    ASSERT_EQ(chat.activeChannels.size(), 2u);
    EXPECT_EQ(chat.activeChannels[0].roomName, "World");
    EXPECT_EQ(chat.activeChannels[1].roomName, "Lions");
    EXPECT_TRUE(chat.isGuildConnected);
    // The replay after a reconnection shows the guild's history again.
    EXPECT_THAT(Texts(chat.chatView.guildChatParent), ElementsAre("roar", "roar"));

    // Quitting closes the socket and starts no new attempt.
    engine.application().Quit();
    engine.RunFor(3);
    EXPECT_EQ(server.OpenSockets(), 0u);
    EXPECT_EQ(signIns(), before + 3);
}

// Ages from UTC now in whole days, hours or minutes; every 5 s the all list runs oldest first.
TEST_F(ChatControllerTest, AgesAreCountedFromUtcAndTheAllListIsSortedOldestFirst) {
    const UtcSeconds now(seconds{1'800'000'000});
    EXPECT_EQ(ChatController::AgoText(now - days{2} - minutes{10}, now), "2 days ago");
    EXPECT_EQ(ChatController::AgoText(now - hours{3}, now), "3 hours ago");
    EXPECT_EQ(ChatController::AgoText(now - seconds{40}, now), "0 mins ago");
    EXPECT_EQ(ChatController::AgoText(now + minutes{5}, now), "0 mins ago");

    // The device three zones east sees a new message as new.
    engine.clock().system().SetLocalOffset(hours{3});
    ChatController& chat = OpenTown();
    JoinGuild("Lions");
    chat.StartGuildChatConnection("Lions");
    engine.RunFor(0.5);
    const auto brenna = Profile("Brenna", "OTHER");
    WriteAs("World", "newer", brenna);
    chat.ReceiveMessage({"9", "room.Lions", "Lions", "OTHER",
                         engine::ToInvariantSecondsText(Now(engine) - hours{2}),
                         ChatController::ContentOf("older", brenna)});
    engine.RunFor(0.2);
    EXPECT_THAT(Texts(chat.chatView.allChatParent), ElementsAre("newer", "older"));
    engine.RunFor(ChatController::kRefreshSeconds);
    EXPECT_THAT(Texts(chat.chatView.allChatParent), ElementsAre("older", "newer"));
    EXPECT_EQ(ChatView::AgeText(*Rows(chat.chatView.allChatParent).at(0))->text, "2 hours ago");
    EXPECT_EQ(ChatView::AgeText(*Rows(chat.chatView.worldChatParent).at(0))->text, "0 mins ago");
}

} // namespace
} // namespace chat_test
