/*
 * Pairs the game with a wallet through WalletConnect and offers the pairing link, its QR code and
 * events to listeners. Awake subscribes to the client, then Start waits for a delay before
 * OnConnect sends the request. The client's connected event refreshes the link and picture and
 * then raises the ready events, while an approved session is announced through the main-thread
 * queue. Callbacks hold a handle to the bridge, so they do nothing once it is gone.
 */
#include "wallet/WalletBridge.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "platform/qr/QrCode.h"

#include <utility>

namespace game {

using engine::Log;
using platform::walletconnect::ConnectedData;
using platform::walletconnect::ConnectOptions;
using platform::walletconnect::SessionStruct;
using platform::walletconnect::WalletError;

namespace {

constexpr const char* kEvmNamespace = "eip155";

// The client is the composition root's and may go before the scene does: only the current one is
// still there to unsubscribe from.
platform::walletconnect::WalletConnectClient* Live(platform::walletconnect::WalletConnectClient* client) {
    // The stored pointer is only compared with the current client, not dereferenced, so a client
    // that has been replaced counts as none.
    return client && client == platform::walletconnect::CurrentWalletConnect() ? client : nullptr;
}

} // namespace

ConnectOptions WalletBridge::ConnectOptionsFor(const std::vector<std::string>& chains) {
    ConnectOptions options;
    std::vector<std::string> evmChains;
    // Chains are named as namespace, colon and reference, so "1" becomes "eip155:1".
    for (const std::string& chain : chains)
        evmChains.push_back(std::string(kEvmNamespace) + ":" + chain);
    // With no chains the namespace is left out altogether instead of being proposed with an empty
    // list.
    if (!evmChains.empty())
        options.requiredNamespaces.emplace_back(kEvmNamespace,
                                                platform::walletconnect::ProposedNamespace{
                                                    std::move(evmChains),
                                                    {"eth_sendTransaction", "eth_signTransaction", "eth_sign",
                                                     "personal_sign", "eth_signTypedData", "eth_getBalance"},
                                                    {"chainChanged", "accountsChanged"}});
    return options;
}

void WalletBridge::Awake() {
    ClaimInstance(engine::InstancePolicy::KeepFirstIgnoreOthers, false);
    WC = platform::walletconnect::CurrentWalletConnect();
    // Without a client no subscription is made, and OnConnect later reports the missing client
    // again.
    if (!WC) {
        Log::Error("No wallet-connection client: the wallet cannot be paired in this run");
        return;
    }
    engine::Handle<WalletBridge> self(this);
    connectedToken_ = WC->connected.Add([self](const ConnectedData& data) {
        if (WalletBridge* bridge = self.Get()) {
            // The link and picture are stored before the ready events are raised, so a listener
            // can fetch them straight away.
            bridge->GenerateQrCode(data);
            bridge->TriggerEvents(data);
        }
    });
    approvedToken_ = WC->sessionApproved.Add([self](const SessionStruct& session) {
        // The authorised events run from the main-thread queue, whatever thread the client raised on.
        engine::Engine::Current().mainThreadQueue()->Post([self, copy = session] {
            // The job runs later than the event, so the handle is resolved here and the session
            // travels as a copy.
            if (WalletBridge* bridge = self.Get()) {
                bridge->onSignClientAuthorized.Raise();
                bridge->onSignClientAuthorizedWithArgs.Raise(copy);
            }
        });
    });
}

void WalletBridge::Start() {
    StartRoutine(ConnectLater());
}

void WalletBridge::OnDestroy() {
    // The tokens belong to the client they came from, so they are removed only while that client
    // is still the current one.
    if (auto* client = Live(WC)) {
        client->connected.Remove(connectedToken_);
        client->sessionApproved.Remove(approvedToken_);
    }
    ReleaseInstance();
}

engine::Routine WalletBridge::ConnectLater() {
    co_await engine::WaitForSeconds{kConnectDelaySeconds};
    OnConnect();
}

void WalletBridge::OnConnect() {
    // The client is checked again because it may have gone during the delay since Awake.
    auto* client = Live(WC);
    if (!client) {
        Log::Error("Connection failed: there is no wallet-connection client");
        return;
    }
    engine::Handle<WalletBridge> self(this);
    client->Connect(
        ConnectOptionsFor({kPolygonChain}),
        [self](const ConnectedData& data) {
            // Without an approval object there is no answer to wait for.
            if (!data.approval)
                return;
            // The link is copied because the answer comes after this callback has returned, when
            // data may no longer exist.
            const std::string uri = data.uri;
            data.approval->OnAnswer([self, uri](const SessionStruct* session, const WalletError* error) {
                WalletBridge* bridge = self.Get();
                if (!bridge)
                    return;
                if (session) {
                    engine::Engine::Current().mainThreadQueue()->Post([self, uri] {
                        if (WalletBridge* live = self.Get()) {
                            Log::Message("Connection approved, URI: {}", uri);
                            // Despite its name, this event is raised once the session is approved,
                            // not when the attempt begins.
                            live->onConnecting.Raise();
                        }
                    });
                } else {
                    // An answer with neither session nor error is reported as code 0, "no answer".
                    bridge->OnFailed(error ? *error : WalletError{0, "no answer"});
                }
            });
        },
        [self](const WalletError& error) {
            if (WalletBridge* bridge = self.Get())
                bridge->OnFailed(error);
        });
}

// A failure is only logged, first as its message and then as the full description; no event is
// raised.
void WalletBridge::OnFailed(const WalletError& error) {
    Log::Error("Connection failed: {}", error.message);
    Log::Error("{}", platform::walletconnect::Describe(error));
}

void WalletBridge::GenerateQrCode(const ConnectedData& data) {
    // The link is replaced before encoding, so it stays available even when no QR code can be
    // drawn. The cached sprite is dropped because it shows the previous link.
    deeplinkUrl = data.uri;
    qrSprite_ = nullptr;
    auto symbol = platform::qr::QrCode::Encode(data.uri);
    if (!symbol) {
        Log::Error("The pairing link cannot be drawn as a QR code: {}", symbol.error());
        // Clearing the texture makes GetQrCodeSprite return null instead of the code of an earlier
        // link.
        qrCodeAsTexture2D = nullptr;
        return;
    }
    qrCodeAsTexture2D = platform::qr::QrCode::Render(*symbol);
}

void WalletBridge::TriggerEvents(const ConnectedData& data) {
    onSignClientReady.Raise();
    onSignClientReadyWithArgs.Raise(data);
}

std::string WalletBridge::GetDeepLink() {
    // Reading the link also overwrites the clipboard, on every call.
    engine::Engine::Current().application().SetClipboard(deeplinkUrl);
    return deeplinkUrl;
}

std::shared_ptr<const engine::Sprite> WalletBridge::GetQrCodeSprite() {
    if (!qrCodeAsTexture2D)
        return nullptr;
    // Point filtering keeps the edges of the code's squares sharp when the picture is scaled.
    qrCodeAsTexture2D->filterMode = engine::FilterMode::Point;
    // The sprite is created on first request and reused until GenerateQrCode supplies another
    // texture.
    if (!qrSprite_ || qrSprite_->texture != qrCodeAsTexture2D)
        qrSprite_ = engine::Sprite::Create(qrCodeAsTexture2D, {0.5f, 0.5f}, kQrPixelsPerUnit);
    return qrSprite_;
}

// The caller must keep the returned token, since RemoveListenOnConnect needs it to detach the
// listener.
engine::EventToken WalletBridge::AddListenOnConnect(std::function<void()> listener) {
    return onConnecting.Add(std::move(listener));
}

void WalletBridge::RemoveListenOnConnect(engine::EventToken token) {
    onConnecting.Remove(token);
}

WalletBridge& WalletBridge::Build(engine::Scene& scene) {
    return scene.CreateObject(kObjectName).AddComponent<WalletBridge>();
}

} // namespace game
