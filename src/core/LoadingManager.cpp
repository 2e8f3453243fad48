/*
 * Runs scene loads as routines, drives the loading bar and handles the way back into a lost
 * battle. A load polls its operation once a frame, then hides the screen and calls back. The
 * overlay's buttons send a backend request, and the answer handlers decide whether the overlay
 * closes; a usable reconnect answer goes on to Connect, which sets up and starts the network link.
 * The view handles are shared by all these paths and are checked at each use, since their objects
 * may be gone.
 */
#include "core/LoadingManager.h"

#include "backend/PlayfabManager.h"
#include "core/PopupHandler.h"
#include "core/SoundManager.h"
#include "engine/Audio.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/UiBuild.h"
#include "net/MainNetworkManager.h"
#include "protocol/GameServerRecords.h"

#include <limits>
#include <memory>

namespace game {

using engine::Handle;
using engine::Json;
using engine::Log;
using engine::Object;
using protocol::GameServerResponse;

namespace {

// Below the pop-up (100), which explains a failure and must stay readable over both; the overlay lies
// over the loading screen, which a failed reconnect can leave up, so that its buttons stay reachable.
constexpr int kLoadingSortingOrder = 96;
constexpr int kReconnectSortingOrder = 98;

} // namespace

void LoadingManager::Awake() {
    const bool kept = ClaimInstance(engine::InstancePolicy::KeepFirst, true);
    // The overlay sits on a canvas root of its own, so it follows the service's fate by hand.
    Object* overlay = view.reconnectBackground.Get();
    // An overlay under the same root already shares this object's fate, so there is nothing more
    // to do for it.
    if (!overlay || &overlay->root() == &gameObject().root())
        return;
    if (kept)
        engine::DontDestroyOnLoad(overlay->root());
    else
        engine::Destroy(overlay->root());
}

void LoadingManager::Start() {
    // An instance that lost the claim in Awake must not subscribe, or it would react to scene
    // changes alongside the one that was kept.
    if (Instance() != this)
        return;
    sceneChangedToken = engine::Engine::Current().scenes().activeSceneChanged.Add(
        this, &LoadingManager::OnActiveSceneChanged);
}

void LoadingManager::OnDestroy() {
    // The engine may already be gone when this object is destroyed, hence the lookup that can
    // answer null.
    if (engine::Engine* engine = engine::Engine::CurrentOrNull())
        engine->scenes().activeSceneChanged.Remove(sceneChangedToken);
    ReleaseInstance();
}

void LoadingManager::LoadScene(const std::string& sceneName, bool displayLoading) {
    StartRoutine(Load(sceneName, engine::LoadSceneMode::Single, displayLoading, {}));
}

void LoadingManager::Open(const std::string& sceneName, std::function<void()> onFinish) {
    StartRoutine(Load(sceneName, engine::LoadSceneMode::Additive, false, std::move(onFinish)));
}

void LoadingManager::Close(const std::string& sceneName) {
    engine::Engine::Current().scenes().UnloadSceneAsync(sceneName);
}

// The parameters are taken by value because the routine outlives the call that started it;
// onFinish is used after the waits, when a caller's own copy may no longer exist.
engine::Routine LoadingManager::Load(std::string sceneName, engine::LoadSceneMode mode, bool displayLoading,
                                     std::function<void()> onFinish) {
    // The screen goes up before the load is requested, so it is already active while the first
    // progress is polled.
    if (displayLoading)
        if (Object* screen = view.loadingObject.Get())
            screen->SetActive(true);
    std::shared_ptr<engine::AsyncOperation> operation =
        engine::Engine::Current().scenes().LoadSceneAsync(sceneName, mode);
    if (operation->failed()) {
        // An unknown scene: nothing comes to wait for, and a panel's onFinish would find nothing.
        Log::Failure("Scene '{}' could not be loaded", sceneName);
        // Taken down even if this load did not show it, so that an earlier caller's screen does
        // not stay up after the failure.
        if (Object* screen = view.loadingObject.Get())
            screen->SetActive(false);
        co_return;
    }
    // Panels loaded on top do not change the scene the link returns to. This stands after the
    // failure check, so an unknown scene is never recorded.
    if (mode == engine::LoadSceneMode::Single)
        MainNetworkManager::SetOfflineScene(sceneName);
    // The bar is looked up anew on each pass, because the wait lets other code run that may
    // destroy it.
    while (!operation->isDone()) {
        if (engine::Image* bar = view.loadingBar.Get())
            bar->SetFillAmount(operation->progress());
        co_await engine::EndOfFrame{};
    }
    // Whoever showed the loading screen, the first load to end takes it down.
    if (Object* screen = view.loadingObject.Get())
        screen->SetActive(false);
    // The load can also fail while it is running, after the first check, so the result is tested
    // again before onFinish relies on the scene.
    if (!operation->failed() && onFinish)
        onFinish();
}

void LoadingManager::DisplayLoadingBar(bool active) {
    if (Object* screen = view.loadingObject.Get())
        screen->SetActive(active);
    UpdateProgress(0);
}

void LoadingManager::UpdateProgress(float progress) {
    if (engine::Image* bar = view.loadingBar.Get())
        bar->SetFillAmount(progress);
}

bool LoadingManager::IsLoadingShown() const {
    Object* screen = view.loadingObject.Get();
    return screen && screen->activeInHierarchy();
}

// The two flags act separately: the cancel button keeps its own state even while the overlay
// around it is hidden.
void LoadingManager::DisplayReconnect(bool display, bool displayCancel) {
    if (Object* overlay = view.reconnectBackground.Get())
        overlay->SetActive(display);
    if (Object* cancel = view.cancelRefundButton.Get())
        cancel->SetActive(displayCancel);
}

bool LoadingManager::IsReconnectShown() const {
    Object* overlay = view.reconnectBackground.Get();
    return overlay && overlay->activeInHierarchy();
}

void LoadingManager::HideReconnect() {
    // Clearing the flag ends the offer made by OfferRejoin; from here on Reconnect goes by the
    // link's game mode again.
    rejoinRunning_ = false;
    DisplayReconnect(false, false);
    DisplayLoadingBar(false);
}

void LoadingManager::Reconnect() {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        Log::Failure("No request layer to reconnect through");
        return;
    }
    // After a restart the link's mode is its start value: a battle found running is rejoined, not started.
    if (!rejoinRunning_ && *MainNetworkManager::gameMode == protocol::GameMode::Tutorial) {
        // A tutorial battle is never rejoined: a new one is started.
        const protocol::GameServerRequest tutorial{1, protocol::GameMode::Tutorial, protocol::MineType::Gold,
                                                   protocol::StageType::Normal};
        // HideReconnect is passed as a callback and not called here, so the overlay stays up while
        // the request is being made.
        playfab->StartGame(tutorial, engine::Wire(this, &LoadingManager::HideReconnect));
        return;
    }
    // The overlay is left as it is; OnReconnectAnswer closes it once the reply can be acted on.
    playfab->ExecuteCloudFunction("ReconnectDev", std::nullopt,
                                  engine::Wire(this, &LoadingManager::OnReconnectAnswer), {}, false);
}

void LoadingManager::OfferRejoin() {
    // With this set, Reconnect skips its tutorial branch and asks for the running battle. It stays
    // set until HideReconnect, so a failed try can be repeated.
    rejoinRunning_ = true;
    DisplayReconnect(true, false);
}

void LoadingManager::Cancel() {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        Log::Failure("No request layer to ask for a refund through");
        return;
    }
    // The overlay closes when the answer arrives, not at the click, so an unreadable answer leaves
    // the button there for another try.
    playfab->ExecuteCloudFunction("Refund", std::nullopt, engine::Wire(this, &LoadingManager::OnRefundAnswer),
                                  {}, false);
}

std::optional<GameServerResponse> LoadingManager::ReadAnswer(const char* functionName, const Json& result) {
    auto response = engine::ReadRecord<GameServerResponse>(PlayfabManager::ValueText(result));
    if (!response) {
        // The reply is not logged: it may hold a player session id.
        Log::Failure("{} answered what is not a GameServerResponse: {}", functionName, response.error());
        return std::nullopt;
    }
    return std::move(*response);
}

void LoadingManager::OnReconnectAnswer(const Json& result) {
    // A reply that cannot be acted on leaves the overlay up, so the player can try again or cancel.
    std::optional<GameServerResponse> response = ReadAnswer("ReconnectDev", result);
    if (!response)
        return;
    const std::optional<std::uint16_t> port = protocol::FirstPort(*response);
    // An error reply needs no port, so a missing one matters only without an error. No error and
    // no port keeps the overlay up; an error without a port passes on to the pop-up below.
    if (!response->error && !port) {
        Log::Failure("ReconnectDev answered no server port to connect to");
        return;
    }
    // This must come before Connect: it also hides the loading screen, and in the opposite order
    // it would take down the bar that Connect has just shown.
    HideReconnect();
    if (response->error) {
        PlayfabManager::ShowPopup(response->errorMessage);
        return;
    }
    // The session keeps the game mode it had.
    *MainNetworkManager::playerSessionId = response->playerSessionId;
    // The port is present here: replies without one either returned at the check above or carried
    // an error and returned after the pop-up.
    Connect(response->ip, *port);
}

void LoadingManager::OnRefundAnswer(const Json& result) {
    std::optional<GameServerResponse> response = ReadAnswer("Refund", result);
    if (!response)
        return;
    // A refused refund shows its message and still closes the overlay, unlike a reply that could
    // not be read.
    if (response->error)
        PlayfabManager::ShowPopup(response->errorMessage);
    HideReconnect();
}

bool LoadingManager::Connect(const std::string& ipAddress, std::uint16_t port) {
    MainNetworkManager::SetNetworkAddress(ipAddress);
    MainNetworkManager::SetTransportPort(port);
    // The bar goes up before the link starts, because a start that fails takes it down again;
    // shown afterwards, it would stay up with no link behind it.
    DisplayLoadingBar(true);
    return MainNetworkManager::StartClient();
}

// A scene without an entry leaves the current music playing, as does a missing SoundManager.
void LoadingManager::OnActiveSceneChanged(const std::string&, const std::string& current) {
    for (const SceneBGMusic& entry : sceneBGMusics) {
        if (entry.sceneName != current)
            continue;
        if (SoundManager* sound = SoundManager::Instance())
            sound->ChangeBackgoundMusic(entry.audioClip);
        return;
    }
}

// Makes two canvas roots because the loading screen and the overlay need different sorting orders,
// 96 and 98. The manager sits on the first, which is why Awake has to look after the second.
LoadingManager& LoadingManager::Build(engine::Scene& scene) {
    Object& root = scene.CreateObject("LoadingCanvas");
    root.AddComponent<engine::Canvas>().sortingOrder = kLoadingSortingOrder;
    auto& manager = root.AddComponent<LoadingManager>();
    Object& loading = engine::MakePanel(root, "LoadingScreen");
    engine::MakeText(loading, "Text", "Loading...");
    engine::Image& bar = engine::MakeBar(loading, "LoadingBar", 0);
    loading.SetActive(false);

    Object& overlayRoot = scene.CreateObject("ReconnectCanvas");
    overlayRoot.AddComponent<engine::Canvas>().sortingOrder = kReconnectSortingOrder;
    Object& overlay = engine::MakePanel(overlayRoot, "ReconnectBackground");
    engine::MakeText(overlay, "Text", "The connection to the battle was lost");
    engine::MakeButton(overlay, "ReconnectButton", "Reconnect")
        .onClick.AddPersistentListener(engine::Wire(&manager, &LoadingManager::Reconnect));
    auto& cancel = engine::MakeButton(overlay, "CancelRefundButton", "Cancel");
    cancel.onClick.AddPersistentListener(engine::Wire(&manager, &LoadingManager::Cancel));
    overlay.SetActive(false);

    // The handles are given by position, so their order must follow the fields of LoadingView; two
    // of them have the same type, and swapping those would still compile.
    manager.view = {Handle<Object>(&loading), Handle<engine::Image>(&bar), Handle<Object>(&overlay),
                    Handle<Object>(&cancel.gameObject())};
    // The music of the deployment, by scene.
    engine::Audio& audio = engine::Engine::Current().audio();
    // The names must match the scene names exactly, since OnActiveSceneChanged compares them with
    // case.
    manager.sceneBGMusics = {{"Login", audio.Clip("LoginMusic")}, {"Town", audio.Clip("TownMusic")}};
    return manager;
}

} // namespace game
