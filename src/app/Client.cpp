#include "app/Client.h"

#include "app/GameScreens.h"

#include "backend/LoginScene.h"
#include "core/MailSettings.h"
#include "core/Screens.h"
#include "core/Settings.h"
#include "engine/Application.h"
#include "engine/Journal.h"
#include "engine/Localization.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "platform/ads/AdvertsClient.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/backend/BackendClient.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/gamesvc/GamesServiceClient.h"
#include "platform/iap/InAppPurchaseClient.h"
#include "platform/push/PushClient.h"
#include "sandbox/backend/BattleSessionFunctions.h"
#include "sandbox/backend/SandboxContent.h"
#include "sandbox/gameserver/BattleSessions.h"

#include <fmt/format.h>

#include <chrono>
#include <fstream>
#include <random>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

engine::EngineOptions Client::EngineOptionsFor(const ClientOptions& options) {
    engine::EngineOptions engineOptions;
    engineOptions.prefsPath = (options.dataDir / "prefs.sqlite3").string();
    engineOptions.assetsDir = options.assetsDir;
    return engineOptions;
}

sandbox::SandboxOptions Client::SandboxOptionsFor(const ClientOptions& options) {
    sandbox::SandboxOptions sandboxOptions;
    const fs::path folder = options.sandboxDir.empty() ? options.dataDir / "sandbox" : options.sandboxDir;
    sandboxOptions.path = (folder / "backend.sqlite3").string();
    sandboxOptions.hashCost = sandbox::HashCost::Interactive;
    if (options.sandboxContent) {
        sandboxOptions.content = *options.sandboxContent;
    } else if (auto content = sandbox::SandboxContent::FromDirectory(options.assetsDir / "sandbox")) {
        sandboxOptions.content = std::move(content).value();
    } else {
        engine::Log::Failure("The sandbox backend starts without content: {}", content.error());
    }
    return sandboxOptions;
}

std::string Client::DeviceId(const fs::path& dataDir) {
    const fs::path file = dataDir / "device-id";
    std::string id;
    if (std::ifstream in(file); in && std::getline(in, id) && !id.empty())
        return id;
    std::random_device random;
    for (int i = 0; i < 4; ++i)
        id += fmt::format("{:08x}", random());
    std::ofstream(file) << id << "\n";
    return id;
}

Client::Client(const ClientOptions& options)
    : log_(std::fopen((options.dataDir / "client.log").string().c_str(), "w")),
      engine_(EngineOptionsFor(options)), sandbox_(SandboxOptionsFor(options)), backend_(sandbox_),
      documents_(engine_, sandbox_.content().value("documents", engine::Json::object())) {
    if (log_)
        engine_.logger().SetEcho(log_);
    auto& application = engine_.application();
    application.version = options.version;
    application.deviceUniqueIdentifier =
        options.deviceId.empty() ? DeviceId(options.dataDir) : options.deviceId;
    if (!options.tracePath.empty())
        engine_.journal().Open(options.tracePath);
    // Every run deals its chances anew; tests seed the engine's source themselves.
    engine_.random().Seed(
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    platform::backend::SetCurrentBackend(&backend_);
    platform::ads::SetCurrentAdverts(&adverts_);
    platform::analytics::SetCurrentAnalytics(&analytics_);
    platform::iap::SetCurrentInAppPurchase(&store_);
    platform::http::SetCurrentHttp(&http_);
    platform::mail::SetCurrentMail(&mail_);
    platform::docdb::SetCurrentDocumentDatabase(&documents_);
    // Each device has its own games-service account.
    games_ =
        std::make_unique<sandbox::LocalGamesService>(engine_, "player-" + application.deviceUniqueIdentifier);
    platform::gamesvc::SetCurrentGamesService(games_.get());
    push_ = std::make_unique<sandbox::LocalPush>(engine_, application.deviceUniqueIdentifier);
    platform::push::SetCurrentPush(push_.get());
    engine_.scenes().sceneLoaded.Add([](engine::Scene& scene, engine::LoadSceneMode mode) {
        engine::Journal::Write("scene",
                               {{"name", scene.name()},
                                {"mode", mode == engine::LoadSceneMode::Single ? "single" : "additive"}});
    });
    game::Settings::Load(engine_.resources());
    game::MailSettings::Load(options.dataDir);
    engine_.localization().Load();
    app::RegisterGameScreens(screens_);
    for (const std::string& duplicate : screens_.Duplicates()) {
        engine::Log::Failure("The game's screens do not register cleanly: {}", duplicate);
        startError_ = duplicate;
    }

    auto battleSessions = std::make_shared<sandbox::gameserver::BattleSessions>();
    gameServer_ = std::make_unique<sandbox::gameserver::SandboxGameServer>(sandbox_, battleSessions);
    if (!gameServer_->Start())
        engine::Log::Failure("The sandbox game server could not start: battles are refused");
    sandbox::RegisterBattleSessionFunctions(sandbox_, std::move(battleSessions));
}

Client::~Client() {
    engine_.logger().SetEcho(nullptr);
    if (log_)
        std::fclose(log_);
}

void Client::Start() {
    engine_.scenes().LoadScene(game::kLoginScene);
}

} // namespace app
