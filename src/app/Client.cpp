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
#include "platform/chat/ChatClient.h"
#include "platform/docdb/DocumentDatabase.h"
#include "platform/gamesvc/GamesServiceClient.h"
#include "platform/iap/InAppPurchaseClient.h"
#include "platform/push/PushClient.h"
#include "sandbox/backend/BattleSessionFunctions.h"
#include "sandbox/backend/BossMineFunctions.h"
#include "sandbox/backend/PurchaseFunctions.h"
#include "sandbox/backend/SandboxContent.h"
#include "sandbox/gameserver/BattleSessions.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

// Mode "w" empties the log of the previous run. The warning goes straight to stderr because the
// engine and its logger do not exist yet. A null result is allowed: the client runs on without a
// log file, and the destructor checks for it.
std::FILE* Client::OpenLog(const fs::path& dataDir) {
    std::FILE* log = std::fopen((dataDir / "client.log").string().c_str(), "w");
    if (!log)
        std::fprintf(stderr, "[Warning] the log %s cannot be written: this run keeps no log\n",
                     (dataDir / "client.log").string().c_str());
    return log;
}

engine::EngineOptions Client::EngineOptionsFor(const ClientOptions& options, std::FILE* log) {
    engine::EngineOptions engineOptions;
    // An in-memory run leaves prefsPath at its default, so no preferences file is named in the
    // data folder.
    if (!options.inMemory)
        engineOptions.prefsPath = (options.dataDir / "prefs.sqlite3").string();
    engineOptions.assetsDir = options.assetsDir;
    // Both from the engine's first line on: what goes wrong while the preferences, the sandbox and the
    // game server are being built is kept in the log and shown to whoever started the client.
    engineOptions.logEcho = log;
    engineOptions.alertEcho = stderr;
    return engineOptions;
}

// Content given in the options wins over the assets' sandbox folder; if neither can be had, the
// options keep their default content and the client still starts.
sandbox::SandboxOptions Client::SandboxOptionsFor(const ClientOptions& options) {
    sandbox::SandboxOptions sandboxOptions;
    // With no sandboxDir, a dataDir of "data" puts the database at "data/sandbox/backend.sqlite3".
    // The constructor repeats this choice for the chat's database, so change both together or the
    // two files part ways.
    const fs::path folder = options.sandboxDir.empty() ? options.dataDir / "sandbox" : options.sandboxDir;
    if (!options.inMemory)
        sandboxOptions.path = (folder / "backend.sqlite3").string();
    sandboxOptions.hashCost = sandbox::HashCost::Interactive;
    if (options.sandboxContent) {
        sandboxOptions.content = *options.sandboxContent;
    } else if (auto content = sandbox::SandboxContent::FromDirectory(options.assetsDir / "sandbox")) {
        sandboxOptions.content = std::move(content).value();
    } else {
        engine::Log::Failure("the sandbox's content could not be read ({}): the sandbox starts without title "
                             "data, accounts or catalogues",
                             content.error());
    }
    return sandboxOptions;
}

namespace {

constexpr const char* kDeviceIdFile = "device-id";
constexpr std::size_t kDeviceIdDigits = 32;

// The form DeviceId writes: 32 hexadecimal digits, and a line end.
bool WellFormedDeviceId(std::string_view id) {
    // The caller has already taken off the line end, so the length counts digits alone. Upper-case
    // digits pass as well, though DeviceId writes lower-case ones. The cast is needed because
    // isxdigit is undefined for negative char values.
    return id.size() == kDeviceIdDigits && std::all_of(id.begin(), id.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c));
           });
}

// Writes text to a file beside file and renames it into place, so that file holds either nothing or all
// of text, never a part; every step is checked.
std::optional<std::string> WriteWhole(const fs::path& file, std::string_view text) {
    // The temporary file, "device-id.tmp" for "device-id", lies in the same folder and so on the
    // same file system, which lets the rename replace the target in one step.
    const fs::path temporary = fs::path(file).concat(".tmp");
    // O_TRUNC clears whatever an interrupted earlier run left in the temporary file.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::strerror(errno);
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    std::string reason = written ? "" : std::strerror(errno);
    // The data is forced to disk before the rename; otherwise a power loss could leave the final
    // name on a file whose contents never arrived.
    if (written && ::fsync(fd) != 0) {
        written = false;
        reason = std::strerror(errno);
    }
    // close stands first in the condition so that it runs even after a failed write, and the
    // earlier reason is kept if there is one.
    if (::close(fd) != 0 && written) {
        written = false;
        reason = std::strerror(errno);
    }
    std::error_code error;
    if (written)
        fs::rename(temporary, file, error);
    if (!written || error) {
        fs::remove(temporary, error);
        return written ? error.message() : reason;
    }
    // An empty optional means success; a value is the reason for the failure.
    return std::nullopt;
}

} // namespace

// Returns the stored identifier, or makes and stores one when there is no file yet. A file that
// exists but cannot be used is an error and is never replaced, since a new identifier would turn a
// known device into a new one.
engine::Result<std::string> Client::DeviceId(const fs::path& dataDir) {
    const fs::path file = dataDir / kDeviceIdFile;
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (fs::exists(status)) {
        std::ifstream in;
        // A folder or other special file under this name is not opened, so the stream stays closed
        // and the check below reports it as unreadable.
        if (fs::is_regular_file(status))
            in.open(file, std::ios::binary);
        std::string text;
        if (in.is_open())
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.is_open() || in.bad())
            return engine::Error{
                fmt::format("the device identifier {} cannot be read: the client stops rather "
                            "than start as a new device",
                            file.string())};
        // Just one line feed is removed, and a file without one is accepted too. A file ending in
        // "\r\n" keeps its "\r", which makes 33 characters and is refused as malformed.
        if (text.ends_with('\n'))
            text.pop_back();
        if (!WellFormedDeviceId(text))
            return engine::Error{fmt::format(
                "the device identifier {} is {} (it holds {} hexadecimal digits and a line end): the client "
                "stops rather than start as a new device; the file is left as it is",
                file.string(), text.empty() ? "empty" : "malformed", kDeviceIdDigits)};
        return text;
    }
    // A missing file also sets error, and it is the one error that may lead on to a new
    // identifier.
    if (error && error != std::errc::no_such_file_or_directory)
        return engine::Error{fmt::format("the device identifier {} cannot be read ({}): the client stops",
                                         file.string(), error.message())};

    std::random_device random;
    std::string id;
    // Four 32-bit values of eight digits each give the 32 digits. The zero padding matters: 0x1f2
    // must become "000001f2", or the identifier would come out short and be refused at the next
    // start.
    for (int i = 0; i < 4; ++i)
        id += fmt::format("{:08x}", random());
    if (const auto reason = WriteWhole(file, id + "\n"))
        return engine::Error{fmt::format("the device identifier could not be written to {} ({}): the client "
                                         "stops, as it would be a new device with a new guest account at "
                                         "every start",
                                         file.string(), *reason)};
    return id;
}

// Members are initialised in the order the class declares them, so log_ must be declared before
// engine_, and engine_ and sandbox_ before documents_, which takes its database and first
// documents from the sandbox.
Client::Client(const ClientOptions& options)
    : log_(OpenLog(options.dataDir)), engine_(EngineOptionsFor(options, log_)),
      sandbox_(SandboxOptionsFor(options)), backend_(sandbox_),
      documents_(engine_, sandbox_.store().database(),
                 sandbox_.content().value("documents", engine::Json::object())) {
    // The sandbox learns of the documents only now because they are themselves built from its
    // store.
    sandbox_.SetDocuments(&documents_);
    sandbox::StartBossRespawn(engine_, documents_);
    // An identifier given in the options is used as it is, without the format check, and leaves
    // the data folder's file untouched.
    auto deviceId = options.deviceId.empty() ? DeviceId(options.dataDir) : engine::Result(options.deviceId);
    if (!deviceId) {
        startFailure_ = deviceId.error();
        engine::Log::Failure("{}", startFailure_);
        return;
    }
    auto& application = engine_.application();
    application.version = options.version;
    application.deviceUniqueIdentifier = deviceId.value();
    if (!options.tracePath.empty())
        engine_.journal().Open(options.tracePath);
    // Every run deals its chances anew; tests seed the engine's source themselves.
    engine_.random().Seed(
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    platform::backend::SetCurrentBackend(&backend_);
    platform::ads::SetCurrentAdverts(&adverts_);
    platform::analytics::SetCurrentAnalytics(&analytics_);
    platform::iap::SetCurrentInAppPurchase(&store_);
    store_.SetPurchaseSink(sandbox::ReceiptSink(sandbox_, backend_));
    // The content may have every purchase declined, so a run can show a failed payment.
    const std::string decline = sandbox_.content()
                                    .value("appStore", engine::Json::object())
                                    .value("declineEveryPurchase", std::string());
    if (!decline.empty()) {
        if (const auto reason = sandbox::RecordingStore::ReasonNamed(decline))
            store_.DeclineEveryPurchase(*reason);
        else
            engine::Log::Error("The sandbox's appStore.declineEveryPurchase \"{}\" is no purchase failure",
                               decline);
    }
    platform::http::SetCurrentHttp(&http_);
    platform::mail::SetCurrentMail(&mail_);
    platform::docdb::SetCurrentDocumentDatabase(&documents_);
    // Each device has its own games-service account.
    games_ =
        std::make_unique<sandbox::LocalGamesService>(engine_, "player-" + application.deviceUniqueIdentifier);
    platform::gamesvc::SetCurrentGamesService(games_.get());
    push_ = std::make_unique<sandbox::LocalPush>(engine_, application.deviceUniqueIdentifier);
    platform::push::SetCurrentPush(push_.get());
    // Added before Start loads the login scene, so that the journal has the first scene too.
    engine_.scenes().sceneLoaded.Add([](engine::Scene& scene, engine::LoadSceneMode mode) {
        engine::Journal::Write("scene",
                               {{"name", scene.name()},
                                {"mode", mode == engine::LoadSceneMode::Single ? "single" : "additive"}});
    });
    // Settings must be loaded before the wallet and the chat server are made, as both take their
    // values from Settings::Current().
    game::Settings::Load(engine_.resources());
    game::MailSettings::Load(options.dataDir);
    wallet_ = std::make_unique<sandbox::LocalWalletConnect>(engine_, game::Settings::Current().walletAccount,
                                                            game::Settings::Current().walletSigningKey);
    platform::walletconnect::SetCurrentWalletConnect(wallet_.get());
    sandbox::ChatServerOptions chatOptions;
    if (!options.inMemory) {
        const fs::path folder = options.sandboxDir.empty() ? options.dataDir / "sandbox" : options.sandboxDir;
        chatOptions.path = (folder / "chat.sqlite3").string();
    }
    chatOptions.serverKey = game::Settings::Current().chatServerKey;
    chat_ = std::make_unique<sandbox::ChatServer>(engine_, sandbox_, std::move(chatOptions));
    platform::chat::SetCurrentChat(chat_.get());
    engine_.localization().Load();
    app::RegisterGameScreens(screens_);
    // Every duplicate is logged, and startFailure_ keeps the last one.
    for (const std::string& duplicate : screens_.Duplicates()) {
        startFailure_ = "the game's screens do not register cleanly: " + duplicate;
        engine::Log::Failure("{}", startFailure_);
    }
    if (!startFailure_.empty())
        return;

    // The game server and the backend functions share this one object, so battle sessions recorded
    // through one are visible to the other.
    auto battleSessions = std::make_shared<sandbox::gameserver::BattleSessions>();
    gameServer_ = std::make_unique<sandbox::gameserver::SandboxGameServer>(sandbox_, battleSessions);
    // A game server that does not start is no start failure: the rest of the client stays usable.
    if (!gameServer_->Start())
        engine::Log::Failure("The sandbox game server could not start: battles are refused");
    sandbox::RegisterBattleSessionFunctions(sandbox_, std::move(battleSessions));
}

// This body runs before the members are destroyed, so the logger still exists and can let go of
// the file. Were the file closed first, anything the engine logged while shutting down would be
// written to a closed stream.
Client::~Client() {
    engine_.logger().SetEcho(nullptr);
    engine_.logger().SetAlertEcho(nullptr);
    if (log_)
        std::fclose(log_);
}

// Call this only when startFailure_ is empty, as nothing here checks it. Alerts raised during the
// LoadScene call itself still reach stderr.
void Client::Start() {
    engine_.scenes().LoadScene(game::kLoginScene);
    // From here on the log file alone holds the warnings: the screen is the front end's.
    engine_.logger().SetAlertEcho(nullptr);
}

} // namespace app
