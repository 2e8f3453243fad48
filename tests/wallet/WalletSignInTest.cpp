// The wallet sign-in of the profile panel: reading the session's account, the signed message, and the
// link that only the wallet's own signature brings, over the stand-in wallet and the sandbox backend.
#include "wallet/WalletSignIn.h"
#include "backend/Profile.h"
#include "community/PlayerProfileUI.h"
#include "core/Settings.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "platform/walletconnect/PersonalSignature.h"
#include "sandbox/backend/SandboxStore.h"
#include "support/BackendCalls.h"
#include "support/TestWorld.h"
#include "wallet/WalletBridge.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using game::PlayerProfileUI;
using game::WalletBridge;
using game::WalletSignIn;
using sandbox::LocalWalletConnect;
using testing_support::TestWorld;
namespace wc = platform::walletconnect;

// Takes a signed-in guest through pairing and signing on the profile panel, then compares three
// places that must agree: the backend's store, the client's profile and the panel. A press of the
// sign button sends one request to the wallet; a signature that proves the account leads to the
// link call, a wrong one to the unlink call, and no signature to neither. The bridge supplies the
// session, so it has to exist and the wallet has to approve before the button is pressed. The
// account lookup is tested apart from the panel, with sessions written by hand.
constexpr const char* kAddressOne = "0x7E5F4552091A69125d5DfCb7b8C2659029395Bdf";

// A session store whose sessions a test writes; requests are refused.
struct FixedSessions final : wc::WalletConnectClient {
    std::vector<wc::SessionStruct> sessions;
    // Calls neither callback: a bridge using this client gets no link and no error from it.
    void Connect(const wc::ConnectOptions&, std::function<void(const wc::ConnectedData&)>,
                 std::function<void(const wc::WalletError&)>) override {}
    // The topic serves as the key, in the order of the sessions, so the first key belongs to the
    // first session.
    std::vector<std::string> SessionKeys() const override {
        std::vector<std::string> keys;
        for (const auto& session : sessions)
            keys.push_back(session.topic);
        return keys;
    }
    // Gives a copy of the first session with this topic; with equal topics the later ones cannot
    // be reached.
    std::optional<wc::SessionStruct> Session(const std::string& key) const override {
        for (const auto& session : sessions)
            if (session.topic == key)
                return session;
        return std::nullopt;
    }
    // Leaves the request without any answer, neither a result nor an error.
    void Request(const std::string&, const std::string&, const std::string&, const engine::Json&,
                 std::function<void(const std::string&)>,
                 std::function<void(const wc::WalletError&)>) override {}
};

struct WalletSignInTest : ::testing::Test {
    TestWorld world{{.gameScreens = true}};
    engine::Engine& engine = world.engine();
    LocalWalletConnect& wallet = world.wallet();
    std::string player;
    std::vector<std::string> calls;
    WalletBridge* bridge = nullptr;

    void SetUp() override {
        // The login scene has to be open before the guest signs in, and the player id from that
        // sign-in is what the profile is then filled with.
        world.Open("Login");
        player = world.SignInAsGuest();
        ASSERT_FALSE(player.empty());
        protocol::ProfileData profile;
        profile.playerName = "Aldric";
        profile.playerId = player;
        game::Profile::Setup(profile, false);
        bridge = &engine.scenes().activeScene().CreateObject("WalletBridge").AddComponent<WalletBridge>();
        // Recording starts after the sign-in, so the calls of the login are not among the names.
        testing_support::RecordBackendCallNames(engine, calls);
    }
    // calls is declared after world and destroyed before it, so the journal must let go of it
    // while both still exist.
    void TearDown() override { engine.journal().SetSink({}); }

    PlayerProfileUI& OpenPanel() {
        EXPECT_TRUE(world.screens().Open(PlayerProfileUI::kSceneName, true));
        engine.RunFor(3.0);
        engine::Scene* scene = engine.scenes().GetSceneByName(PlayerProfileUI::kSceneName);
        return *scene->root(0).GetComponentInChildren<PlayerProfileUI>(true);
    }
    // Opens the panel, lets the wallet approve and presses the sign button.
    PlayerProfileUI& PairAndSign() {
        PlayerProfileUI& panel = OpenPanel();
        // Opening the panel took 3 s, about when the proposal goes out. The approval time plus 1 s
        // more therefore reaches past the approval.
        engine.RunFor(LocalWalletConnect::kApproveSeconds + 1);
        EXPECT_TRUE(panel.signConnectButton->interactable);
        // Drops the calls made by opening the panel, so the counts cover the press alone.
        calls.clear();
        panel.signConnectButton->onClick.Invoke();
        engine.RunFor(2.0);
        return panel;
    }
    long Count(const std::string& name) const { return std::count(calls.begin(), calls.end(), name); }
    // Asks the backend's store and not the client's profile, so a link that only one side believes
    // in is noticed.
    bool Linked() {
        return world.sandbox()
            .store()
            .GetValue(player, sandbox::DataKind::Internal, "Wallet.Address")
            .has_value();
    }
};

TEST_F(WalletSignInTest, TheWalletsOwnSignatureLinksTheAccount) {
    PlayerProfileUI& panel = PairAndSign();
    ASSERT_EQ(wallet.requests().size(), 1u);
    const auto& request = wallet.requests()[0];
    EXPECT_EQ(request.method, "personal_sign");
    EXPECT_EQ(request.chainId, "eip155:137");
    const std::string pass = PlayerProfileUI::personalPass();
    ASSERT_FALSE(pass.empty());
    // personal_sign takes the message as hex first and the address second. The text ends in the
    // pass, which ties the signature to this sign-in.
    EXPECT_EQ(request.parameters,
              engine::Json::array(
                  {wc::HexOfText("We connecting to our tamberlow with database with sign id: " + pass),
                   kAddressOne}));

    EXPECT_EQ(Count("SigntWalletCustomeUrl"), 1);
    EXPECT_EQ(game::Profile::WalletAddress(), kAddressOne);
    EXPECT_TRUE(Linked());
    EXPECT_FALSE(panel.signConnectButton->interactable);
    EXPECT_EQ(panel.accountText->text, std::string("Wallet: ") + kAddressOne);
    EXPECT_TRUE(panel.connectPanel->activeSelf());
    EXPECT_TRUE(world.log().Contains("Got result from request: 0x"));
    // Both events carry the player's id. The lists are compared whole and in order, so a repeated
    // or additional event fails.
    const std::vector<sandbox::RecordingAnalytics::AttributionEvent> expected{
        {"g0pym5", {{"playerid", player}}}, {"w1mqj9", {{"playerid", player}}}};
    EXPECT_EQ(world.analytics().attributionEvents(), expected);
}

struct RefusalCase {
    const char* name;
    LocalWalletConnect::Signature signature;
    bool unlinks;
};

struct WalletSignInRefusalTest : WalletSignInTest, ::testing::WithParamInterface<RefusalCase> {};

TEST_P(WalletSignInRefusalTest, OnlyTheWalletsOwnSignatureIsLinked) {
    // Set before the pairing, so the one request that follows already gets this answer.
    wallet.SignWith(GetParam().signature);
    PlayerProfileUI& panel = PairAndSign();
    EXPECT_EQ(wallet.requests().size(), 1u);
    EXPECT_EQ(Count("SigntWalletCustomeUrl"), 0);
    // A signature that came back but does not prove the account is followed by an unlink. Without
    // any signature no call is made at all.
    EXPECT_EQ(Count("UnlinktWalletCustomeUrl"), GetParam().unlinks ? 1 : 0);
    EXPECT_FALSE(Linked());
    EXPECT_FALSE(game::Profile::WalletAddress().has_value());
    EXPECT_TRUE(world.analytics().attributionEvents().empty());
    EXPECT_TRUE(panel.notConnectPanel->activeSelf());
    if (!GetParam().unlinks) {
        // The wallet's refusal is logged and the offer to sign stays.
        EXPECT_TRUE(panel.signConnectButton->interactable);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, WalletSignInRefusalTest,
    ::testing::Values(RefusalCase{"AnotherKey", LocalWalletConnect::Signature::OtherKey, true},
                      RefusalCase{"Unreadable", LocalWalletConnect::Signature::Unreadable, true},
                      RefusalCase{"Refused", LocalWalletConnect::Signature::Refuse, false},
                      RefusalCase{"NoAnswer", LocalWalletConnect::Signature::Never, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WalletSignInTest, ALinkTheBackendRefusesUnlinks) {
    // Another account already holds the same address, written in small letters. The link is
    // refused although the wallet reports mixed case, so the backend's comparison does not depend
    // on the case of the letters.
    world.sandbox().store().SetData(world.sandbox().store().CreateAccount({}).playFabId,
                                    sandbox::DataKind::Internal, "Wallet.Address",
                                    "0x7e5f4552091a69125d5dfcb7b8c2659029395bdf", "Private", {});
    PairAndSign();
    // The signature itself is good, so the link call does go out; the unlink follows from the
    // backend's refusal.
    EXPECT_EQ(Count("SigntWalletCustomeUrl"), 1);
    EXPECT_EQ(Count("UnlinktWalletCustomeUrl"), 1);
    EXPECT_FALSE(Linked());
    EXPECT_TRUE(world.analytics().attributionEvents().empty());
}

TEST_F(WalletSignInTest, WithoutASessionTheButtonOnlyClicks) {
    PlayerProfileUI& panel = OpenPanel();
    const std::size_t plays = engine.audio().plays().size();
    engine::Object& holder = panel.gameObject();
    WalletSignIn* signIn = holder.GetComponentInChildren<WalletSignIn>(true);
    ASSERT_NE(signIn, nullptr);
    // OpenPanel does not wait for the wallet's approval, so there is no session yet. The direct
    // call must then end after the click sound, without a request to the wallet.
    signIn->SendSignRequest();
    engine.RunFor(1.0);
    ASSERT_EQ(engine.audio().plays().size(), plays + 1);
    EXPECT_EQ(engine.audio().plays().back().clip, "Click");
    EXPECT_TRUE(wallet.requests().empty());
}

TEST_F(WalletSignInTest, TheAccountIsTheFirstSessionsFirstNamespacesFirstAccount) {
    FixedSessions sessions;
    // GetCurrentAddress is static and finds its sessions through the bridge, so swapping the
    // bridge's client is enough to feed it.
    bridge->WC = &sessions;
    const auto session = [](std::string name, std::vector<std::string> accounts) {
        wc::SessionStruct made;
        // The topic comes from the number of accounts: the two sessions of one case become "t2"
        // and "t1". They must differ, because sessions are looked up by topic.
        made.topic = "t" + std::to_string(accounts.size());
        made.namespaces.push_back({std::move(name), wc::SessionNamespace{std::move(accounts), {}, {}}});
        return made;
    };
    struct Case {
        const char* name;
        std::vector<wc::SessionStruct> sessions;
        std::optional<std::string> address;
        std::optional<std::string> chainId;
    };
    // An account such as "eip155:137:0xAbC" splits into the chain id "eip155:137" and the address
    // "0xAbC". The bare "0xAbC" has one part instead of three and gives neither.
    const Case cases[] = {
        {"none", {}, std::nullopt, std::nullopt},
        {"blank namespace", {session(" ", {"eip155:137:0xAbC"})}, std::nullopt, std::nullopt},
        {"no account", {session("eip155", {})}, std::nullopt, std::nullopt},
        {"first of two",
         {session("eip155", {"eip155:137:0xAbC", "eip155:1:0xDef"}), session("eip155", {"eip155:1:0x1"})},
         "0xAbC",
         "eip155:137"},
        {"not three parts", {session("eip155", {"0xAbC"})}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sessions.sessions = c.sessions;
        const WalletSignIn::CurrentAddress current = WalletSignIn::GetCurrentAddress();
        // A session is reported even when its namespace is blank or its account unusable; only the
        // address and the chain id stay empty then.
        EXPECT_EQ(current.session.has_value(), !c.sessions.empty());
        EXPECT_EQ(current.address, c.address);
        EXPECT_EQ(current.chainId, c.chainId);
    }
    // sessions is a local of this test while the bridge lives until the world goes, so the pointer
    // must be put back before it dangles.
    bridge->WC = &wallet;
}

} // namespace
