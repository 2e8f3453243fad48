/*
 * Assembles a complete engine, sandbox backend and set of platform services for one test, and
 * records what the engine logs meanwhile. Construction runs in two stages: the initializer list
 * builds the engine, then the log capture, then the sandbox and the clients over it; the
 * constructor body registers those clients as the current ones and creates the services that
 * depend on options or settings. Setup problems are logged as failures rather than thrown, so a
 * test finds them through the log. After that, Open and SignInAsGuest step the engine to bring
 * about the state a test starts from.
 */
#include "support/TestWorld.h"

#include "platform/gamesvc/GamesServiceClient.h"
#include "platform/push/PushClient.h"

#include "app/GameScreens.h"
#include "core/Screens.h"
#include "core/Settings.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "platform/ads/AdvertsClient.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/backend/BackendClient.h"
#include "platform/chat/ChatClient.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/iap/InAppPurchaseClient.h"
#include "sandbox/backend/BattleSessionFunctions.h"
#include "sandbox/backend/BossMineFunctions.h"
#include "sandbox/backend/PurchaseFunctions.h"
#include "sandbox/backend/SandboxContent.h"

namespace testing_support {

using engine::LogEntry;
using engine::LogType;

LogCapture::LogCapture(engine::Engine& engine) : engine_(engine) {
    // The handler captures this, so the object must stay at one address while subscribed; the
    // token is what the destructor needs to unsubscribe.
    token_ =
        engine_.logger().messageReceived.Add([this](const LogEntry& entry) { entries_.push_back(entry); });
}

LogCapture::~LogCapture() {
    // Without this, the next message would append to a destroyed entries_. The engine must still
    // be alive here, which TestWorld ensures by declaring log_ after engine_.
    engine_.logger().messageReceived.Remove(token_);
}

// Returns copies in logging order, so the result survives Clear(). An empty text matches every
// entry of the type.
std::vector<LogEntry> LogCapture::Of(LogType type, std::string_view text) const {
    std::vector<LogEntry> found;
    for (const LogEntry& entry : entries_)
        if (entry.type == type && (text.empty() || entry.message.find(text) != std::string::npos))
            found.push_back(entry);
    return found;
}

bool LogCapture::Contains(std::string_view text) const {
    for (const LogEntry& entry : entries_)
        if (entry.message.find(text) != std::string::npos)
            return true;
    return false;
}

// The tag counts whatever the entry's type is; an entry that is neither an exception nor an
// assertion is left out unless it carries kFailureTag.
std::vector<LogEntry> LogCapture::Faults() const {
    std::vector<LogEntry> found;
    for (const LogEntry& entry : entries_)
        if (entry.type == LogType::Exception || entry.type == LogType::Assert ||
            entry.tag == engine::Log::kFailureTag)
            found.push_back(entry);
    return found;
}

// Tests never reach outside the machine. The event's picture of the repository's content lives on the
// internet, where a test's fetch would fail (a failure of the picture loader) or not, as the network
// has it; its address is cleared, and a test that wants the picture serves it from a LocalHttpServer.
void TestWorld::KeepPicturesOnTheMachine(engine::Json& content) {
    // Each level is checked before it is indexed, so content without these sections is left
    // exactly as given.
    if (!content.is_object() || !content.contains("titleData") || !content["titleData"].is_object())
        return;
    engine::Json& titleData = content["titleData"];
    if (!titleData.contains("EventStatus") || !titleData["EventStatus"].is_string())
        return;
    // EventStatus is a string that itself holds JSON: it is parsed into a separate value, edited
    // there, and written back as text at the end. An early return therefore leaves the original
    // string untouched.
    auto status = engine::ParseJson(titleData["EventStatus"].get<std::string>());
    if (!status || !status->is_object() || !(*status)["imageUrl"].is_string())
        return;
    const std::string address = (*status)["imageUrl"].get<std::string>();
    // rfind with position 0 tests for a prefix. Only plain http to the numeric loopback address
    // with an explicit port is kept; a localhost name or an https address is cleared.
    if (address.empty() || address.rfind("http://127.0.0.1:", 0) == 0)
        return;
    (*status)["imageUrl"] = "";
    titleData["EventStatus"] = engine::DumpJson(*status);
}

engine::UtcTime TestWorld::DefaultNow() {
    using namespace std::chrono;
    return sys_days{year{2026} / January / 15} + hours{12};
}

engine::EngineOptions TestWorld::EngineOptionsFrom(const TestWorldOptions& options) {
    engine::EngineOptions engineOptions;
    engineOptions.prefsPath = options.prefsPath;
    engineOptions.assetsDir = options.assetsDir;
    engineOptions.frameSeconds = options.frameSeconds;
    return engineOptions;
}

// Called from the initializer of sandbox_, when engine_ and log_ already exist; it changes the
// engine's clock as well as building the options.
sandbox::SandboxOptions TestWorld::SandboxOptionsFrom(engine::Engine& engine,
                                                      const TestWorldOptions& options) {
    // The calendar is fixed before the sandbox starts, so what it seeds carries the test's date.
    auto& system = engine.clock().system();
    system.SetUtcNow(DefaultNow());
    system.SetLocalOffset(std::chrono::minutes(0));
    system.SetCulture("en-US");

    sandbox::SandboxOptions sandboxOptions;
    sandboxOptions.hashCost = sandbox::HashCost::Minimum;
    // Content given by the test replaces the repository's whole, with no merging. If the directory
    // cannot be read, the failure is logged and construction goes on with default content.
    if (options.sandboxContent) {
        sandboxOptions.content = *options.sandboxContent;
    } else if (auto content =
                   sandbox::SandboxContent::FromDirectory(std::string(ORRINDALE_ASSETS_DIR) + "/sandbox")) {
        sandboxOptions.content = std::move(content).value();
    } else {
        engine::Log::Failure("TestWorld: {}", content.error());
    }
    KeepPicturesOnTheMachine(sandboxOptions.content);
    return sandboxOptions;
}

// Members initialize in the order the class declares them, so documents_ can take its database and
// its "documents" section from a finished sandbox_; a missing section becomes an empty object.
TestWorld::TestWorld(TestWorldOptions options)
    : engine_(EngineOptionsFrom(options)), log_(engine_), sandbox_(SandboxOptionsFrom(engine_, options)),
      backend_(sandbox_), documents_(engine_, sandbox_.store().database(),
                                     sandbox_.content().value("documents", engine::Json::object())) {
    // The sandbox is built before the document store that uses its database, so the link back can
    // only be made here, by pointer.
    sandbox_.SetDocuments(&documents_);
    sandbox::StartBossRespawn(engine_, documents_);
    platform::backend::SetCurrentBackend(&backend_);
    platform::ads::SetCurrentAdverts(&adverts_);
    platform::analytics::SetCurrentAnalytics(&analytics_);
    platform::iap::SetCurrentInAppPurchase(&iap_);
    iap_.SetPurchaseSink(sandbox::ReceiptSink(sandbox_, backend_));
    platform::http::SetCurrentHttp(&http_);
    platform::docdb::SetCurrentDocumentDatabase(&documents_);
    engine_.application().version = "0.1.0";
    // SignInAsGuest reads this identifier back for its login. The default "test-device" also gives
    // the games service the player "player-test-device".
    engine_.application().deviceUniqueIdentifier = options.deviceId;
    games_ = std::make_unique<sandbox::LocalGamesService>(engine_, "player-" + options.deviceId);
    platform::gamesvc::SetCurrentGamesService(games_.get());
    push_ = std::make_unique<sandbox::LocalPush>(engine_, options.deviceId);
    platform::push::SetCurrentPush(push_.get());
    wallet_ = std::make_unique<sandbox::LocalWalletConnect>(engine_, game::Settings::Current().walletAccount,
                                                            game::Settings::Current().walletSigningKey);
    platform::walletconnect::SetCurrentWalletConnect(wallet_.get());
    chat_ = std::make_unique<sandbox::ChatServer>(
        engine_, sandbox_, sandbox::ChatServerOptions{"", game::Settings::Current().chatServerKey});
    platform::chat::SetCurrentChat(chat_.get());
    if (options.gameScreens) {
        screens_ = std::make_unique<game::ScreenRegistry>(engine_.scenes(), engine_.resources());
        app::RegisterGameScreens(*screens_);
        // Duplicates can be asked for only once registration is through; each becomes a failure of
        // its own in the log.
        for (const std::string& duplicate : screens_->Duplicates())
            engine::Log::Failure("TestWorld: {}", duplicate);
    }
    if (options.gameServer) {
        // The server and the backend functions share one BattleSessions, so a session made through
        // either is seen by both. The pointer is copied to the server first and moved to the
        // functions last.
        auto battleSessions = std::make_shared<sandbox::gameserver::BattleSessions>();
        gameServer_ = std::make_unique<sandbox::gameserver::SandboxGameServer>(sandbox_, battleSessions);
        if (!gameServer_->Start())
            engine::Log::Failure("TestWorld: the sandbox game server could not start");
        sandbox::RegisterBattleSessionFunctions(sandbox_, std::move(battleSessions));
    }
}

void TestWorld::Open(const std::string& scene) {
    engine_.scenes().LoadScene(scene);
    engine_.RunFrames(1);
}

std::string TestWorld::SignInAsGuest() {
    std::string playFabId;
    // The failure callback is empty, so a refused login looks like no answer: the id stays empty
    // and the wait below runs to its limit of 1.0 instead of ending early.
    backend_.LoginWithAndroidDeviceID(
        engine_.application().deviceUniqueIdentifier, true,
        [&](const platform::backend::LoginResult& result) { playFabId = result.PlayFabId; }, {});
    engine_.RunUntil([&] { return !playFabId.empty(); }, 1.0);
    return playFabId;
}

} // namespace testing_support
