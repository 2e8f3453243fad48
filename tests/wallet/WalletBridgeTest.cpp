// The wallet pairing against the local wallet app: the one proposal 3 s after the start, the pairing
// link as deep link and QR code, the approval's listeners on the main thread, and the rejections,
// silences and links that change nothing.
#include "wallet/WalletBridge.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "platform/qr/QrCode.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using game::WalletBridge;
using sandbox::LocalWalletConnect;
using testing::ElementsAre;
using testing_support::TestWorld;

// Each test lets engine time pass over one bridge in a TestWorld and compares what the local
// wallet received with what the bridge then offers: its link, its sprite and its events. The
// fixture turns four bridge events into strings in one shared list, so the order between events is
// checked as well as their content. The listeners are attached before the clock moves, because the
// first proposal leaves on its own about 3 s later. The rejection test builds its own worlds
// instead, since each outcome needs a fresh wallet and bridge.
struct WalletBridgeTest : ::testing::Test {
    TestWorld world;
    engine::Engine& engine = world.engine();
    LocalWalletConnect& wallet = world.wallet();
    WalletBridge* bridge = nullptr;
    std::vector<std::string> events;

    void SetUp() override {
        bridge = &engine.scenes().activeScene().CreateObject("WalletBridge").AddComponent<WalletBridge>();
        bridge->onSignClientReady.Add([this] { events.push_back("ready"); });
        bridge->onSignClientReadyWithArgs.Add([this](const platform::walletconnect::ConnectedData& data) {
            events.push_back("ready " + data.uri);
        });
        bridge->onSignClientAuthorized.Add([this] { events.push_back("authorized"); });
        bridge->onSignClientAuthorizedWithArgs.Add(
            [this](const platform::walletconnect::SessionStruct& session) {
                // The chained at(0) calls throw on a session without namespaces or accounts, where
                // operator[] would read past the end.
                events.push_back("authorized " + session.namespaces.at(0).second.accounts.at(0));
            });
    }
};

TEST_F(WalletBridgeTest, ProposesOnce3SecondsAfterTheStartAndShowsTheLinkAsDeepLinkAndQrCode) {
    EXPECT_EQ(WalletBridge::Instance(), bridge);
    // The two runs bracket the 3 s delay: nothing at 2.9 s, one proposal by 3.2 s, which leaves
    // room for the length of a frame.
    engine.RunFor(2.9);
    EXPECT_TRUE(wallet.proposals().empty());
    EXPECT_EQ(bridge->GetQrCodeSprite(), nullptr);
    engine.RunFor(0.3);
    ASSERT_EQ(wallet.proposals().size(), 1u);
    const auto& required = wallet.proposals().front().requiredNamespaces;
    ASSERT_EQ(required.size(), 1u);
    EXPECT_EQ(required[0].first, "eip155");
    // Chain 137 is the only one asked for; the list must match in content and order, so an added
    // chain or method fails here too.
    EXPECT_THAT(required[0].second.chains, ElementsAre("eip155:137"));
    EXPECT_THAT(required[0].second.methods,
                ElementsAre("eth_sendTransaction", "eth_signTransaction", "eth_sign", "personal_sign",
                            "eth_signTypedData", "eth_getBalance"));
    EXPECT_THAT(required[0].second.events, ElementsAre("chainChanged", "accountsChanged"));

    const std::string link = LocalWalletConnect::PairingLink(0);
    EXPECT_EQ(bridge->deeplinkUrl, link);
    // The event without arguments fires before the one that carries the link.
    EXPECT_THAT(events, ElementsAre("ready", "ready " + link));
    auto sprite = bridge->GetQrCodeSprite();
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->texture, bridge->qrCodeAsTexture2D);
    EXPECT_EQ(sprite->texture->filterMode, engine::FilterMode::Point);
    EXPECT_EQ(sprite->pivot, (engine::Vector2{0.5f, 0.5f}));
    EXPECT_EQ(sprite->pixelsPerUnit, 100);
    // The link is encoded a second time here, so the expected size follows the symbol instead of a
    // fixed number: at 10 pixels a module, a symbol 29 modules wide gives a 290 pixel texture.
    const auto symbol = platform::qr::QrCode::Encode(link);
    ASSERT_TRUE(symbol);
    EXPECT_EQ(sprite->width, static_cast<float>(symbol->modules * 10));
    EXPECT_EQ(sprite->texture->width, symbol->modules * 10);

    // The deep link goes to the clipboard at every call.
    EXPECT_EQ(bridge->GetDeepLink(), link);
    EXPECT_EQ(bridge->GetDeepLink(), link);
    EXPECT_THAT(engine.application().clipboardWrites(), ElementsAre(link, link));

    // At about 33 s there is still the one proposal, so the start delay does not act as a
    // repeating timer.
    engine.RunFor(30);
    EXPECT_EQ(wallet.proposals().size(), 1u);
}

TEST_F(WalletBridgeTest, AnApprovalRunsEveryListenerAsOftenAsItWasAddedOnTheMainThread) {
    int first = 0;
    int second = 0;
    // Each counter is added twice and loses one registration by its handle. Removal must take out
    // just that registration, so both counters end at 1; the second is even added again after its
    // removal.
    const auto once = bridge->AddListenOnConnect([&] { ++first; });
    bridge->AddListenOnConnect([&] { ++first; });
    const auto removed = bridge->AddListenOnConnect([&] { ++second; });
    bridge->RemoveListenOnConnect(removed);
    bridge->RemoveListenOnConnect(once);
    bridge->AddListenOnConnect([&] { ++second; });
    // This stops 2.9 s plus the approval time after the start, just before the earliest approval
    // at 3 s plus that time. The 0.5 s that follow carry the clock past it.
    engine.RunFor(3.1 + LocalWalletConnect::kApproveSeconds - 0.2);
    EXPECT_EQ(first + second, 0);
    engine.RunFor(0.5);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(world.log().Contains("Connection approved, URI: " + LocalWalletConnect::PairingLink(0)));
    const std::string account = "eip155:137:" + wallet.account();
    // The whole list is compared, so an approval that fired twice or came ahead of the link would
    // fail.
    EXPECT_THAT(events, ElementsAre("ready", "ready " + LocalWalletConnect::PairingLink(0), "authorized",
                                    "authorized " + account));
    ASSERT_EQ(wallet.SessionKeys().size(), 1u);
    EXPECT_EQ(wallet.Session(wallet.SessionKeys().front())->namespaces.at(0).second.accounts.at(0), account);
}

TEST(WalletBridgeFailureTest, ARejectedOrUnansweredProposalRunsNoListenerAndIsNotRepeated) {
    // A new world for each pass gives each outcome its own clock, log and wallet, so the counts
    // below start from zero.
    for (bool rejected : {true, false}) {
        SCOPED_TRACE(rejected ? "rejected" : "unanswered");
        TestWorld other;
        if (rejected)
            other.wallet().RejectWith("Not today");
        else
            other.wallet().NeverAnswer();
        auto& live =
            other.engine().scenes().activeScene().CreateObject("WalletBridge").AddComponent<WalletBridge>();
        int ran = 0;
        bool authorized = false;
        live.AddListenOnConnect([&] { ++ran; });
        live.onSignClientAuthorized.Add([&] { authorized = true; });
        // A minute is long enough for a second proposal or a late approval to show up if the
        // bridge tried again.
        other.engine().RunFor(60);
        EXPECT_EQ(ran, 0);
        EXPECT_FALSE(authorized);
        EXPECT_EQ(other.wallet().proposals().size(), 1u);
        EXPECT_TRUE(other.wallet().SessionKeys().empty());
        // The link was offered all the same.
        EXPECT_EQ(live.deeplinkUrl, LocalWalletConnect::PairingLink(0));
        // A rejection is logged as one error, while silence logs none: without an answer the
        // bridge has nothing to report.
        const auto errors = other.log().Of(engine::LogType::Error, "Connection failed");
        if (rejected) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].message, "Connection failed: Not today");
            EXPECT_TRUE(other.log().Contains("WalletError 5000: Not today"));
        } else {
            EXPECT_TRUE(errors.empty());
        }
    }
}

TEST_F(WalletBridgeTest, TheWalletRefusesAProposalWithoutPolygonOrSigning) {
    // One argument is empty and the other holds only "1", while the bridge's own proposal names
    // eip155:137. Both must end in the same error code.
    for (const auto& options :
         {WalletBridge::ConnectOptionsFor({}), WalletBridge::ConnectOptionsFor({"1"})}) {
        bool connected = false;
        std::optional<platform::walletconnect::WalletError> refusal;
        wallet.Connect(
            options, [&](const platform::walletconnect::ConnectedData&) { connected = true; },
            [&](const platform::walletconnect::WalletError& error) { refusal = error; });
        engine.RunFrames(3);
        EXPECT_FALSE(connected);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->code, LocalWalletConnect::kUnsupportedProposal);
    }
    // The proposals went straight to the wallet, and six frames are far short of the 3 s start
    // delay, so the bridge has no link yet.
    EXPECT_TRUE(bridge->deeplinkUrl.empty());
}

TEST_F(WalletBridgeTest, ALaterLinkReplacesBothAndALinkTooLongForAQrCodeLeavesNone) {
    engine.RunFor(3.5);
    const auto first = bridge->GetQrCodeSprite();
    ASSERT_NE(first, nullptr);
    platform::walletconnect::ConnectedData next{"wc:" + std::string(40, 'a') + "@2", nullptr};
    // Calling the method directly stands for a new pairing link; the first sprite is kept in hand
    // to show that a new texture was made.
    bridge->GenerateQrCode(next);
    EXPECT_EQ(bridge->deeplinkUrl, next.uri);
    const auto second = bridge->GetQrCodeSprite();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->texture, first->texture);

    // Small letters force the byte mode of a QR code, whose largest symbol holds 2953 bytes, so
    // these 4003 do not fit. In capitals the same length could still fit the alphanumeric mode.
    platform::walletconnect::ConnectedData huge{"wc:" + std::string(4000, 'b'), nullptr};
    bridge->GenerateQrCode(huge);
    EXPECT_EQ(bridge->deeplinkUrl, huge.uri);
    // The texture and sprite of the earlier link must go too; otherwise the code on show would
    // lead to a different pairing than deeplinkUrl.
    EXPECT_EQ(bridge->qrCodeAsTexture2D, nullptr);
    EXPECT_EQ(bridge->GetQrCodeSprite(), nullptr);
    EXPECT_TRUE(world.log().Contains("The pairing link cannot be drawn as a QR code"));
}

TEST_F(WalletBridgeTest, ALaterBridgeIsNotTheInstance) {
    auto& later = engine.scenes().activeScene().CreateObject("Later").AddComponent<WalletBridge>();
    engine.RunFrames(1);
    // The first bridge keeps the instance, and the later one stays alive beside it instead of
    // being destroyed as a duplicate.
    EXPECT_EQ(WalletBridge::Instance(), bridge);
    EXPECT_FALSE(later.IsDestroyed());
}

} // namespace
