/*
 * Runs the player-data load as a chain of backend callbacks: GetUserData starts it, a successful
 * step starts the next, and a step that reports an error ends in Fail, which hands the caller a
 * retry of the whole chain. The order is hero defaults, inventory, user data, statistics, the walk
 * in ApplyUserData, the ConvertParty function and last the heroes. The caller's two callbacks and
 * the user-data answer live in members, so they belong to one load at a time. Callbacks hold a
 * Handle and look the object up again when they run, so the chain stops once the object is gone.
 */
#include "backend/Core.h"

#include "backend/LoginManager.h"
#include "backend/PlayerDataKeys.h"
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/GameManager.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Numbers.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Statics.h"
#include "heroes/CharactersDataManager.h"
#include "heroes/ItemDropMaster.h"
#include "missions/RewardUIEffectManager.h"
#include "platform/backend/BackendClient.h"
#include "shops/TownShopManager.h"
#include "world/PuzzleMaster.h"
#include "world/TutorialsManager.h"

#include <algorithm>

namespace game {

using engine::Handle;
using engine::Log;
using platform::backend::BackendError;
using platform::backend::UserData;
using player_data::Contains;
using player_data::ReadBool;
using player_data::SetLoginMessage;

namespace {

// Held outside the object because ApplyUserData and languageCode() are static and have no Core to
// keep it in.
engine::Static<std::int32_t> language;

// Moves the login screen's bar one step. Without a LoginManager the load goes on and only the bar
// is missing. Nothing here sets the bar back, so a retried load adds its steps again.
void FillBar() {
    if (auto* login = LoginManager::Instance())
        login->FillLoadingBar();
}

// The level the rest of the client measures level-ups against.
void SetLevel(std::int32_t level) {
    if (auto* effects = RewardUIEffectManager::Instance())
        effects->currentLevel = level;
    TutorialsManager::SetCurrentLevel(level);
}

// Text that does not parse counts as 0, so the caller cannot tell a malformed value from a stored
// "0".
std::int32_t IntOrZero(const std::string& value) {
    return engine::ParseInt32(value).value_or(0);
}

// A "Units" value names the legacy unit shop's flag of a unit: the unit's name followed by "Unlocked".
// Player data is outside input: any other name could switch on an unrelated preference ("Privacy").
bool IsUnitUnlockKey(std::string_view name) {
    constexpr std::string_view kSuffix = "Unlocked";
    // The size test refuses the bare suffix: "KnightUnlocked" passes, while "Unlocked" alone and
    // "Privacy" do not.
    return name.size() > kSuffix.size() && name.ends_with(kSuffix);
}

} // namespace

std::int32_t& Core::languageCode() {
    return *language;
}

void Core::Awake() {
    // A later duplicate leaves here, before it can reset the language that the kept instance may
    // already have loaded.
    if (!ClaimInstance(engine::InstancePolicy::KeepFirst, true))
        return;
    languageCode() = -1;
}

Core& Core::Build(engine::Scene& scene) {
    return scene.CreateObject("Core").AddComponent<Core>();
}

// Only the log line differs from GetUserData. What later marks the player as new is the missing
// profile key, which OnStatistics looks for.
void Core::CreateNewPlayer(Loaded onLoaded, Failed onFailed) {
    Log::Message("Creating the data of a new player");
    GetUserData(std::move(onLoaded), std::move(onFailed));
}

// Ends the load at the step that failed. Nothing is retried by itself: without an onFailed_
// callback the log entry is all that remains.
void Core::Fail(const std::string& message) {
    Log::Error("The player's data could not be loaded: {}", message);
    // The retry carries its own copies of both callbacks, because GetUserData overwrites the
    // members when it starts again. A retry chosen after the object is gone does nothing.
    if (onFailed_)
        onFailed_(message, [self = Handle<Core>(this), loaded = onLoaded_, failed = onFailed_] {
            if (Core* core = self.Get())
                core->GetUserData(loaded, failed);
        });
}

// The callbacks are stored before anything else because Fail reads them and can already run inside
// this function, as it does when there is no request layer.
void Core::GetUserData(Loaded onLoaded, Failed onFailed) {
    onLoaded_ = std::move(onLoaded);
    onFailed_ = std::move(onFailed);
    SetLoginMessage("Getting your Armor ready...");
    FillBar();
    // Started without a callback, so the chain neither waits for it nor hears of a failure.
    ItemDropMaster::GetItemDropInformation();
    if (auto* login = LoginManager::Instance())
        login->RegisterForPushNotifications();
    SetLoginMessage("Shop keeper is checking his storage...");
    // The town shop's stocks load one after another, not awaited.
    if (TownShopManager* shop = TownShopManager::Instance())
        shop->GetTownShopDatafromTitle([] {
            // The shop is looked up again at each step, since it may have gone while a request
            // ran; the remaining stocks are then skipped. None of these steps calls Fail, so a
            // stock that does not load does not stop the login.
            if (TownShopManager* shop = TownShopManager::Instance())
                shop->GetShopItemsFromStore([] {
                    if (TownShopManager* shop = TownShopManager::Instance())
                        shop->GetRingShopItemsFromStore([] {
                            if (TownShopManager* shop = TownShopManager::Instance())
                                shop->GetNecklaceShopItemsFromStore({});
                        });
                });
        });
    SetLoginMessage("Syncing with wallet Platform...");
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        Fail("no request layer");
        return;
    }
    const Handle<Core> self(this);
    // The two requests are nested to keep their order: the inventory is read only once the hero
    // defaults are in place, and only a read inventory leads on to UpdateLocalData.
    playfab->SetDefaultHeroData(
        [self] {
            PlayfabManager* playfab = PlayfabManager::Instance();
            if (!playfab || !self.Get())
                return;
            playfab->UpdatePlayerInventory(
                [self](const auto&) {
                    if (Core* core = self.Get())
                        core->UpdateLocalData();
                },
                [self] {
                    if (Core* core = self.Get())
                        core->Fail("the inventory could not be read");
                });
        },
        [self] {
            if (Core* core = self.Get())
                core->Fail("the starting heroes could not be set up");
        });
}

void Core::UpdateLocalData() {
    SetLoginMessage("Looking into Player Inventory");
    GetDataForExistingPlayer();
}

// Runs for new accounts too. User data and statistics are read one after the other because
// OnStatistics needs both, so answer_ is filled before the second request goes out.
void Core::GetDataForExistingPlayer() {
    SetLoginMessage("Sharpening Your Sword...");
    FillBar();
    if (GameManager* game = GameManager::Instance())
        game->SetServerTime();
    auto* backend = PlayfabManager::Backend();
    if (!backend) {
        Fail("no backend");
        return;
    }
    const Handle<Core> self(this);
    // The empty key list asks for all of the player's data, which the walk in ApplyUserData counts
    // on.
    backend->GetUserData(
        {}, std::nullopt,
        [self](const UserData& data) {
            Core* core = self.Get();
            auto* backend = PlayfabManager::Backend();
            if (!core || !backend)
                return;
            // Copied into the member because the progress check, the walk and the final onLoaded_
            // call all happen after this callback has returned.
            core->answer_ = data;
            backend->GetPlayerStatistics(
                {"level", "Trophies"},
                [self](std::vector<platform::backend::StatisticValue> statistics) {
                    if (Core* core = self.Get())
                        core->OnStatistics(std::move(statistics));
                },
                [self](const BackendError& error) {
                    if (Core* core = self.Get())
                        core->Fail("the statistics could not be read (" + error.message + ")");
                });
        },
        [self](const BackendError& error) {
            Log::Error("The player data could not be read: code {}", error.code);
            if (Core* core = self.Get())
                core->Fail("the player data could not be read (" + error.message + ")");
        });
}

void Core::OnStatistics(std::vector<platform::backend::StatisticValue> statistics) {
    // A statistic missing from the answer keeps its default: an answer with only "Trophies" = 40
    // gives level 1 and 40 trophies.
    std::int32_t level = 1;
    std::int32_t trophies = 0;
    for (const auto& statistic : statistics) {
        if (statistic.StatisticName == "level")
            level = statistic.Value;
        else if (statistic.StatisticName == "Trophies")
            trophies = statistic.Value;
    }
    // Progress that does not read must not be taken for a new player's: the first battle would replay and
    // its end overwrite the stored record. Nothing is applied, and the player may try again.
    if (const auto unreadable = player_data::UnreadableProgress(answer_)) {
        Fail("the player data " + *unreadable);
        return;
    }
    ApplyUserData(answer_, level, trophies);
    // Only the key's presence is tested. A stored profile that reads well has already been set up
    // during the walk.
    if (!platform::backend::FindValue(answer_, Profile::kProfileKey)) {
        // Kept locally only: the player's first save writes it.
        const LoginManager* login = LoginManager::Instance();
        // The walk has to come first: a "PlayerName" key has just put the name read here into the
        // LoginManager.
        Profile::Setup(DefaultProfile(login ? login->thePlayerName : std::string(), level, trophies,
                                      login ? login->LoggedInPlayerId() : std::string()),
                       false);
        // The walk sets the level only together with a stored profile, so a player without one
        // needs it set here.
        SetLevel(level);
    }
    ConvertParty();
}

// Last backend step before the heroes are loaded. The function's result is not read; only its
// success matters, because the heroes are loaded after it and not beside it.
void Core::ConvertParty() {
    SetLoginMessage("Waking up all heroes in the tavern");
    auto* backend = PlayfabManager::Backend();
    if (!backend) {
        Fail("no backend");
        return;
    }
    platform::backend::ExecuteFunctionRequest request;
    request.FunctionName = "ConvertParty";
    request.GeneratePlayStreamEvent = true;
    const Handle<Core> self(this);
    backend->ExecuteFunction(
        request,
        [self](const platform::backend::ExecuteFunctionResult&) {
            Core* core = self.Get();
            if (!core)
                return;
            // The scene choice may start as soon as the hero store's catalogue is in; the rest of the
            // roster goes on loading behind it.
            CharactersDataManager::LoadData(
                [self] {
                    // The end of the chain: the caller gets the same answer that the walk applied.
                    // The test is needed because calling an empty std::function throws.
                    if (Core* core = self.Get(); core && core->onLoaded_)
                        core->onLoaded_(core->answer_);
                },
                [self] {
                    if (Core* core = self.Get())
                        core->Fail("the heroes' store could not be read");
                });
        },
        [self](const BackendError& error) {
            Log::Error("Couldn't load data due {}", error.name);
            if (Core* core = self.Get())
                core->Fail("the heroes could not be woken (" + error.message + ")");
        });
}

// Builds the record and stores nothing; OnStatistics passes it to Profile::Setup.
protocol::ProfileData Core::DefaultProfile(const std::string& name, std::int32_t level, std::int32_t trophies,
                                           const std::string& playerId) {
    protocol::ProfileData profile;
    profile.playerName = name;
    profile.level = level;
    profile.title = "";
    profile.color = engine::Color{1, 0.92156863f, 0.015686275f, 1};
    profile.image = kDefaultImage;
    profile.frame = kDefaultFrame;
    profile.playerId = playerId;
    profile.trophies = trophies;
    profile.guildName = "";
    profile.emotes = std::vector<protocol::Text>{"HelloEmote", "Thumbup", "Thumbdown"};
    // Written as invariant text in UTC, so the device's region and time zone do not change the
    // record.
    profile.lastOnline = engine::ToInvariantText(engine::Engine::Current().clock().system().UtcNow());
    return profile;
}

// The tests are separate ifs and not an else chain, so one key can meet several rules, applied
// from top to bottom. A rule whose manager does not exist is skipped, and the walk goes on.
void Core::ApplyUserData(const UserData& data, std::int32_t level, std::int32_t trophies) {
    engine::Prefs& prefs = engine::Engine::Current().prefs();
    for (const auto& [key, record] : data) {
        const std::string& value = record.Value;
        if (Contains(key, "XP"))
            player_data::ApplyExperience(key, value);
        if (Contains(key, "LevelProgress"))
            player_data::ApplyLevelProgress(value);
        // The value, not the key, names the preference: the value "KnightUnlocked" sets the
        // preference "KnightUnlocked" to 1.
        if (Contains(key, "Units")) {
            if (IsUnitUnlockKey(value))
                prefs.SetInt(value, 1);
            else
                Log::Error("Player data \"{}\" is \"{}\", not a unit's unlock flag; passed over", key, value);
        }
        if (Contains(key, "PlayerName"))
            if (auto* login = LoginManager::Instance())
                login->thePlayerName = value;
        // Unreadable text gives 0, which differs from the -1 of a language that was never set.
        if (Contains(key, "Language"))
            languageCode() = IntOrZero(value);
        if (key == Profile::kProfileKey) {
            auto profile = engine::ReadRecord<protocol::ProfileData>(value);
            if (profile) {
                // The statistics win over the record: a stored level 7 with a statistic of 9
                // becomes 9 before the profile is set up.
                profile->level = level;
                profile->trophies = trophies;
                Profile::Setup(*profile, false);
                SetLevel(level);
            } else {
                Log::Error("Player data \"Profile\" is not a profile record ({}); it is passed over",
                           profile.error());
            }
        }
        if (Contains(key, "ActiveQ"))
            SetLoginMessage(" Getting quests data from server...");
        if (Contains(key, "Tracker"))
            prefs.SetInt("Tracker", IntOrZero(value));
        if (Contains(key, "Mission"))
            player_data::ApplyMission(key, value);
        // Gets each key untested, so the choice of the keys that matter lies inside the call.
        player_data::ApplyAdvertFlags(key, value);
        if (Contains(key, "PuzzleUnlock")) {
            // The text "null" counts as no value and leaves levelUnlocked alone; other text that
            // does not read as a bool sets it to false.
            if (value == "null")
                Log::Warning("Key 'PuzzleUnlock' could not be found");
            else if (auto* puzzle = PuzzleMaster::instance())
                puzzle->levelUnlocked = ReadBool(value).value_or(false);
        }
        if (Contains(key, "EnjinShopActiveOrder") && value != "null")
            if (TownShopManager* shop = TownShopManager::Instance())
                shop->EnjinShopActiveOrder = value;
        if (Contains(key, "MapRewardProgress"))
            player_data::ApplyMapReward(value);
        // Without the "null" test that text would parse as 0 and wipe the puzzle progress.
        if (Contains(key, "PuzzleProcess") && value != "null")
            if (auto* puzzle = PuzzleMaster::instance())
                puzzle->puzzleProcess = IntOrZero(value);
        if (Contains(key, "HeroLevel"))
            SetLoginMessage(" Getting Hero data from server...");
        // Only moves the bar; the value is not used.
        if (Contains(key, "identityId"))
            FillBar();
        if (Contains(key, "bossAttempts"))
            Profile::SetBossAttempts(IntOrZero(value));
    }
}

} // namespace game
