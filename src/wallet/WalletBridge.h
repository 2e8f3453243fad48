#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "engine/SingleInstance.h"
#include "engine/Texture.h"
#include "platform/walletconnect/WalletConnectClient.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {
class Scene;
}

namespace game {

// The pairing of a crypto wallet: 3 s after the screen starts it proposes a session on Polygon to the
// wallet-connection client, keeps the pairing link it is given as a deep link and as a QR code, and
// tells its listeners on the main thread when a wallet approved. A failed or unanswered proposal is not
// repeated until the screen starts again.
//
// The first bridge created is the instance; a later one is left alone but not registered. Every bridge
// subscribes to its client's events while it lives.
class WalletBridge : public engine::Behaviour, public engine::SingleInstance<WalletBridge> {
public:
    static constexpr const char* kObjectName = "WalletBridge";
    static constexpr double kConnectDelaySeconds = 3;
    static constexpr const char* kPolygonChain = "137";
    static constexpr float kQrPixelsPerUnit = 100;

    static WalletBridge* Instance() { return SingleInstance::Instance(); }

    // The scene's client, attached when the bridge is created; also offered as wcSignClient.
    platform::walletconnect::WalletConnectClient* WC = nullptr;
    platform::walletconnect::WalletConnectClient* wcSignClient() const { return WC; }

    std::string deeplinkUrl;
    std::shared_ptr<engine::Texture> qrCodeAsTexture2D;

    engine::Event<> onSignClientReady;
    engine::Event<const platform::walletconnect::ConnectedData&> onSignClientReadyWithArgs;
    engine::Event<> onSignClientAuthorized;
    engine::Event<const platform::walletconnect::SessionStruct&> onSignClientAuthorizedWithArgs;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Proposes the session; its answer comes later.
    void OnConnect();
    // Copies the pairing link to the clipboard, each time, and answers it.
    std::string GetDeepLink();
    // None before the first pairing link (or after one that could not be drawn); else a point-filtered
    // sprite over the whole QR texture, pivot in the middle, kQrPixelsPerUnit.
    std::shared_ptr<const engine::Sprite> GetQrCodeSprite();

    // Listeners of an approved session, on the main thread; one added twice runs twice.
    engine::EventToken AddListenOnConnect(std::function<void()> listener);
    void RemoveListenOnConnect(engine::EventToken token);

    // The pairing handler's two steps.
    void GenerateQrCode(const platform::walletconnect::ConnectedData& data);
    void TriggerEvents(const platform::walletconnect::ConnectedData& data);

    // The session proposal: "eip155" with the chain, the six methods and the two events.
    static platform::walletconnect::ConnectOptions ConnectOptionsFor(const std::vector<std::string>& chains);

    // The bridge of the town.
    static WalletBridge& Build(engine::Scene& scene);

private:
    engine::Routine ConnectLater();
    void OnApproved(const platform::walletconnect::SessionStruct& session);
    void OnFailed(const platform::walletconnect::WalletError& error);

    engine::Event<> onConnecting;
    engine::EventToken connectedToken_;
    engine::EventToken approvedToken_;
    std::shared_ptr<const engine::Sprite> qrSprite_;
};

} // namespace game
