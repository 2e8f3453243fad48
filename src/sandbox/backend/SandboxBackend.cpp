/*
 * Answers the game's account, data, inventory, character and script calls from a local store. A
 * typical call checks its input, enters Run, turns the session ticket into a player id with
 * Authenticate and then works on store_; returning a refusal from inside Run ends the operation.
 * Successful logins meet in StartSession, which stores the digest that Authenticate later looks
 * up. Scripts and functions pass through Dispatch, and their document writes are committed after
 * the store's own transaction, so the order of those two steps must stay.
 */
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxBackendRun.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "sandbox/backend/AccessFunctions.h"
#include "sandbox/backend/AccountFunctions.h"
#include "sandbox/backend/AccountRules.h"
#include "sandbox/backend/AdvertFunctions.h"
#include "sandbox/backend/ArenaChestFunctions.h"
#include "sandbox/backend/BattlePassFunctions.h"
#include "sandbox/backend/BattleSessionFunctions.h"
#include "sandbox/backend/BossMineFunctions.h"
#include "sandbox/backend/CampaignFunctions.h"
#include "sandbox/backend/CheckInFunctions.h"
#include "sandbox/backend/ChestFunctions.h"
#include "sandbox/backend/DailyLoginFunctions.h"
#include "sandbox/backend/DailyMissionFunctions.h"
#include "sandbox/backend/DataLimits.h"
#include "sandbox/backend/ErrorTable.h"
#include "sandbox/backend/EventFunctions.h"
#include "sandbox/backend/ForgeFunctions.h"
#include "sandbox/backend/FormationFunctions.h"
#include "sandbox/backend/GuildFunctions.h"
#include "sandbox/backend/HeroFunctions.h"
#include "sandbox/backend/LoginLockout.h"
#include "sandbox/backend/MapFunctions.h"
#include "sandbox/backend/MiniGameFunctions.h"
#include "sandbox/backend/MintFunctions.h"
#include "sandbox/backend/MissionFunctions.h"
#include "sandbox/backend/PasswordHash.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/PurchaseFunctions.h"
#include "sandbox/backend/RedeemFunctions.h"
#include "sandbox/backend/ShardChestFunctions.h"
#include "sandbox/backend/ShopFunctions.h"
#include "sandbox/backend/SmeltFunctions.h"
#include "sandbox/backend/SpinWheelFunctions.h"
#include "sandbox/backend/TimerFunctions.h"
#include "sandbox/backend/TownQuestFunctions.h"
#include "sandbox/backend/TownShopFunctions.h"
#include "sandbox/backend/UnderworldFunctions.h"
#include "sandbox/backend/VipFunctions.h"
#include "sandbox/backend/WalletFunctions.h"
#include "sandbox/docdb/DocumentTransaction.h"
#include "sandbox/gamesvc/LocalGamesService.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <functional>
#include <limits>

namespace sandbox {

using platform::backend::EntityKey;
using platform::backend::LoginInfoRequest;
using platform::backend::RevisionSelection;

namespace {

// The general message of the parameter refusals; which field is wrong, and why, stands in the
// details beside it.
constexpr const char* kInvalidParams = "Invalid input parameters";

// Builds a refusal with one field and one reason. Calls that can find several bad fields at once,
// such as the password logins, collect an ErrorDetails list themselves.
BackendError InvalidParams(std::string field, std::string reason) {
    return Refusal(ErrorName::InvalidParams, kInvalidParams, {{std::move(field), {std::move(reason)}}});
}

BackendError NotAuthenticated() {
    return Refusal(ErrorName::NotAuthenticated, "This call needs a signed-in player: log in first");
}

BackendError CharacterNotFound(std::string_view characterId) {
    return Refusal(ErrorName::CharacterNotFound, "The player has no character " + std::string(characterId));
}

BackendError AccountNotFound() {
    return Refusal(ErrorName::AccountNotFound, "User not found");
}

// An identity that is no valid UTF-8 could not have crossed a hosted service's JSON request.
std::optional<BackendError> InvalidIdentity(std::string_view field, std::string_view identity) {
    // The field name becomes both the key of the detail and part of its sentence, so callers pass
    // the request's own name for it, such as "CustomId".
    if (identity.empty())
        return InvalidParams(std::string(field), "The " + std::string(field) + " is required.");
    if (!AccountRules::ValidText(identity))
        return InvalidParams(std::string(field), "The " + std::string(field) + " is not valid UTF-8.");
    return std::nullopt;
}

BackendError AccountLocked(std::int64_t seconds) {
    return Refusal(
        ErrorName::AccountLocked,
        fmt::format("Too many wrong passwords for this account: try again in {} seconds", seconds));
}

} // namespace

// Opens the store, reads the content and registers the functions. A store that cannot be opened
// does not stop construction: the backend then works in memory.
SandboxBackend::SandboxBackend(SandboxOptions options)
    : hashCost_(options.hashCost), content_(std::move(options.content)) {
    try {
        store_ = std::make_unique<SandboxStore>(options.path);
        // Set after the store has opened, so a throw above skips it. A store that opened in memory
        // is not durable either.
        durable_ = !store_->database().inMemory();
    } catch (const std::exception& error) {
        engine::Log::Failure("the sandbox's accounts and data in {} cannot be used ({}): kept in memory for "
                             "this run; the file is left as it is",
                             options.path, error.what());
        // The empty path asks for a store in memory. This second construction lies outside the
        // try, so an exception from it leaves the constructor.
        store_ = std::make_unique<SandboxStore>("");
    }
    // Content of another kind, null included, becomes an empty object, so the steps below have an
    // object to read.
    if (!content_.is_object())
        content_ = engine::Json::object();
    economy_ = EconomyContent(content_);
    ApplyContent();
    // The registrations from here on receive this backend before its constructor has ended, so
    // store_, content_ and economy_ have to be in place first. A new one belongs in this list.
    AccessFunctions::Register(functions_);
    RegisterTimerFunctions(*this);
    RegisterBattleSessionFunctions(*this);
    RegisterMissionFunctions(*this);
    RegisterHeroFunctions(*this);
    RegisterSmeltFunctions(*this);
    RegisterFormationFunctions(*this);
    RegisterCampaignFunctions(*this);
    RegisterRedeemFunctions(*this);
    RegisterAccountFunctions(*this);
    RegisterShopFunctions(*this);
    RegisterPurchaseFunctions(*this);
    RegisterChestFunctions(*this);
    RegisterVipFunctions(*this);
    RegisterTownShopFunctions(*this);
    RegisterWalletFunctions(*this);
    RegisterMintFunctions(*this);
    RegisterTownQuestFunctions(*this);
    RegisterDailyMissionFunctions(*this);
    RegisterAdvertFunctions(*this);
    RegisterCheckInFunctions(*this);
    RegisterShardChestFunctions(*this);
    RegisterArenaChestFunctions(*this);
    RegisterForgeFunctions(*this);
    RegisterMiniGameFunctions(*this);
    RegisterMapFunctions(*this);
    RegisterUnderworldFunctions(*this);
    RegisterDailyLoginFunctions(*this);
    RegisterSpinWheelFunctions(*this);
    RegisterBattlePassFunctions(*this);
    RegisterEventFunctions(*this);
    RegisterBossMineRows(*this);
    RegisterGuildFunctions(*this);
}

SandboxBackend::~SandboxBackend() = default;

engine::UtcTime SandboxBackend::Now() {
    // With an engine running, its clock decides, so session ages and the times written to the
    // store follow the engine's time. Without one, the system clock is used.
    if (engine::Engine* engine = engine::Engine::CurrentOrNull())
        return engine->clock().system().UtcNow();
    return engine::SystemClock::now();
}

// Turns a session ticket into the player id it was issued for. It reads the store without a Run of
// its own, so callers use it inside theirs, normally as the first step.
Reply<std::string> SandboxBackend::Authenticate(std::string_view ticket) {
    if (ticket.empty())
        return NotAuthenticated();
    // The store holds digests, not tickets, so the ticket is digested just as StartSession did it.
    const auto session = store_->FindSession(PasswordHash::Digest(ticket));
    // A session exactly kSessionLifetime old has already ended. An unknown ticket and an expired
    // one get the same refusal, and a successful check does not extend the session.
    if (!session || Now() - session->created >= kSessionLifetime)
        return NotAuthenticated();
    return session->playFabId;
}

// Authenticate for code that is not inside a Run. Every failure, a store error included, becomes
// none, so the caller cannot tell an expired ticket from a failed read.
std::optional<std::string> SandboxBackend::PlayerOfSession(std::string_view ticket) {
    auto player = Run<std::string>("PlayerOfSession", [&] { return Authenticate(ticket); });
    if (!player)
        return std::nullopt;
    return std::move(player).value();
}

// Builds the account's public description. The linked identities are not part of Account and are
// looked up in the store here, so this has to run inside the caller's Run.
SandboxBackend::UserAccountInfo SandboxBackend::AccountInfoOf(const Account& account) {
    UserAccountInfo info;
    info.PlayFabId = account.playFabId;
    info.Username = account.username;
    info.Email = account.email;
    // One lookup feeds two fields: whether an identity is present sets googleLinked, and its code
    // gives the name.
    const auto google = store_->IdentityOf(account.playFabId, IdentityKind::Google);
    info.googleLinked = google.has_value();
    // As a hosted backend reports them: the device of a device login, the name of the games account.
    info.GoogleName = google ? LocalGamesService::AccountOfCode(*google) : std::string();
    // An account without a device identity reports an empty id.
    info.AndroidDeviceId = store_->IdentityOf(account.playFabId, IdentityKind::Device).value_or("");
    info.TitleInfo.DisplayName = account.displayName;
    info.TitleInfo.Created = account.created;
    return info;
}

// The common end of every successful login and registration: it makes a ticket, stores its session
// and fills the result. It writes to the store, so it belongs in the same Run as the steps that
// led to it.
SandboxBackend::LoginResult SandboxBackend::StartSession(const Account& account, bool newlyCreated,
                                                         bool withAccountInfo) {
    LoginResult result;
    result.PlayFabId = account.playFabId;
    // The player id in front is no secret and repeats at each login; the random part is what makes
    // one ticket differ from the next.
    result.SessionTicket = account.playFabId + "-" + PasswordHash::RandomHex(16);
    result.entityKey = EntityKey{account.entityId, std::string(kEntityType)};
    result.NewlyCreated = newlyCreated;
    // The account info costs further lookups, so it is gathered just for callers that ask.
    if (withAccountInfo)
        result.AccountInfo = AccountInfoOf(account);
    // The digest must be of the very text that is returned, or the player could not use the
    // ticket. Earlier sessions of the account are not ended here.
    store_->AddSession(PasswordHash::Digest(result.SessionTicket), account.playFabId, Now());
    return result;
}

// ---- Logins ----

Reply<SandboxBackend::LoginResult> SandboxBackend::LoginWithIdentity(IdentityKind kind,
                                                                     std::string_view identity,
                                                                     bool createAccount,
                                                                     bool withAccountInfo) {
    // Finding, creating and linking share one transaction, so a failure part of the way does not
    // leave an account that no identity leads to. A known identity gives NewlyCreated false, a new
    // one true.
    return Run<LoginResult>("login", [&]() -> Reply<LoginResult> {
        if (const auto owner = store_->FindIdentity(kind, identity)) {
            // An identity whose account is gone is answered as not found. It does not fall through
            // to creating another account, even when createAccount is set.
            const auto account = store_->FindAccount(*owner);
            if (!account)
                return AccountNotFound();
            return StartSession(*account, false, withAccountInfo);
        }
        if (!createAccount)
            return AccountNotFound();
        // The account comes first because the link needs its new playFabId.
        const Account account = store_->CreateAccount(Now());
        store_->LinkIdentity(kind, identity, account.playFabId);
        return StartSession(account, true, withAccountInfo);
    });
}

Reply<SandboxBackend::LoginResult> SandboxBackend::LoginWithAndroidDeviceID(std::string_view deviceId,
                                                                            bool createAccount) {
    // Checked before Run, so a malformed identity neither opens a transaction nor creates an
    // account.
    if (auto refused = InvalidIdentity("AndroidDeviceId", deviceId))
        return *refused;
    return LoginWithIdentity(IdentityKind::Device, deviceId, createAccount);
}

Reply<SandboxBackend::LoginResult> SandboxBackend::LoginWithCustomID(std::string_view customId,
                                                                     bool createAccount) {
    if (auto refused = InvalidIdentity("CustomId", customId))
        return *refused;
    return LoginWithIdentity(IdentityKind::Custom, customId, createAccount);
}

Reply<SandboxBackend::LoginResult>
SandboxBackend::LoginWithGoogleAccount(std::string_view serverAuthCode, bool createAccount,
                                       const LoginInfoRequest& infoRequest) {
    if (auto refused = InvalidIdentity("ServerAuthCode", serverAuthCode))
        return *refused;
    // The code itself serves as the identity: the same code finds the same account again, and
    // another code counts as another player. This route passes on the request's wish for account
    // info.
    return LoginWithIdentity(IdentityKind::Google, serverAuthCode, createAccount,
                             infoRequest.GetUserAccountInfo);
}

Reply<SandboxBackend::LoginResult> SandboxBackend::LoginWithApple(std::string_view identityToken) {
    // A missing or malformed token has an error name of its own here, where the other identity
    // logins answer InvalidParams.
    if (identityToken.empty() || !AccountRules::ValidText(identityToken))
        return Refusal(ErrorName::InvalidIdentityToken, "The identity token is missing or not valid");
    // The stand-in has no sign-in of its own to ask, so a token is the identity and a new one makes an
    // account, as the games-service route does.
    return LoginWithIdentity(IdentityKind::Apple, identityToken, true);
}

Reply<SandboxBackend::LoginResult> SandboxBackend::LoginWithTwitch(bool) {
    // Answered without touching the store; the flag is ignored, so it makes no difference whether
    // an account was to be created.
    return Refusal(ErrorName::NotImplemented, "Twitch sign-in is not available for this title");
}

// The shared path of the user name and email logins, in three steps: a Run finds the account and
// its lockout, the password is verified between transactions, and a second Run records the
// outcome. The caller supplies the lookup and the refusal for a wrong password, since both depend
// on the route.
Reply<SandboxBackend::LoginResult>
SandboxBackend::LoginWithPassword(std::string_view operation,
                                  const std::function<std::optional<Account>()>& findAccount,
                                  std::string_view password, BackendError wrongPassword) {
    // Carries what the first transaction read out to the code after it.
    struct Found {
        Account account;
        std::int64_t lockedSeconds = 0;
    };
    auto found = Run<Found>(operation, [&]() -> Reply<Found> {
        // The lookup is passed as a function, not as its result, so that it reads the store inside
        // this Run.
        auto account = findAccount();
        if (!account)
            return AccountNotFound();
        // Worked out before the account is moved into Found below, because it needs the account's
        // id.
        const std::int64_t seconds = LoginLockout::SecondsLeft(*store_, account->playFabId, Now());
        return Found{std::move(*account), seconds};
    });
    if (!found)
        return found.error();
    const Account& account = found.value().account;
    // A locked account is refused before its password is looked at: even the right password fails
    // until the time is over, and the attempt is not counted as a further failure.
    if (found.value().lockedSeconds > 0)
        return AccountLocked(found.value().lockedSeconds);
    // Verified outside any transaction: the hash takes a while, and holds no lock meanwhile.
    if (!PasswordHash::Verify(account.passwordHash, password)) {
        // Counted in a transaction of its own, which the refusal does not roll back.
        Run<Done>(operation, [&]() -> Reply<Done> {
            // Counted against the account's id and not the name typed, so wrong passwords by user
            // name and by email add up on the same account.
            LoginLockout::RecordFailure(*store_, account.playFabId, Now());
            return Done{};
        });
        return wrongPassword;
    }
    return Run<LoginResult>(operation, [&]() -> Reply<LoginResult> {
        // The success is recorded in the same transaction that adds the session, so neither is
        // kept without the other.
        LoginLockout::RecordSuccess(*store_, account.playFabId);
        return StartSession(account, false, false);
    });
}

Reply<SandboxBackend::LoginResult> SandboxBackend::LoginWithPlayFab(std::string_view username,
                                                                    std::string_view password) {
    // Both fields are checked before answering, so one reply can name both: an empty user name
    // with an empty password gives two entries.
    ErrorDetails missing;
    if (username.empty())
        missing.push_back({"Username", {"The user name is required."}});
    else if (!AccountRules::ValidText(username))
        missing.push_back({"Username", {"The user name is not valid UTF-8."}});
    if (password.empty())
        missing.push_back({"Password", {"The password is required."}});
    else if (!AccountRules::ValidText(password))
        missing.push_back({"Password", {"The password is not valid UTF-8."}});
    if (!missing.empty())
        return Refusal(ErrorName::InvalidParams, kInvalidParams, std::move(missing));
    // The refusal for a wrong password is the same whichever part of the password is wrong, while
    // an unknown user name is answered with AccountNotFound by LoginWithPassword.
    return LoginWithPassword(
        "LoginWithPlayFab", [&] { return store_->FindAccountByUsername(username); }, password,
        Refusal(ErrorName::InvalidUsernameOrPassword, "Invalid username or password"));
}

Reply<SandboxBackend::LoginResult> SandboxBackend::LoginWithEmailAddress(std::string_view email,
                                                                         std::string_view password) {
    ErrorDetails missing;
    // The form of the address is tested here, and an empty one fails the same way, so it needs no
    // entry of its own as the user name does.
    if (!AccountRules::PlausibleEmail(email))
        missing.push_back({"Email", {"Email address is not valid."}});
    if (password.empty())
        missing.push_back({"Password", {"The password is required."}});
    else if (!AccountRules::ValidText(password))
        missing.push_back({"Password", {"The password is not valid UTF-8."}});
    if (!missing.empty())
        return Refusal(ErrorName::InvalidParams, kInvalidParams, std::move(missing));
    // Differs from the user name route in the lookup and the error name; lockout and session
    // handling are the same code.
    return LoginWithPassword(
        "LoginWithEmailAddress", [&] { return store_->FindAccountByEmail(email); }, password,
        Refusal(ErrorName::InvalidEmailOrPassword, "Invalid email address or password"));
}

// ---- Registration and linking ----

Reply<SandboxBackend::RegisterResult> SandboxBackend::RegisterPlayFabUser(std::string_view username,
                                                                          std::string_view password,
                                                                          std::string_view email) {
    // These rules need no store, so a request that breaks them is refused before a transaction
    // opens.
    if (ErrorDetails details = AccountRules::Check(username, password, email); !details.empty())
        return Refusal(ErrorName::InvalidParams, kInvalidParams, std::move(details));
    return Run<RegisterResult>("RegisterPlayFabUser", [&]() -> Reply<RegisterResult> {
        // The name and address are tested in the same transaction that later writes them, so the
        // answer still holds at the write. If both are taken, the user name is reported.
        if (store_->FindAccountByUsername(username))
            return Refusal(ErrorName::UsernameNotAvailable, "The user name is not available");
        if (store_->FindAccountByEmail(email))
            return Refusal(ErrorName::EmailAddressNotAvailable, "The email address is not available");
        // Hashed before the account is created, so a failed hash leaves nothing behind, and after
        // the availability tests, so a taken name does not cost the slow hash.
        const auto hash = PasswordHash::Hash(password, hashCost_);
        if (!hash)
            return Refusal(ErrorName::InternalServerError, "The backend could not complete the request");
        Account account = store_->CreateAccount(Now());
        store_->SetCredentials(account.playFabId, username, email, *hash);
        // SetCredentials wrote to the store, not to this copy, and the result below takes the user
        // name from the copy.
        account.username = username;
        account.email = email;
        // Registering signs the player in as well: the ticket in the result works at once, with no
        // separate login.
        const LoginResult login = StartSession(account, true, false);
        return RegisterResult{login.PlayFabId, login.SessionTicket, account.username, login.entityKey};
    });
}

Reply<Done> SandboxBackend::SendAccountRecoveryEmail(std::string_view email,
                                                     std::string_view emailTemplateId) {
    if (!AccountRules::PlausibleEmail(email))
        return InvalidParams("Email", "Email address is not valid.");
    return Run<Done>("SendAccountRecoveryEmail", [&]() -> Reply<Done> {
        // An unknown address is no error. The caller gets the same Done either way, and the record
        // differs by its empty player id.
        const auto account = store_->FindAccountByEmail(email);
        // No mail is sent; the request is noted in recoveryMails_, a list held in memory apart
        // from the store.
        recoveryMails_.push_back(RecoveryMail{std::string(email), std::string(emailTemplateId),
                                              account ? account->playFabId : std::string(), Now()});
        return Done{};
    });
}

// Gives a signed-in account that was made through an identity a user name and password. The player
// id stays the same, so the data and characters stored under it remain.
Reply<Done> SandboxBackend::AddUsernamePassword(std::string_view ticket, std::string_view username,
                                                std::string_view email, std::string_view password) {
    return Run<Done>("AddUsernamePassword", [&]() -> Reply<Done> {
        // Comes before the field rules, so a caller without a valid session hears NotAuthenticated
        // even if the fields are wrong too.
        const auto player = Authenticate(ticket);
        if (!player)
            return player.error();
        if (ErrorDetails details = AccountRules::Check(username, password, email); !details.empty())
            return Refusal(ErrorName::InvalidParams, kInvalidParams, std::move(details));
        const auto account = store_->FindAccount(player.value());
        if (!account)
            return AccountNotFound();
        // An empty user name marks an account that has no credentials yet. This makes the call
        // usable once per account: it cannot rename a player or replace a password.
        if (!account->username.empty())
            return Refusal(ErrorName::AccountAlreadyLinked,
                           "This account already has a user name and password");
        if (store_->FindAccountByUsername(username))
            return Refusal(ErrorName::UsernameNotAvailable, "The user name is not available");
        // An address that already belongs to this same account is accepted. The user name test
        // above needs no such exception, because this account has no name at this point.
        if (const auto owner = store_->FindAccountByEmail(email);
            owner && owner->playFabId != account->playFabId)
            return Refusal(ErrorName::EmailAddressNotAvailable, "The email address is not available");
        // The last step that can refuse, placed before the write and after the cheaper tests.
        const auto hash = PasswordHash::Hash(password, hashCost_);
        if (!hash)
            return Refusal(ErrorName::InternalServerError, "The backend could not complete the request");
        store_->SetCredentials(account->playFabId, username, email, *hash);
        return Done{};
    });
}

Reply<Done> SandboxBackend::LinkGoogleAccount(std::string_view ticket, std::string_view serverAuthCode) {
    return Run<Done>("LinkGoogleAccount", [&]() -> Reply<Done> {
        const auto player = Authenticate(ticket);
        if (!player)
            return player.error();
        if (serverAuthCode.empty())
            return InvalidParams("ServerAuthCode", "The server authorisation code is required.");
        // The owner of the code is looked up first, which separates three cases: linked to this
        // player, which succeeds without a write; linked to another, which is refused; and not
        // linked, which goes on to the next test.
        if (const auto owner = store_->FindIdentity(IdentityKind::Google, serverAuthCode)) {
            if (*owner == player.value())
                return Done{}; // linked already, to this very account
            return Refusal(ErrorName::LinkedAccountAlreadyClaimed,
                           "This games-service account is already linked to another player");
        }
        // The code is free, but the player may hold a different one. A player has at most one
        // games-service link through this call, and a second code does not replace the first.
        if (store_->IdentityOf(player.value(), IdentityKind::Google))
            return Refusal(ErrorName::AccountAlreadyLinked,
                           "This account is already linked to another games-service account");
        store_->LinkIdentity(IdentityKind::Google, serverAuthCode, player.value());
        return Done{};
    });
}

Reply<SandboxBackend::UserAccountInfo> SandboxBackend::GetAccountInfo(std::string_view ticket) {
    return Run<UserAccountInfo>("GetAccountInfo", [&]() -> Reply<UserAccountInfo> {
        const auto player = Authenticate(ticket);
        if (!player)
            return player.error();
        // A valid session proves a player id, not that the account can still be found, so that is
        // tested apart.
        const auto account = store_->FindAccount(player.value());
        if (!account)
            return AccountNotFound();
        return AccountInfoOf(*account);
    });
}

Reply<platform::backend::UpdateUserTitleDisplayNameResult>
SandboxBackend::UpdateUserTitleDisplayName(std::string_view ticket, std::string_view displayName) {
    using Result = platform::backend::UpdateUserTitleDisplayNameResult;
    return Run<Result>("UpdateUserTitleDisplayName", [&]() -> Reply<Result> {
        const auto player = Authenticate(ticket);
        if (!player)
            return player.error();
        // Tested before the naming rules, which judge characters and so need well-formed text; it
        // also gives the caller the more exact reason.
        if (!AccountRules::ValidText(displayName))
            return InvalidParams("DisplayName", "Display name is not valid UTF-8.");
        if (!AccountRules::ValidDisplayName(displayName))
            return InvalidParams("DisplayName",
                                 "Display name must be 3 to 25 characters, with no control characters "
                                 "and no blank at either end.");
        // The player's own name is no conflict, so setting the same name again succeeds.
        if (const auto owner = store_->FindAccountByDisplayName(displayName);
            owner && owner->playFabId != player.value())
            return Refusal(ErrorName::NameNotAvailable, "Name not available");
        // Looked up just before the write, so a name is not set for an account that does not
        // exist.
        if (!store_->FindAccount(player.value()))
            return AccountNotFound();
        store_->SetDisplayName(player.value(), displayName);
        return Result{std::string(displayName)};
    });
}

Reply<Done> SandboxBackend::SetProfileLanguage(std::string_view ticket, const EntityKey& entity,
                                               std::string_view language, std::int32_t expectedVersion) {
    return Run<Done>("SetProfileLanguage", [&]() -> Reply<Done> {
        const auto player = Authenticate(ticket);
        if (!player)
            return player.error();
        const auto account = store_->FindAccount(player.value());
        if (!account)
            return AccountNotFound();
        // Id and type must both match the caller's own entity; naming another player's profile is
        // refused as a wrong parameter.
        if (entity.Id != account->entityId || entity.Type != kEntityType)
            return InvalidParams("Entity", "The entity is not the signed-in player's.");
        // "en-US" passes with 5 characters; "en_US" fails on the underscore, and an empty code
        // fails on its length.
        const bool plain = !language.empty() && language.size() <= 16 &&
                           std::all_of(language.begin(), language.end(), [](char c) {
                               // The cast is needed because isalnum is undefined for negative
                               // values, which a plain char can hold for bytes above 127.
                               return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
                           });
        if (!plain)
            return InvalidParams("Language", "A language code is 1 to 16 letters, digits or '-'.");
        if (expectedVersion < 0)
            return InvalidParams("ExpectedVersion", "The expected version must not be negative.");
        // Kept as internal data under a fixed key, so it does not appear among the user data that
        // GetUserData returns and UpdateUserData changes.
        store_->SetData(account->playFabId, DataKind::Internal, kProfileLanguageKey, language, "Private",
                        Now());
        return Done{};
    });
}

// ---- Data ----

Reply<SandboxBackend::UserData> SandboxBackend::GetUserData(std::string_view ticket,
                                                            const std::vector<std::string>& keys,
                                                            const std::optional<std::string>& playFabId) {
    return Run<UserData>("GetUserData", [&]() -> Reply<UserData> {
        const auto player = Authenticate(ticket);
        if (!player)
            return player.error();
        // An empty id means the same as none: the caller's own data.
        const std::string target = playFabId && !playFabId->empty() ? *playFabId : player.value();
        const bool own = target == player.value();
        // Without this, a mistyped id would look like a player who has no data. The caller's own
        // id skips the lookup.
        if (!own && !store_->FindAccount(target))
            return AccountNotFound();
        // The last argument is true just when the data belongs to another player, so the store can
        // treat that read differently.
        return store_->GetData(target, DataKind::User, keys, !own);
    });
}

Reply<SandboxBackend::UserData> SandboxBackend::GetUserReadOnlyData(std::string_view ticket,
                                                                    const std::vector<std::string>& keys) {
    return Run<UserData>("GetUserReadOnlyData", [&]() -> Reply<UserData> {
        const auto player = Authenticate(ticket);
        if (!player)
            return player.error();
        // Takes no target player, so this call reads the caller's own entries and nobody else's.
        return store_->GetData(player.value(), DataKind::ReadOnly, keys);
    });
}

Reply<Done> SandboxBackend::UpdateUserData(std::string_view ticket,
                                           const std::vector<std::pair<std::string, std::string>>& data) {
    return Run<Done>("UpdateUserData", [&]() -> Reply<Done> {
        const auto player = Authenticate(ticket);
        if (!player)
            return player.error();
        // The batch is checked as a whole against the data already stored, before the first write,
        // so a refused batch changes nothing.
        if (auto refused =
                DataLimits::CheckWrite(store_->GetData(player.value(), DataKind::User), data, true))
            return *refused;
        // Taken once, so the entries of one batch carry the same time.
        const engine::UtcTime now = Now();
        for (const auto& [key, value] : data) {
            // An empty value removes its key: {"a": "1", "b": ""} sets a and deletes b. A key that
            // the batch does not name stays as it is.
            if (value.empty())
                store_->RemoveData(player.value(), DataKind::User, key);
            else
                store_->SetData(player.value(), DataKind::User, key, value, "Private", now);
        }
        return Done{};
    });
}

Reply<SandboxBackend::TitleData> SandboxBackend::GetTitleData(std::string_view ticket,
                                                              const std::vector<std::string>& keys) {
    return Run<TitleData>("GetTitleData", [&]() -> Reply<TitleData> {
        const auto player = Authenticate(ticket);
        if (!player)
            return player.error();
        // Title data belongs to no player; the ticket decides whether the caller may read, not
        // what is returned.
        return store_->GetTitleData(keys);
    });
}

Reply<std::vector<SandboxBackend::StatisticValue>>
SandboxBackend::GetPlayerStatistics(std::string_view ticket, const std::vector<std::string>& names) {
    return Run<std::vector<StatisticValue>>("GetPlayerStatistics",
                                            [&]() -> Reply<std::vector<StatisticValue>> {
                                                const auto player = Authenticate(ticket);
                                                if (!player)
                                                    return player.error();
                                                // Statistics are read for the signed-in player; the
                                                // call has no way to name another.
                                                return store_->GetStatistics(player.value(), names);
                                            });
}

Reply<engine::UtcTime> SandboxBackend::GetTime(std::string_view ticket) {
    return Run<engine::UtcTime>("GetTime", [&]() -> Reply<engine::UtcTime> {
        const auto player = Authenticate(ticket);
        if (!player)
            return player.error();
        // The same clock that dates sessions and data, so a client can compare this time with the
        // stored ones.
        return Now();
    });
}

Reply<Done> SandboxBackend::RegisterPushToken(std::string_view ticket, std::string_view deviceToken) {
    return Run<Done>("AndroidDevicePushNotificationRegistration", [&]() -> Reply<Done> {
        const auto player = Authenticate(ticket);
        if (!player)
            return player.error();
        // One token per player: a later registration, from another device too, replaces the
        // earlier one. The map lives in memory, not in the store.
        pushTokens_[player.value()] = std::string(deviceToken);
        return Done{};
    });
}

// ---- Inventory, catalogues and stores ----

Reply<SandboxBackend::GetUserInventoryResult> SandboxBackend::GetUserInventory(std::string_view ticket) {
    return Run<GetUserInventoryResult>("GetUserInventory", [&]() -> Reply<GetUserInventoryResult> {
        const auto player = Authenticate(ticket);
        if (!player)
            return player.error();
        // The inventory view is made afresh for each call from the player id and the current time,
        // so nothing is carried from one call to the next.
        return PlayerInventoryStore(*store_, economy_, player.value(), Now()).Inventory();
    });
}

Reply<std::vector<SandboxBackend::CatalogItem>>
SandboxBackend::GetCatalogItems(std::string_view ticket, std::string_view catalogVersion) {
    return Run<std::vector<CatalogItem>>("GetCatalogItems", [&]() -> Reply<std::vector<CatalogItem>> {
        const auto player = Authenticate(ticket);
        if (!player)
            return player.error();
        // An unknown catalogue is no error and gives an empty list, whereas GetStoreItems refuses
        // an unknown store. The answer holds a copy, apart from economy_.
        const auto* catalog = economy_.FindCatalog(catalogVersion);
        return catalog ? *catalog : std::vector<CatalogItem>();
    });
}

Reply<SandboxBackend::GetStoreItemsResult> SandboxBackend::GetStoreItems(std::string_view ticket,
                                                                         std::string_view catalogVersion,
                                                                         std::string_view storeId) {
    return Run<GetStoreItemsResult>("GetStoreItems", [&]() -> Reply<GetStoreItemsResult> {
        const auto player = Authenticate(ticket);
        if (!player)
            return player.error();
        // Null covers an unknown catalogue as well as a store missing from a known one; the
        // refusal names both, so either mistake can be seen.
        const auto* store = economy_.FindStore(catalogVersion, storeId);
        if (!store)
            return Refusal(ErrorName::StoreNotFound, "The catalogue \"" + std::string(catalogVersion) +
                                                         "\" has no store \"" + std::string(storeId) + "\"");
        return GetStoreItemsResult{std::string(catalogVersion), std::string(storeId), *store};
    });
}

Reply<SandboxBackend::ConsumeItemResult> SandboxBackend::ConsumeItem(std::string_view ticket,
                                                                     std::string_view itemInstanceId,
                                                                     std::int32_t consumeCount) {
    return Run<ConsumeItemResult>("ConsumeItem", [&]() -> Reply<ConsumeItemResult> {
        const auto player = Authenticate(ticket);
        if (!player)
            return player.error();
        // The player id comes from the ticket, so an instance is looked for in the caller's own
        // inventory. Refusals of the inventory pass through unchanged.
        return PlayerInventoryStore(*store_, economy_, player.value(), Now())
            .ConsumeItem(itemInstanceId, consumeCount);
    });
}

// ---- Characters ----

Reply<std::vector<SandboxBackend::CharacterResult>>
SandboxBackend::GetAllUsersCharacters(std::string_view ticket) {
    return Run<std::vector<CharacterResult>>("GetAllUsersCharacters",
                                             [&]() -> Reply<std::vector<CharacterResult>> {
                                                 const auto player = Authenticate(ticket);
                                                 if (!player)
                                                     return player.error();
                                                 // These ids are what the character calls below
                                                 // expect; each of them checks ownership again.
                                                 return store_->GetCharacters(player.value());
                                             });
}

// The shared body of the two character reads, which differ in the kind of data and in the
// operation name given to Run.
Reply<SandboxBackend::GetCharacterDataResult>
SandboxBackend::ReadCharacterData(std::string_view operation, std::string_view ticket,
                                  std::string_view characterId, DataKind kind,
                                  const std::vector<std::string>& keys) {
    return Run<GetCharacterDataResult>(operation, [&]() -> Reply<GetCharacterDataResult> {
        const auto player = Authenticate(ticket);
        if (!player)
            return player.error();
        // This is the ownership test. GetCharacterData below takes the character id alone, so
        // without it a player could read any character.
        if (!store_->FindCharacter(player.value(), characterId))
            return CharacterNotFound(characterId);
        return GetCharacterDataResult{std::string(characterId),
                                      store_->GetCharacterData(characterId, kind, keys)};
    });
}

Reply<SandboxBackend::GetCharacterDataResult>
SandboxBackend::GetCharacterData(std::string_view ticket, std::string_view characterId,
                                 const std::vector<std::string>& keys) {
    return ReadCharacterData("GetCharacterData", ticket, characterId, DataKind::User, keys);
}

Reply<SandboxBackend::GetCharacterDataResult>
SandboxBackend::GetCharacterReadOnlyData(std::string_view ticket, std::string_view characterId,
                                         const std::vector<std::string>& keys) {
    return ReadCharacterData("GetCharacterReadOnlyData", ticket, characterId, DataKind::ReadOnly, keys);
}

Reply<Done>
SandboxBackend::UpdateCharacterData(std::string_view ticket, std::string_view characterId,
                                    const std::vector<std::pair<std::string, std::string>>& data) {
    return Run<Done>("UpdateCharacterData", [&]() -> Reply<Done> {
        const auto player = Authenticate(ticket);
        if (!player)
            return player.error();
        // The same ownership test as for reading; the writes below know just the character id.
        if (!store_->FindCharacter(player.value(), characterId))
            return CharacterNotFound(characterId);
        // Checked in full before the loop, so a refused batch leaves the character as it was.
        if (auto refused =
                DataLimits::CheckWrite(store_->GetCharacterData(characterId, DataKind::User), data, false))
            return *refused;
        const engine::UtcTime now = Now();
        // An empty value is stored as it is here, where UpdateUserData would remove the key.
        for (const auto& [key, value] : data)
            store_->SetCharacterData(characterId, DataKind::User, key, value, now);
        return Done{};
    });
}

// ---- Scripts and functions ----

void SandboxBackend::RegisterCloudScript(std::string name, FunctionHandler handler) {
    // Scripts and functions live in separate tables: ExecuteCloudScript looks in this one,
    // ExecuteFunction in functions_, and a name registered in one is not found through the other.
    cloudScripts_.Register(std::move(name), std::move(handler));
}

void SandboxBackend::RegisterFunction(std::string name, FunctionHandler handler) {
    functions_.Register(std::move(name), std::move(handler));
}

// Runs one handler for a player and shapes its outcome as Result, which lets scripts, functions
// and RunAs share it. It opens no transaction, so it must be called inside Run. An unknown name or
// a failing handler becomes an Error within the result; a store failure leaves as an exception.
template <class Result>
Result SandboxBackend::Dispatch(const FunctionHandler* handler, const std::string& playFabId,
                                const std::string& name, const std::optional<engine::Json>& argument,
                                DocumentTransaction* documents) {
    Result result;
    result.FunctionName = name;
    // An unregistered name is a script error in an otherwise successful reply, not a refusal of
    // the call, so callers have to look at Error as well.
    if (!handler) {
        result.Error = platform::backend::ScriptError{
            std::string(kFunctionNotFound), "No function named " + name + " was found to execute", ""};
        return result;
    }
    // The time is taken once, so the handler works with one moment throughout. The documents
    // pointer may be null.
    FunctionContext context{playFabId, argument, *store_, Now(), &economy_, documents};
    try {
        FunctionOutcome outcome = (*handler)(context);
        result.FunctionResult = outcome.result();
        result.Error = outcome.error();
    } catch (const StoreError&) {
        throw; // the whole operation fails, as any other store failure does
    } catch (const std::exception& error) {
        // Drops a result that may have been set already, so an exception is not reported together
        // with a value.
        result.FunctionResult.reset();
        // The exception's text becomes the message the caller sees. Shared helpers such as
        // TakeUses rely on this when they throw.
        result.Error = platform::backend::ScriptError{"FunctionException", error.what(), ""};
    }
    return result;
}

std::unique_ptr<DocumentTransaction> SandboxBackend::OpenDocuments() {
    // Null when the backend has no document database, which CommitDocuments accepts.
    return documents_ ? std::make_unique<DocumentTransaction>(*documents_) : nullptr;
}

namespace {

// The documents of an operation whose store transaction has committed follow it.
template <class T>
void CommitDocuments(DocumentTransaction* documents, const Reply<T>& reply, std::string_view operation) {
    // Nothing is written when there is no document database, when the reply is not one the store
    // keeps, or when the handler left no writes pending. The documents of a failed operation are
    // dropped with its transaction.
    if (!documents || !Keeps(reply) || documents->pending() == 0)
        return;
    // The store has committed by now and cannot be rolled back, so a failure here is logged and
    // the caller's reply stays as it was.
    if (!documents->Commit())
        engine::Log::Failure("Sandbox backend: {} committed, but a document write of it failed", operation);
}

// A call whose name or argument holds a text that is not UTF-8 is refused before it is run.
std::optional<BackendError> InvalidCall(const std::string& name,
                                        const std::optional<engine::Json>& argument) {
    if (!AccountRules::ValidText(name))
        return InvalidParams("FunctionName", "The function name is not valid UTF-8.");
    // The argument is optional, so its absence passes; one that is present is checked through all
    // the texts it holds.
    if (argument && !DataLimits::ValidTexts(*argument))
        return InvalidParams("FunctionParameter", "The argument holds a text that is not valid UTF-8.");
    return std::nullopt;
}

} // namespace

// Runs work for a player without a ticket, for callers inside the program that already know the
// id. It gets the same store transaction and document handling as a function called by a client,
// but records no event.
FunctionOutcome SandboxBackend::RunAs(const std::string& playerId, const FunctionHandler& work) {
    auto documents = OpenDocuments();
    auto reply = Run<ExecuteFunctionResult>("RunAs", [&]() -> Reply<ExecuteFunctionResult> {
        return Dispatch<ExecuteFunctionResult>(&work, playerId, "RunAs", std::nullopt, documents.get());
    });
    // Two kinds of failure are folded into one outcome: the operation itself failing, here, and
    // the handler reporting a script error, further down.
    if (!reply.ok())
        return FunctionOutcome::Fail(reply.error().name, reply.error().message);
    // Comes before the script error is looked at, because CommitDocuments decides from the reply
    // whether the writes are kept.
    CommitDocuments(documents.get(), reply, "RunAs");
    if (reply.value().Error)
        return FunctionOutcome::Fail(reply.value().Error->Error, reply.value().Error->Message);
    // A handler may succeed without a value, which stays distinct from a value such as JSON null.
    return reply.value().FunctionResult ? FunctionOutcome::Value(*reply.value().FunctionResult)
                                        : FunctionOutcome::NoResult();
}

void SandboxBackend::RecordEvent(const std::string& playFabId, const std::string& name,
                                 const std::optional<engine::Json>& argument) {
    // Added to a list in memory, outside any store transaction, so callers do this once the
    // operation has succeeded.
    playStreamEvents_.push_back(PlayStreamEvent{playFabId, name, argument, Now()});
}

Reply<SandboxBackend::ExecuteCloudScriptResult>
SandboxBackend::ExecuteCloudScript(std::string_view ticket, const ExecuteCloudScriptRequest& request) {
    if (auto refused = InvalidCall(request.FunctionName, request.FunctionParameter))
        return *refused;
    // Declared outside the lambda because the event after Run needs the id; it stays empty if
    // authentication fails, and then no event is recorded.
    std::string player;
    // Opened before Run and committed after it, so the object has to outlive the lambda that hands
    // it to the handler.
    auto documents = OpenDocuments();
    auto reply =
        Run<ExecuteCloudScriptResult>("ExecuteCloudScript", [&]() -> Reply<ExecuteCloudScriptResult> {
            auto caller = Authenticate(ticket);
            if (!caller)
                return caller.error();
            player = std::move(caller).value();
            // There is one revision, and a request for a specific one must name it. The other
            // selections are not compared and run the same scripts.
            if (request.Revision == RevisionSelection::Specific &&
                request.SpecificRevision != kCloudScriptRevision)
                return Refusal(ErrorName::CloudScriptNotFound, "Revision " +
                                                                   std::to_string(request.SpecificRevision) +
                                                                   " of the scripts does not exist");
            auto result = Dispatch<ExecuteCloudScriptResult>(cloudScripts_.Find(request.FunctionName), player,
                                                             request.FunctionName, request.FunctionParameter,
                                                             documents.get());
            // Dispatch does not know about revisions, which ExecuteFunctionResult lacks here, so
            // the number is filled in afterwards.
            result.Revision = kCloudScriptRevision;
            return result;
        });
    // Must follow Run: the documents depend on the store's transaction having been kept.
    CommitDocuments(documents.get(), reply, request.FunctionName);
    // A script error does not make the reply fail, so a script that ran and reported an error
    // still records its event, while a refused ticket or revision does not.
    if (reply.ok() && request.GeneratePlayStreamEvent)
        RecordEvent(player, request.FunctionName, request.FunctionParameter);
    return reply;
}

Reply<SandboxBackend::ExecuteFunctionResult>
SandboxBackend::ExecuteFunction(std::string_view ticket, const ExecuteFunctionRequest& request) {
    // Refused before a document transaction or a Run is opened, so a malformed call costs no store
    // access.
    if (auto refused = InvalidCall(request.FunctionName, request.FunctionParameter))
        return *refused;
    std::string player;
    auto documents = OpenDocuments();
    // The same course as ExecuteCloudScript, but with the table of functions and no revision to
    // choose.
    auto reply = Run<ExecuteFunctionResult>("ExecuteFunction", [&]() -> Reply<ExecuteFunctionResult> {
        auto caller = Authenticate(ticket);
        if (!caller)
            return caller.error();
        player = std::move(caller).value();
        // Find may give null for an unknown name; Dispatch turns that into its script error.
        return Dispatch<ExecuteFunctionResult>(functions_.Find(request.FunctionName), player,
                                               request.FunctionName, request.FunctionParameter,
                                               documents.get());
    });
    // Logged under the function's own name, not "ExecuteFunction", so a failed document write can
    // be traced to its function.
    CommitDocuments(documents.get(), reply, request.FunctionName);
    // The event repeats the argument as the client sent it, not the function's result.
    if (reply.ok() && request.GeneratePlayStreamEvent)
        RecordEvent(player, request.FunctionName, request.FunctionParameter);
    return reply;
}

} // namespace sandbox
