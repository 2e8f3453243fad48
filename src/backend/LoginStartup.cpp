// The start-up after a login: the wallet items, the title data with its version gate, the launch caches,
// the player-data load, and the choice between the first battle and the town with its read-only flags.
#include "backend/LoginManager.h"

#include "backend/Core.h"
#include "backend/PlayerDataKeys.h"
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/GameManager.h"
#include "core/InMemoryDataBase.h"
#include "core/LoadingManager.h"
#include "core/PopupHandler.h"
#include "core/Settings.h"
#include "core/SoundManager.h"
#include "core/ThemeManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/JsonHelper.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/UiBuild.h"
#include "heroes/SkillPowerMap.h"
#include "net/MainNetworkManager.h"
#include "platform/backend/BackendClient.h"
#include "protocol/PlayerRecords.h"
#include "shops/IAPManager.h"
#include "shops/PackagesController.h"
#include "world/LevelDetails.h"
#include "world/TutorialsManager.h"

namespace game {

using engine::Handle;
using engine::Log;
using platform::backend::BackendError;
using platform::backend::TitleData;
using platform::backend::UserData;

namespace {

// The {"Items":[...]} array of key; none when the answer lacks it (logged when it is required) or when it
// does not read (logged).
template <class T>
std::optional<std::vector<T>> ReadItems(const TitleData& data, std::string_view key, bool required) {
    // A missing key and a malformed value both come back as nullopt, so a caller that must stop on
    // either tests the result once. The required flag only decides whether a missing key is
    // logged; it does not stop anything by itself.
    const std::string* text = platform::backend::FindValue(data, key);
    if (!text) {
        if (required)
            Log::Error("The title data has no \"{}\"", std::string(key));
        return std::nullopt;
    }
    auto items = engine::JsonHelper::FromJson<T>(*text);
    if (!items) {
        Log::Error("The title data \"{}\" could not be read: {}", std::string(key), items.error());
        return std::nullopt;
    }
    // The dereferenced result is an lvalue, so without the move the whole vector would be copied
    // into the optional.
    return std::move(*items);
}

} // namespace

bool LoginManager::BeginRoute() {
    // One login at a time: a second tap while one is on its way sends nothing.
    if (routeInFlight_)
        return false;
    // Set before the caller sends anything, so a second call made before the first answer already
    // gets false. While it stays set every further route is refused, so whatever ends a route
    // without a login has to clear it.
    routeInFlight_ = true;
    return true;
}

void LoginManager::StartupFailed(const std::string& message, std::function<void()> retry) {
    Log::Error("The start-up stopped: {}", message);
    SetMessage(message);
    // Stored before OfferRetry, because Update and the pop-up's handler both act only while a
    // retry is pending. A newer failure replaces the older retry and its text, so at most one is
    // pending.
    pendingRetry_ = std::move(retry);
    // Kept as a member because Update may have to show the same text again long after message is
    // gone. The status line gets the message without the request to tap.
    retryMessage_ = message + " Tap OK to try again.";
    OfferRetry();
}

void LoginManager::OfferRetry() {
    // Without a pop-up handler the retry simply stays pending, and Update offers it once a handler
    // exists.
    PopupHandler* popup = PopupHandler::Instance();
    if (!popup)
        return;
    const Handle<LoginManager> self(this);
    popup->DisplayPopup(retryMessage_, [self] {
        LoginManager* login = self.Get();
        if (!login || !login->pendingRetry_)
            return;
        // Moved out before the call because the retry can fail on the spot and store a new one
        // through StartupFailed; clearing the member afterwards would drop that one. The
        // assignment to nullptr is needed since a moved-from std::function is not guaranteed to be
        // empty, and Update and RetryOffered test it.
        auto retry = std::move(login->pendingRetry_);
        login->pendingRetry_ = nullptr;
        retry();
    });
}

void LoginManager::Update() {
    if (!pendingRetry_)
        return;
    // Waits until no pop-up is showing, so an unrelated message can be read first and the same
    // offer is not displayed anew on each update.
    if (const PopupHandler* popup = PopupHandler::Instance(); popup && !popup->IsShowing())
        OfferRetry();
}

// ---- The wallet step and the loading that follows the greeting ----

void LoginManager::GetWalletItems(bool newlyCreated) {
    const Handle<LoginManager> self(this);
    // Shared by the direct path and the endings of the request, so greeting and loading start the
    // same way whichever occurs. It holds a handle instead of this because the answer can arrive
    // after the manager is destroyed.
    const auto next = [self, newlyCreated] {
        if (LoginManager* login = self.Get()) {
            login->Greet(newlyCreated);
            login->StartLoading(newlyCreated, false);
        }
    };
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        Log::Failure("No request layer for the wallet step");
        next();
        return;
    }
    // Its answer is not used: a result, a reply without one and a failure (after the request layer's
    // time-out pop-up) all lead on.
    playfab->ExecuteCloudScript(
        "GetAllWalletNFTs", std::nullopt, [next](const engine::Json&) { next(); }, next, next);
}

void LoginManager::StartLoading(bool newPlayer, bool registered) {
    const Handle<LoginManager> self(this);
    // Only the player data waits for the title data: its load travels as OnDone, which
    // ApplyTitleData hands on with the item records. The calls below start without waiting for
    // either.
    GetTitleData([self, newPlayer] {
        if (LoginManager* login = self.Get())
            login->LoadPlayerData(newPlayer);
    });
    if (IAPManager* products = IAPManager::Instance())
        products->RefreshIAPItems();
    if (registered)
        PackagesController::UpdatePackage("knight.deal");
    GetTheUserAccountInfo();
}

void LoginManager::LoadPlayerData(bool newPlayer) {
    Core* core = Core::Instance();
    if (!core) {
        Log::Failure("No player-data loader");
        return;
    }
    const Handle<LoginManager> self(this);
    Core::Loaded loaded = [self](const UserData& answer) {
        if (LoginManager* login = self.Get())
            login->GotoCorrectSceneAfterLogin(answer);
    };
    // Core supplies the retry together with the message, so tapping OK runs that step and does not
    // go back to the title data from here.
    Core::Failed failed = [self](const std::string& message, std::function<void()> retry) {
        if (LoginManager* login = self.Get())
            login->StartupFailed("Your data could not be loaded: " + message + ".", std::move(retry));
    };
    // Just one branch runs, so both may move the same callbacks. New and returning players
    // therefore meet again in GotoCorrectSceneAfterLogin, or in StartupFailed.
    if (newPlayer)
        core->CreateNewPlayer(std::move(loaded), std::move(failed));
    else
        core->GetUserData(std::move(loaded), std::move(failed));
}

// ---- Title data and the version gate ----

std::vector<std::string> LoginManager::TitleKeys() const {
    // With the suffix "Live" the second and fifth keys become "EventInfoLive" and
    // "PVPEventDataLive"; the other fixed keys are the same for every suffix.
    std::vector<std::string> list{"ServerVersionControll",
                                  "EventInfo" + DebugOrLiveSufix,
                                  "EnjinXMarketPages",
                                  "LevelUpRewardInfo",
                                  "PVPEventData" + DebugOrLiveSufix,
                                  "ProfileIcons",
                                  "SnowTheme",
                                  "Vip",
                                  "Stages",
                                  "Underworld",
                                  "EventStages",
                                  "UnderworldInformation",
                                  "EventDrops",
                                  "EventShop",
                                  "SkillPowerMap"};
    // A keyName "AB" with a keyExtra "C" asks for "ABC". ApplyTitleData joins the first pair in
    // the same way to find the item database, so the two places must agree.
    for (const Keys& key : keys)
        list.push_back(key.keyName + key.keyExtra);
    return list;
}

bool LoginManager::VersionAccepted(std::string_view versionList, std::string_view versionText) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = versionList.find(',', start);
        // Entries must match exactly, without trimming, so a space after a comma makes an entry
        // fail. For "Version 1.2,Version 1.3" and the text "Version 1.3", the first comma is at 11
        // and "Version 1.2" does not match; start becomes 12, no comma follows, and the rest of
        // the list matches.
        if (versionList.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                      : comma - start) == versionText)
            return true;
        if (comma == std::string_view::npos)
            return false;
        start = comma + 1;
    }
}

void LoginManager::GetTitleData(std::function<void()> OnDone) {
    // A retry enters the method from the top, so these creation calls run again before each new
    // request.
    if (PlayfabManager* playfab = PlayfabManager::Instance()) {
        for (const char* type : {"Achievement", "Daily", "Weekly", "BattlePassMissions"})
            playfab->CreateMissions(type);
        playfab->CreateCampain();
    }
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    const Handle<LoginManager> self(this);
    backend->GetTitleData(
        TitleKeys(),
        [self, OnDone](const TitleData& data) {
            LoginManager* login = self.Get();
            // A refused version also counts as true here, so the update and maintenance pop-ups
            // are not followed by an offer to retry. The retry carries the same OnDone, which
            // keeps the player-data load at the end of the chain.
            if (login && !login->ApplyTitleData(data, OnDone))
                login->StartupFailed("The realm's records could not be read.", [self, OnDone] {
                    if (LoginManager* again = self.Get())
                        again->GetTitleData(OnDone);
                });
        },
        [self, OnDone](const BackendError& error) {
            if (LoginManager* login = self.Get())
                login->StartupFailed("The realm's records could not be read (" + error.message + ").",
                                     [self, OnDone] {
                                         if (LoginManager* again = self.Get())
                                             again->GetTitleData(OnDone);
                                     });
        });
}

// False when a required key is missing or does not read; the version gate ends the chain on its own.
// The gate comes before every other key: an outdated build facing newer title data is what it is for, so
// a record it cannot read must not hide the update pop-up behind a read error.
bool LoginManager::ApplyTitleData(const TitleData& data, const std::function<void()>& OnDone) {
    auto& table = titleData();
    // Needed for a retry: emplace does not overwrite, so without the clear the values of the
    // earlier answer would survive. The table is filled before the gate and thus holds the answer
    // even when the version is refused.
    table.clear();
    for (const auto& [key, value] : data)
        table.emplace(key, value);
    const std::string* versions = platform::backend::FindValue(data, "ServerVersionControll");
    if (!versions) {
        Log::Error("The title data has no \"ServerVersionControll\"");
        return false;
    }
    // The prefix is part of the comparison: application version 1.3 is looked up as "Version 1.3",
    // so the list has to spell its entries that way.
    const std::string versionText = "Version " + engine::Engine::Current().application().version;
    if (!VersionAccepted(*versions, versionText)) {
        // The last entry tells the refused build why. With "Version 1.2,Maintenance" a 1.3 build
        // gets the maintenance pop-up, while a 1.2 build is still listed and passes the gate. A
        // list without a comma is its own last entry.
        const std::size_t lastComma = versions->rfind(',');
        const std::string last = lastComma == std::string::npos ? *versions : versions->substr(lastComma + 1);
        if (last == "Maintenance") {
            SetMessage(
                "Servers are currently under Maintenance. Orrindale's gates are closed. Please come back "
                "later");
            engine::Show(view.maintenancePopUp, true);
        } else {
            SetMessage("There is a new version available, Knight. Please download it from the store first.");
            engine::Show(view.updatePopUp, true);
        }
        // The answer was handled, so this is no read error; OnDone is left uncalled, and the
        // player data is not loaded.
        return true;
    }

    // Both are read before either is tested, so one attempt logs the problems of both, and nothing
    // is stored unless both are good.
    auto powers = ReadItems<SkillPowerMap>(data, "SkillPowerMap", true);
    auto vips = ReadItems<protocol::VIP>(data, "Vip", true);
    if (!powers || !vips)
        return false;
    skillPowerMaps() = std::move(*powers);
    GameManager* game = GameManager::Instance();
    // Optional: a missing theme is passed over and a malformed one only logged, and the login goes
    // on in both cases.
    if (const std::string* theme = platform::backend::FindValue(data, "Theme")) {
        if (auto read = engine::ReadRecord<Theme>(*theme); read && game)
            game->SetThemes(*read);
        else if (!read)
            Log::Error("The title data \"Theme\" could not be read: {}", read.error());
    }
    if (game)
        game->FillVips(std::move(*vips));
    // The three maps are optional as well. A missing one is silent, a malformed one is logged by
    // ReadItems, and in both cases that map is not created and its message not shown.
    if (auto levels = ReadItems<LevelDetails>(data, "Stages", false)) {
        InMemoryDataBase::CreateWorldMap(std::move(*levels));
        SetMessage("Drawing the world map...");
    }
    if (auto levels = ReadItems<LevelDetails>(data, "Underworld", false)) {
        InMemoryDataBase::CreateUnderworldMap(std::move(*levels));
        SetMessage("Drawing the underworld map...");
    }
    if (auto levels = ReadItems<LevelDetails>(data, "EventStages", false)) {
        InMemoryDataBase::CreateEventStages(std::move(*levels));
        SetMessage("Drawing the event map...");
    }
    // The descriptions belong to the underworld's levels: without "Underworld" they are not read.
    if (platform::backend::FindValue(data, "Underworld"))
        if (auto informations = ReadItems<UnderworldInformation>(data, "UnderworldInformation", false))
            InMemoryDataBase::CreateUnderworldInformation(std::move(*informations));

    // Required, but read after the maps: when one of them fails, the maps and tables above are
    // already in place, and a successful retry creates them again.
    auto drops = ReadItems<EventStageDrop>(data, "EventDrops", true);
    auto shop = ReadItems<ShopItemData>(data, "EventShop", true);
    if (!drops || !shop)
        return false;
    // The first configured key names the item records. When no keys are configured or the answer
    // lacks that one, an empty text is passed on in its place.
    const std::string* itemDatabase =
        keys.empty() ? nullptr
                     : platform::backend::FindValue(data, keys.front().keyName + keys.front().keyExtra);
    // OnDone is handed over and not called here, so the player-data load depends on this call to
    // continue the chain.
    InMemoryDataBase::FillItemDictionaryAtLaunch(itemDatabase ? *itemDatabase : std::string(),
                                                 std::move(*drops), std::move(*shop), OnDone);
    return true;
}

void LoginManager::GoToStorePageForUpdate() {
    ClickSound();
    engine::Engine::Current().application().OpenURL(Settings::Current().storePageUrl);
}

void LoginManager::GoToMaintenacePage() {
    engine::Engine::Current().application().OpenURL(Settings::Current().newsPageUrl);
}

// ---- The scene choice ----

void LoginManager::GotoCorrectSceneAfterLogin(const UserData& answer) {
    CloseUI();
    // Neither continuation captures anything, so both can run after the login manager and its
    // scene are gone; they look up each service at the moment they need it.
    const auto firstBattle = [] {
        // The login scene is gone once the battle starts: a lost tutorial link returns to the town.
        MainNetworkManager::SetOfflineScene("Town");
        if (PlayfabManager* playfab = PlayfabManager::Instance())
            playfab->StartGame(
                {1, protocol::GameMode::Tutorial, protocol::MineType::Gold, protocol::StageType::Normal}, [] {
                    if (LoadingManager* loading = LoadingManager::Instance())
                        loading->DisplayLoadingBar(true);
                });
    };
    const auto town = [] {
        if (LoadingManager* loading = LoadingManager::Instance())
            loading->LoadScene("Town", false);
        // Requested after the scene load has been started, and not waited for. A failure is only
        // logged: the player still gets the town, without the flags, and no retry is offered.
        auto* backend = PlayfabManager::Backend();
        if (!backend)
            return;
        backend->GetUserReadOnlyData(
            {}, [](const UserData& data) { ApplyReadOnlyData(data); },
            [](const BackendError& error) {
                Log::Error("Could not load the data due to {}", error.message);
            });
    };
    // The choice itself is made there from the player-data answer; this method only supplies the
    // two ways on.
    TutorialsManager::CalibrateTutorialProgress(answer, firstBattle, town);
}

void LoginManager::ApplyReadOnlyData(const UserData& data) {
    using player_data::ReadBool;
    // Keys that match no branch are ignored, and a bad value affects its own entry only, so the
    // remaining entries are still applied.
    for (const auto& entry : data) {
        const std::string& key = entry.first;
        const std::string& value = entry.second.Value;
        // The setter runs only for a value that reads as true or false. Anything else is logged
        // and leaves the profile's flag as it was, instead of counting as false.
        const auto flag = [&](void (*set)(bool)) {
            if (const auto read = ReadBool(value))
                set(*read);
            else
                Log::Error("Read-only data \"{}\" is \"{}\", not true or false; passed over", key, value);
        };
        if (key == "IsMod")
            flag(&Profile::SetAsMod);
        else if (key == "IsSuperMod")
            flag(&Profile::SetAsSuperMod);
        else if (key == "IsLeadMod")
            flag(&Profile::SetAsLeadMod);
        else if (key == "IsGuardMod")
            flag(&Profile::SetAsGuardMod);
        else if (key == "Vip") {
            if (auto vip = engine::ReadRecord<protocol::VIP>(value))
                Profile::SetCurrentVipLevel(*vip);
            else
                Log::Error("Read-only data \"Vip\" could not be read: {}", vip.error());
        } else if (key == "Booster") {
            if (auto booster = engine::ReadRecord<protocol::Booster>(value))
                Profile::SetCurrentBooster(*booster);
            else
                Log::Error("Read-only data \"Booster\" could not be read: {}", booster.error());
        } else if (key == "WalletImages") {
            // Either form of a stored array: bare or {"Items":[...]}.
            auto images = engine::JsonHelper::FromJson<protocol::Icon>(value);
            // The second test keeps a missing GameManager from being logged as a read error; the
            // images are then dropped.
            if (images && GameManager::Instance())
                GameManager::Instance()->SetWalletImages(std::move(*images));
            else if (!images)
                Log::Error("Read-only data \"WalletImages\" could not be read: {}", images.error());
        } else if (key == "Reconnectable") {
            // Only a value that reads as true offers the rejoin; false and unreadable values are
            // both passed over without a log entry.
            const auto running = ReadBool(value);
            if (running && *running)
                if (LoadingManager* loading = LoadingManager::Instance())
                    loading->OfferRejoin();
        }
    }
}

// ---- Push registration ----

void LoginManager::RegisterForPushNotifications() {
    // Calling this before the push token is there sends nothing and leaves nothing queued, so it
    // has to be called again once pushToken is set.
    if (pushToken.empty() || Settings::Current().titleId.empty())
        return;
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    // Either outcome is only logged; nothing in the login chain waits for the registration.
    backend->AndroidDevicePushNotificationRegistration(
        pushToken, true, "Push notifications registered successfully",
        [] { Log::Message("Push notifications registered"); },
        [](const BackendError& error) { Log::Error("Push registration failed: {}", error.message); });
}

} // namespace game
