/*
 * Runs the battle link on the client. The static StartClient passes the address and port to the
 * single manager, which creates its networking client on first use, closes a link still active and
 * starts the new one. The client's events return through OnClientSceneChanged and
 * OnClientDisconnected. A link that ends, or that StartLink fails to start, goes through
 * DisconnectDecision, which reads the shared battle flags to choose what the player sees and then
 * clears two of them; a link being replaced skips that step.
 */
#include "net/MainNetworkManager.h"

#include "backend/PlayfabManager.h"
#include "core/LoadingManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "platform/netlib/Client.h"

#include <charconv>

namespace game {

using engine::Log;
using platform::netlib::Client;
using platform::netlib::DisconnectCause;

MainNetworkManager::~MainNetworkManager() = default;

void MainNetworkManager::Awake() {
    if (!ClaimInstance(engine::InstancePolicy::KeepFirst, true))
        Log::Warning("There can be only one instance of MainNetworkManager");
}

void MainNetworkManager::OnDestroy() {
    // There is no client before the first StartLink, and so no listener to remove. Afterwards both
    // must go, or a later event would call into a destroyed manager.
    if (client) {
        client->sceneChanged.Remove(sceneChangedToken);
        client->disconnected.Remove(disconnectedToken);
    }
    ReleaseInstance();
}

void MainNetworkManager::SetOfflineScene(std::string scene) {
    *offlineScene = std::move(scene);
    // Without a manager or client the name is still kept, and StartLink hands it over on the next
    // start.
    if (MainNetworkManager* manager = Instance(); manager && manager->client)
        manager->client->SetOfflineScene(*offlineScene);
}

bool MainNetworkManager::StartClient() {
    // Counted before any check, so failed starts count as well.
    ++*clientStarts;
    MainNetworkManager* manager = Instance();
    if (!manager) {
        Log::Failure("No network manager to start the battle link towards {}:{}", NetworkAddress(),
                     TransportPort());
        return false;
    }
    return manager->StartLink(NetworkAddress(), TransportPort());
}

void MainNetworkManager::StopClient() {
    if (MainNetworkManager* manager = Instance(); manager && manager->client)
        manager->client->Stop();
}

bool MainNetworkManager::IsNetworkAddress(std::string_view address) {
    int parts = 0;
    std::size_t begin = 0;
    // The comparison includes the end on purpose: after a trailing dot, as in "1.2.3.4.", begin
    // equals the size and the empty last part is refused. Stopping earlier would accept that
    // address as four parts. An empty address fails the same way.
    while (begin <= address.size()) {
        const std::size_t dot = address.find('.', begin);
        const std::string_view part =
            address.substr(begin, dot == std::string_view::npos ? std::string_view::npos : dot - begin);
        unsigned value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // Parsing has to consume the whole part, which refuses "1a", and an unsigned value takes
        // no sign, which refuses "-1". Leading zeros pass within three digits, so "007" counts as
        // 7.
        if (part.empty() || part.size() > 3 || error != std::errc() || end != part.data() + part.size() ||
            value > 255)
            return false;
        ++parts;
        if (dot == std::string_view::npos)
            break;
        begin = dot + 1;
    }
    return parts == 4;
}

bool MainNetworkManager::IsClientActive() const {
    return client && client->active();
}

double MainNetworkManager::RoundTripTime() const {
    return client ? client->RoundTripTime() : 0;
}

void MainNetworkManager::OnPlayerReady(int connectionID) {
    Log::Warning("OnPlayerReady({}) is a function of the server, called while no server is active",
                 connectionID);
}

void MainNetworkManager::EnsureClient() {
    // One client serves every later link, so the listeners are added once and the time limits are
    // read only at this first creation.
    if (client)
        return;
    platform::netlib::ClientOptions options;
    options.connectTimeoutSeconds = connectTimeLimit;
    options.authenticationTimeoutSeconds = authenticationTimeLimit;
    client = std::make_unique<Client>(options);
    client->SetAuthenticator(&authenticator);
    sceneChangedToken = client->sceneChanged.Add(this, &MainNetworkManager::OnClientSceneChanged);
    disconnectedToken = client->disconnected.Add(this, &MainNetworkManager::OnClientDisconnected);
}

bool MainNetworkManager::StartLink(const std::string& address, std::uint16_t port) {
    EnsureClient();
    if (client->active()) {
        // A newer session answer wins over a link still starting or running.
        Log::Warning("A battle link is still running; it is closed for the new one");
        // Marks the disconnect raised inside Stop as a replacement, so OnClientDisconnected offers
        // no reconnect for the old link. It must be cleared before the new link starts, or that
        // link's own end would pass unnoticed.
        restarting = true;
        client->Stop();
        restarting = false;
    }
    if (offlineScene->empty())
        // Before any whole-scene load through the loading service, the link returns where it began.
        *offlineScene = engine::Engine::Current().scenes().activeScene().name();
    client->SetOfflineScene(*offlineScene);
    client->RegisterSpawnTemplate(kAgentTemplate);
    if (!IsNetworkAddress(address) || port == 0) {
        Log::Failure("The battle link cannot start towards \"{}\":{}", address, port);
        // Handled as a link lost before the battle scene and not stopped by us, so the player gets
        // the same reconnect offer or time-out popup.
        DisconnectDecision(true, false);
        return false;
    }
    if (!client->Start(address, port)) {
        DisconnectDecision(true, false);
        return false;
    }
    return true;
}

void MainNetworkManager::OnClientSceneChanged(const std::string&) {
    *multiplayerSceneLoaded = true;
    *gameEnded = false;
}

void MainNetworkManager::OnClientDisconnected(DisconnectCause cause) {
    if (restarting) {
        // Replaced at once by a newer link: nothing to offer or to tell the player.
        *gameplayLoaded = false;
        *multiplayerSceneLoaded = false;
        return;
    }
    // The scene flag is read here, before DisconnectDecision clears it.
    DisconnectDecision(!*multiplayerSceneLoaded, cause == DisconnectCause::ClosedByUs);
}

void MainNetworkManager::DisconnectDecision(bool endedBeforeBattleScene, bool stoppedByUs) {
    // The networking client has stopped and asked for the offline scene already.
    if (LoadingManager* loading = LoadingManager::Instance()) {
        // With the game not ended, the arguments are true and true if gameplay had not loaded, or
        // true and false if it had. After the game has ended both are false.
        loading->DisplayReconnect(!*gameEnded, !*gameEnded && !*gameplayLoaded);
        // The loading screen that Connect showed waits for a battle that is not coming.
        loading->DisplayLoadingBar(false);
    } else {
        Log::Failure("No loading service to show or hide the reconnect overlay");
    }
    // The popup needs gameEnded and the reconnect offer needs its opposite, so one disconnect
    // never brings both. A stop of our own stays silent.
    if (endedBeforeBattleScene && *gameEnded && !stoppedByUs)
        PlayfabManager::ShowPopup(PlayfabManager::kConnectionTimeOut);
    *gameplayLoaded = false;
    *multiplayerSceneLoaded = false;
}

MainNetworkManager& MainNetworkManager::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("MainNetworkManager");
    auto& manager = root.AddComponent<MainNetworkManager>();
    // Both limits have to be set before the first start, when EnsureClient copies them into the
    // client's options.
    manager.connectTimeLimit = 10.0;
    manager.authenticationTimeLimit = 10.0;
    return manager;
}

} // namespace game
