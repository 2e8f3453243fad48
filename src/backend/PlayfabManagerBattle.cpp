#include "backend/PlayfabManager.h"

#include "core/LoadingManager.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "net/MainNetworkManager.h"

#include <limits>

namespace game {

using engine::Log;
using protocol::GameServerResponse;

namespace {

// What the player reads when the backend's answer names no server the client can connect to.
constexpr const char* kNoBattleServer = "The battle server could not be found, please try again!";

} // namespace

void PlayfabManager::StartGame(const protocol::GameServerRequest& gameServerRequest,
                               std::function<void()> onStarted) {
    const protocol::GameMode gameMode = gameServerRequest.gameMode;
    auto onResult = [gameMode, onStarted](const engine::Json& result) {
        auto response = engine::ReadRecord<GameServerResponse>(ValueText(result));
        if (!response) {
            // The reply is not logged: it may hold a player session id.
            Log::Failure("StartGameDev answered what is not a GameServerResponse: {}", response.error());
            ShowPopup(kNoBattleServer);
            return;
        }
        if (response->error) {
            ShowPopup(response->errorMessage);
            return;
        }
        const std::optional<std::uint16_t> port = protocol::FirstPort(*response);
        if (!port || !MainNetworkManager::IsNetworkAddress(response->ip)) {
            Log::Failure("StartGameDev answered no server to connect to (address \"{}\", {} ports)",
                         response->ip, response->ports.size());
            ShowPopup(kNoBattleServer);
            return;
        }
        // The mode is the one asked for, whatever the answer says.
        *MainNetworkManager::gameMode = gameMode;
        *MainNetworkManager::playerSessionId = response->playerSessionId;
        bool started = false;
        if (LoadingManager* loading = LoadingManager::Instance()) {
            started = loading->Connect(response->ip, *port);
        } else {
            MainNetworkManager::SetNetworkAddress(response->ip);
            MainNetworkManager::SetTransportPort(*port);
            started = MainNetworkManager::StartClient();
        }
        // A start that failed has told the player already.
        if (started && onStarted)
            onStarted();
    };
    const std::string argument = engine::WriteRecord(gameServerRequest);
    Log::Message("StartGameDev requested with {}", argument);
    ExecuteCloudFunction("StartGameDev", argument, std::move(onResult), {}, true);
}

} // namespace game
