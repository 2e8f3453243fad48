// The chat panel's rows, the moderators' mute panel against the sandbox's "MutePlayer", and the rows'
// translation against a loopback translation service.
#include "community/ChatTestWorld.h"
#include "core/GameManager.h"
#include "core/Settings.h"
#include "engine/AnimatedImage.h"
#include "engine/Button.h"
#include "engine/DateText.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Toggle.h"
#include "sandbox/backend/AccountFunctions.h"
#include "sandbox/backend/SandboxStore.h"
#include "support/LocalHttpServer.h"
#include "support/Stepping.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace chat_test {
namespace {

using namespace std::chrono;
using testing::ElementsAre;

struct ChatViewTest : ::testing::Test, ChatWorld {
    std::string otherId;

    void SetUp() override {
        auto other = world.sandbox().LoginWithAndroidDeviceID("other-device", true);
        ASSERT_TRUE(other.ok());
        otherId = other.value().PlayFabId;
        SignIn("chat-device");
    }

    // The picture of a row's avatar, its animated slot and its frame.
    static engine::Image& Still(engine::Object& row) {
        return *row.child(0).child(0).child(0).GetComponent<engine::Image>();
    }
    static engine::AnimatedImage& Animated(engine::Object& row) {
        return *row.child(0).child(0).child(1).GetComponent<engine::AnimatedImage>();
    }
    static engine::Image& Frame(engine::Object& row) {
        return *row.child(0).child(1).GetComponent<engine::Image>();
    }
    static engine::Toggle& Translate(engine::Object& row) {
        return *row.child(2).GetComponent<engine::Toggle>();
    }
};

// Pictures by sprite, else by address (animated only in the guild list); the frame or "DefaultFrame";
// the level; a picture that does not load leaves the avatar empty and the row shown.
TEST_F(ChatViewTest, RowsShowThePictureFrameLevelAndRoom) {
    game::GameManager::Instance()->assetsManager.gameSprites = {"KnightIcon", "GoldFrame"};
    ChatController& chat = OpenTown();
    JoinGuild("Lions");
    chat.StartGuildChatConnection("Lions");
    engine.RunFor(0.5);
    auto sprite = Profile("Brenna", otherId, 12);
    sprite.image = "KnightIcon";
    sprite.frame = "GoldFrame";
    WriteAs("World", "by sprite", sprite);
    auto gif = Profile("Brenna", otherId);
    gif.image = "http://127.0.0.1:9/face.gif";
    WriteAs("Lions", "by gif", gif);
    auto still = Profile("Brenna", otherId);
    still.image = "http://127.0.0.1:9/face.png";
    WriteAs("Lions", "by address", still);
    engine.RunFor(0.5);

    auto& view = chat.chatView;
    engine::Object& worldRow = *Rows(view.worldChatParent).at(0);
    EXPECT_EQ(Still(worldRow).sprite, "KnightIcon");
    EXPECT_EQ(Frame(worldRow).sprite, "GoldFrame");
    EXPECT_EQ(worldRow.child(4).GetComponent<engine::Text>()->text, "[Lvl 12]");
    EXPECT_EQ(ChatView::RoomLabel(worldRow)->text, "[World]");
    const auto guild = Rows(view.guildChatParent);
    ASSERT_EQ(guild.size(), 2u);
    EXPECT_EQ(Still(*guild[0]).sprite, view.gifBG);
    EXPECT_EQ(Animated(*guild[1]).texture, view.emptyBG);
    EXPECT_EQ(Frame(*guild[1]).sprite, "DefaultFrame");
    // In the all list the same address is a still picture, which cannot be fetched: left empty.
    engine::Object& all = *Rows(view.allChatParent).at(1);
    EXPECT_EQ(Still(all).sprite, "");
    EXPECT_EQ(ChatView::MessageText(all)->text, "by gif");
    EXPECT_EQ(ChatView::RoomLabel(all)->text, "[Lions]");
}

// A moderator taps another player's picture: the panel's text exactly, and its six buttons mute for 1 to
// 4383000 hours with the reason naming the moderator. The longest mute ends in 2526: an hour later the
// muted player reads 4382999 hours left. A player without a rank sees the panel's text only.
TEST_F(ChatViewTest, AModeratorMutesFromThePanelAndTheLongestMuteHolds) {
    world.sandbox().store().SetData(playerId, sandbox::DataKind::ReadOnly, "IsMod", "true", "Private",
                                    engine.clock().system().UtcNow());
    game::Profile::SetAsMod(true);
    ChatController& chat = OpenTown();
    WriteAs("World", "spam", Profile("Brenna", otherId));
    auto& view = chat.chatView;
    engine::Object& row = *Rows(view.allChatParent).at(0);
    auto* picture = row.child(0).GetComponent<engine::Button>();
    ASSERT_NE(picture, nullptr);
    chat.DisplayChat();
    picture->Click();
    ASSERT_TRUE(view.modPanel->activeSelf());
    EXPECT_EQ(view.modPanelText->text,
              "You are about to take action against player <color=#FF0000>[Brenna]</color> with ID of "
              "<color=#FF0000>[" +
                  otherId + "]</color> \nReminder: With great power comes great responsibility");
    engine::Object& buttons = view.modPanel->child(1);
    ASSERT_TRUE(buttons.activeSelf());
    ASSERT_EQ(buttons.childCount(), 6u);

    const auto expiry = [&] {
        auto stored =
            world.sandbox().store().GetValue(otherId, sandbox::DataKind::ReadOnly, sandbox::kMuteKey);
        return stored ? engine::Json::parse(stored->Value).value("ExpireTime", "") : std::string();
    };
    auto& system = engine.clock().system();
    // The clock stands still while a button is tapped, so that the end is known to the second.
    system.SetUtcNow(floor<seconds>(system.UtcNow()) + seconds{1});
    buttons.child(4).GetComponent<engine::Button>()->Click();
    engine.RunFor(0.5);
    const engine::UtcSeconds tapped = floor<seconds>(system.UtcNow());
    EXPECT_EQ(expiry(), engine::ToInvariantSecondsText(tapped + hours{24}));
    system.SetUtcNow(floor<seconds>(system.UtcNow()) + seconds{1});
    buttons.child(5).GetComponent<engine::Button>()->Click();
    engine.RunFor(0.5);
    const engine::UtcSeconds end = floor<seconds>(system.UtcNow()) + hours{4383000};
    EXPECT_EQ(expiry(), engine::ToInvariantSecondsText(end));
    EXPECT_EQ(PopupText(), "");

    // The muted player, not quite an hour later: the hours left are cut to whole ones.
    SignIn("other-device", "Brenna");
    system.SetUtcNow(end - hours{4383000} + minutes{59});
    const std::size_t writes = server.Calls(ChatServer::Step::Write);
    Send("let me speak");
    EXPECT_EQ(PopupText(), "You are currently muted for 4382999 hours!");
    EXPECT_EQ(server.Calls(ChatServer::Step::Write), writes);
}

// The sandbox refuses a mute by a player without a rank: its message shows in the pop-up.
TEST_F(ChatViewTest, ARefusedMuteShowsTheBackendsMessage) {
    game::Profile::SetAsGuardMod(true); // the client believes it; the sandbox does not
    ChatController& chat = OpenTown();
    WriteAs("World", "spam", Profile("Brenna", otherId));
    chat.DisplayChat();
    engine::Object& row = *Rows(chat.chatView.allChatParent).at(0);
    row.child(0).GetComponent<engine::Button>()->Click();
    chat.chatView.modPanel->child(1).child(0).GetComponent<engine::Button>()->Click();
    engine.RunFor(0.5);
    EXPECT_EQ(PopupText(), sandbox::kMuteNotModerator);
    EXPECT_FALSE(world.sandbox().store().GetValue(otherId, sandbox::DataKind::ReadOnly, sandbox::kMuteKey));

    game::Profile::SetAsGuardMod(false);
    chat.chatView.OpenModPanel(otherId, "Brenna", false);
    EXPECT_TRUE(chat.chatView.modPanel->activeSelf());
}

struct ChatTranslationTest : ChatViewTest {
    testing_support::LocalHttpServer service;

    static std::string PathOf(const std::string& language, const std::string& query) {
        return "/translate_a/single?client=gtx&sl=auto&tl=" + language + "&dt=t&q=" + query;
    }

    void SetUp() override {
        ChatViewTest::SetUp();
        service.Route(PathOf("en", "guten+Tag"),
                      {200, R"([[["good ","guten ",null],["day","Tag",null]],null,"de"])"});
        service.Route(PathOf("fr", "guten+Tag"),
                      {200, R"([[["bonne ","guten ",null],["journée","Tag",null]]])"});
        service.Route(PathOf("en", "kaputt"), {200, R"({"not":"segments"})"});
        service.Route("/translate_a/single?client=gtx&sl=de&tl=en&dt=t&q=guten+Tag",
                      {200, R"([[["good ","guten ",null],["day","Tag",null]]])"});
        ASSERT_TRUE(service.Start());
        game::Settings::Current().translationEndpoint = service.Url("");
    }
    void TearDown() override { game::Settings::Current().translationEndpoint.clear(); }
};

// One request for a text in both of its rows, again after a change of language; off restores the text; a
// reply that does not read, or no service at all, logs the failure and keeps the text.
TEST_F(ChatTranslationTest, ARowsToggleTranslatesOnceAndRestoresTheText) {
    ChatController& chat = OpenTown();
    WriteAs("World", "guten Tag", Profile("Brenna", otherId));
    chat.DisplayChat();
    engine::Object& all = *Rows(chat.chatView.allChatParent).at(0);
    engine::Object& worldRow = *Rows(chat.chatView.worldChatParent).at(0);
    Translate(all).SetIsOn(true);
    ASSERT_TRUE(
        testing_support::AwaitPeer(engine, [&] { return ChatView::MessageText(all)->text != "guten Tag"; }));
    EXPECT_EQ(ChatView::MessageText(all)->text, "good day");
    Translate(worldRow).SetIsOn(true);
    EXPECT_EQ(ChatView::MessageText(worldRow)->text, "good day");
    EXPECT_EQ(service.received().size(), 1u);
    Translate(all).SetIsOn(false);
    EXPECT_EQ(ChatView::MessageText(all)->text, "guten Tag");

    ASSERT_TRUE(engine.localization().SetLanguage("French"));
    Translate(all).SetIsOn(true);
    ASSERT_TRUE(
        testing_support::AwaitPeer(engine, [&] { return ChatView::MessageText(all)->text != "guten Tag"; }));
    EXPECT_EQ(ChatView::MessageText(all)->text, "bonne journée");
    EXPECT_EQ(service.received().size(), 2u);
    ASSERT_TRUE(engine.localization().SetLanguage("English"));

    WriteAs("World", "kaputt", Profile("Brenna", otherId));
    engine::Object& broken = *Rows(chat.chatView.allChatParent).at(1);
    Translate(broken).SetIsOn(true);
    ASSERT_TRUE(testing_support::AwaitPeer(
        engine, [&] { return world.log().Contains("Something went wrong with translation!\n"); }));
    EXPECT_EQ(ChatView::MessageText(broken)->text, "kaputt");
    EXPECT_TRUE(Translate(broken).isOn());

    game::Settings::Current().translationEndpoint.clear();
    world.log().Clear();
    Translate(broken).SetIsOn(false);
    Translate(broken).SetIsOn(true);
    ASSERT_TRUE(testing_support::AwaitPeer(
        engine, [&] { return world.log().Contains("Something went wrong with translation!\n"); }));
    EXPECT_EQ(ChatView::MessageText(broken)->text, "kaputt");

    // The second form: the source language given, the first segment only, nothing kept.
    game::Settings::Current().translationEndpoint = service.Url("");
    engine::Text& output = *ChatView::MessageText(broken);
    chat.Process("de", "en", "guten Tag", engine::Handle<engine::Text>(&output));
    ASSERT_TRUE(testing_support::AwaitPeer(engine, [&] { return output.text != "kaputt"; }));
    EXPECT_EQ(output.text, "good ");
}

} // namespace
} // namespace chat_test
