#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/Json.h"
#include "engine/SceneManager.h"
#include "engine/SingleInstance.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Image;
class Object;
class Scene;
struct AudioClip;
} // namespace engine

namespace protocol {
struct GameServerResponse;
}

namespace game {

// The background music of one scene.
struct SceneBGMusic {
    std::string sceneName;
    const engine::AudioClip* audioClip = nullptr;
};

struct LoadingView {
    engine::Handle<engine::Object> loadingObject;       // the loading screen
    engine::Handle<engine::Image> loadingBar;           // its bar, filled 0 to 1
    engine::Handle<engine::Object> reconnectBackground; // the reconnect overlay
    engine::Handle<engine::Object> cancelRefundButton;  // the overlay's cancel-with-refund button
};

// The one way the client changes scenes: whole scenes replaced with or without the loading screen,
// panel scenes added on top and removed. It plays the music of the active scene and owns the overlay
// that offers to rejoin a battle whose link was lost. Loads may overlap; each one that ends hides the
// loading screen, whoever showed it. Kept across scenes.
class LoadingManager : public engine::Behaviour, public engine::SingleInstance<LoadingManager> {
public:
    LoadingView view;
    std::vector<SceneBGMusic> sceneBGMusics; // the first entry of a scene name wins

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Replaces the current scene; the scene also becomes where a stopped battle link returns.
    void LoadScene(const std::string& sceneName, bool displayLoading);
    // Adds sceneName on top of the current scene and runs onFinish once it is there.
    void Open(const std::string& sceneName, std::function<void()> onFinish = {});
    void Close(const std::string& sceneName);

    // Shows or hides the loading screen, its bar emptied either way.
    void DisplayLoadingBar(bool active);
    void UpdateProgress(float progress);
    bool IsLoadingShown() const;

    void DisplayReconnect(bool display, bool displayCancel);
    // The overlay for a battle the backend says is still running, found at start-up: its Reconnect
    // rejoins that battle whatever game mode the link last knew.
    void OfferRejoin();
    bool IsReconnectShown() const;
    // The overlay's buttons.
    void Reconnect();
    void Cancel();

    // Points the game-server link at ipAddress and port, shows the empty loading bar and starts the link.
    // False when the link could not start; it then counts as lost, and the link took the bar down.
    bool Connect(const std::string& ipAddress, std::uint16_t port);

    // The loading screen and the reconnect overlay, both hidden, as the first scene holds them.
    static LoadingManager& Build(engine::Scene& scene);

private:
    bool rejoinRunning_ = false;
    engine::Routine Load(std::string sceneName, engine::LoadSceneMode mode, bool displayLoading,
                         std::function<void()> onFinish);
    void OnActiveSceneChanged(const std::string& previous, const std::string& current);
    void OnReconnectAnswer(const engine::Json& result);
    void OnRefundAnswer(const engine::Json& result);
    void HideReconnect();
    static std::optional<protocol::GameServerResponse> ReadAnswer(const char* functionName,
                                                                  const engine::Json& result);

    engine::EventToken sceneChangedToken;
};

} // namespace game
