#pragma once

#include "core/Screens.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "platform/http/CurlHttpClient.h"
#include "sandbox/ads/RecordingAdverts.h"
#include "sandbox/analytics/RecordingAnalytics.h"
#include "sandbox/backend/LocalBackend.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/chat/ChatServer.h"
#include "sandbox/docdb/LocalDocumentStore.h"
#include "sandbox/gameserver/BattleSessions.h"
#include "sandbox/gameserver/SandboxGameServer.h"
#include "sandbox/gamesvc/LocalGamesService.h"
#include "sandbox/iap/RecordingStore.h"
#include "sandbox/push/LocalPush.h"
#include "sandbox/walletconnect/LocalWalletConnect.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Collects every log entry of the engine it was made for.
class LogCapture {
public:
    explicit LogCapture(engine::Engine& engine);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<engine::LogEntry>& entries() const { return entries_; }
    // Entries of this type (and, when given, containing text).
    std::vector<engine::LogEntry> Of(engine::LogType type, std::string_view text = {}) const;
    bool Contains(std::string_view text) const;
    // Exceptions, assertions and tagged failures: what a run without faults never logs.
    std::vector<engine::LogEntry> Faults() const;
    void Clear() { entries_.clear(); }

private:
    engine::Engine& engine_;
    engine::EventToken token_;
    std::vector<engine::LogEntry> entries_;
};

struct TestWorldOptions {
    std::string prefsPath;    // empty: in memory
    bool gameScreens = false; // register every scene, panel and template of the game
    std::string assetsDir = ORRINDALE_ASSETS_DIR;
    double frameSeconds = 1.0 / 60.0;
    // The device's unique identifier (the guest login's device id and the access claim's device).
    std::string deviceId = "test-device";
    // The sandbox backend's content (sections as in assets/sandbox/); empty: the repository's.
    std::optional<engine::Json> sandboxContent;
    // Start the sandbox game server on a free loopback port, with the backend's battle-session
    // functions on its sessions.
    bool gameServer = false;
};

// An engine for one test: virtual clock, in-memory preferences, the repository's assets, a fixed
// calendar (2026-01-15 12:00:00 UTC, offset 0, culture "en-US") and a capture of its log; an in-memory
// sandbox backend (minimum password-hash cost) and the LocalBackend over it, set as the current backend
// client. Later areas add the other sandbox services here.
class TestWorld {
public:
    explicit TestWorld(TestWorldOptions options = {});

    engine::Engine& engine() { return engine_; }
    LogCapture& log() { return log_; }
    sandbox::SandboxBackend& sandbox() { return sandbox_; }
    sandbox::LocalBackend& backend() { return backend_; }
    sandbox::RecordingAdverts& adverts() { return adverts_; }
    sandbox::RecordingAnalytics& analytics() { return analytics_; }
    // The app store of real-money purchases.
    sandbox::RecordingStore& iap() { return iap_; }
    // The real HTTP client, for tests against a loopback server.
    platform::http::CurlHttpClient& http() { return http_; }
    // In the sandbox's database, seeded from the content's "documents" section (the repository's, unless
    // sandboxContent is given); the sandbox backend writes through it.
    sandbox::LocalDocumentStore& documents() { return documents_; }
    sandbox::LocalGamesService& games() { return *games_; }
    sandbox::LocalPush& push() { return *push_; }
    // The wallet app, approving with the settings' account; set as the current wallet connection.
    sandbox::LocalWalletConnect& wallet() { return *wallet_; }
    // In memory, with the settings' key; set as the current chat service.
    sandbox::ChatServer& chat() { return *chat_; }
    // Only with the gameServer option.
    sandbox::gameserver::SandboxGameServer& gameServer() { return *gameServer_; }
    sandbox::gameserver::BattleSessions& battleSessions() { return gameServer_->sessions(); }
    // Only with the gameScreens option: every scene and template the areas registered.
    game::ScreenRegistry& screens() { return *screens_; }

    // Loads a scene and runs the frame that builds it.
    void Open(const std::string& scene);
    // Signs in with the device's guest account (made on first use) and answers its player id; empty
    // when the sandbox did not answer.
    std::string SignInAsGuest();

    static engine::UtcTime DefaultNow();

private:
    static engine::EngineOptions EngineOptionsFrom(const TestWorldOptions& options);
    static sandbox::SandboxOptions SandboxOptionsFrom(engine::Engine& engine,
                                                      const TestWorldOptions& options);
    // Clears an event picture's address that would leave the machine.
    static void KeepPicturesOnTheMachine(engine::Json& content);

    // The backend is declared after the engine, so it goes first and its poller with it.
    engine::Engine engine_;
    LogCapture log_;
    sandbox::SandboxBackend sandbox_;
    sandbox::LocalBackend backend_;
    sandbox::RecordingAdverts adverts_{engine_};
    sandbox::RecordingAnalytics analytics_;
    sandbox::RecordingStore iap_{engine_};
    platform::http::CurlHttpClient http_{engine_};
    sandbox::LocalDocumentStore documents_;
    std::unique_ptr<sandbox::LocalGamesService> games_;
    std::unique_ptr<sandbox::LocalPush> push_;
    std::unique_ptr<sandbox::LocalWalletConnect> wallet_;
    std::unique_ptr<sandbox::ChatServer> chat_;
    std::unique_ptr<game::ScreenRegistry> screens_;
    // Last, so it closes its links before the backend it checks tickets with goes.
    std::unique_ptr<sandbox::gameserver::SandboxGameServer> gameServer_;
};

} // namespace testing_support
