#pragma once

#include "core/Screens.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Result.h"
#include "platform/http/CurlHttpClient.h"
#include "platform/mail/CurlMailClient.h"
#include "sandbox/ads/RecordingAdverts.h"
#include "sandbox/analytics/RecordingAnalytics.h"
#include "sandbox/backend/LocalBackend.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/chat/ChatServer.h"
#include "sandbox/docdb/LocalDocumentStore.h"
#include "sandbox/gameserver/SandboxGameServer.h"
#include "sandbox/gamesvc/LocalGamesService.h"
#include "sandbox/iap/RecordingStore.h"
#include "sandbox/push/LocalPush.h"
#include "sandbox/walletconnect/LocalWalletConnect.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace app {

struct ClientOptions {
    std::filesystem::path dataDir;   // preferences, the log and the device identifier
    std::filesystem::path assetsDir; // the data the client loads by path
    std::string deviceId;            // empty: the one kept in dataDir
    std::string tracePath;           // empty: no journal
    std::string version;
    std::filesystem::path sandboxDir; // the sandbox backend's state; empty: dataDir/sandbox
    // The sandbox's content (sections); empty: the files of assetsDir/sandbox.
    std::optional<engine::Json> sandboxContent;
    // Keeps the preferences and the sandbox's state in memory, so nothing of the run persists (a
    // benchmark that plays a new player again and again).
    bool inMemory = false;
};

// The composition root of a run: the engine on the real clock's data folder, the sandbox backend in
// sandboxDir with the LocalBackend over it as the current backend client, the game's screens and the
// first scene. Tests compose the same pieces in tests/support.
class Client {
public:
    explicit Client(const ClientOptions& options);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    engine::Engine& engine() { return engine_; }
    sandbox::SandboxBackend& sandbox() { return sandbox_; }
    sandbox::LocalBackend& backend() { return backend_; }
    sandbox::LocalDocumentStore& documents() { return documents_; }
    // The battle server on a free loopback port, which the backend's battle sessions point to.
    sandbox::gameserver::SandboxGameServer& gameServer() { return *gameServer_; }
    // Every scene and template the game's areas registered.
    game::ScreenRegistry& screens() { return screens_; }
    // Why the client cannot start (the device identifier cannot be read or written, a
    // screen registered twice), already logged;
    // empty when it can. A client that cannot start is not to be started.
    const std::string& startFailure() const { return startFailure_; }
    // Loads the first scene. Until then every warning and error also goes to standard error, one line
    // each; afterwards only to client.log.
    void Start();

    // The device identifier kept in dataDir/device-id, made on the first start (written whole, through
    // a temporary file, or not at all). A file that is empty, malformed or unreadable, or a new one that
    // cannot be written, is an error: a new identifier would be a new guest account.
    static engine::Result<std::string> DeviceId(const std::filesystem::path& dataDir);

private:
    static std::FILE* OpenLog(const std::filesystem::path& dataDir);
    static engine::EngineOptions EngineOptionsFor(const ClientOptions& options, std::FILE* log);
    static sandbox::SandboxOptions SandboxOptionsFor(const ClientOptions& options);

    std::FILE* log_ = nullptr;
    engine::Engine engine_;
    game::ScreenRegistry screens_{engine_.scenes(), engine_.resources()};
    std::string startFailure_;
    // After the engine, so both go before it does.
    sandbox::SandboxBackend sandbox_;
    sandbox::LocalBackend backend_;
    sandbox::RecordingAdverts adverts_{engine_};
    sandbox::RecordingAnalytics analytics_;
    sandbox::RecordingStore store_{engine_};
    platform::http::CurlHttpClient http_{engine_};
    // The support report's mail; its server and account come from DATA_DIR/mail.json or the environment.
    platform::mail::CurlMailClient mail_{engine_};
    // In the sandbox's file; the content's "documents" section seeds the ones it does not hold yet.
    sandbox::LocalDocumentStore documents_;
    // Made once the device identifier is known; declared after the engine, so they go first.
    std::unique_ptr<sandbox::LocalGamesService> games_;
    std::unique_ptr<sandbox::LocalPush> push_;
    // The wallet app of the run, which approves with the settings' account.
    std::unique_ptr<sandbox::LocalWalletConnect> wallet_;
    // Its history beside the backend's file, so two clients on one sandbox folder share the rooms.
    std::unique_ptr<sandbox::ChatServer> chat_;
    // Last, so it closes its links before the backend it checks tickets with goes.
    std::unique_ptr<sandbox::gameserver::SandboxGameServer> gameServer_;
};

} // namespace app
