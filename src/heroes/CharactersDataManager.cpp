/*
 * Keeps the player's heroes, their levels, formation, statistics and the hero store in one shared
 * state, filled by backend answers and read through static getters. A full load fetches the hero
 * list and then walks it in a routine, one hero at a time, reading level and equipment; a named
 * hero is read alone. The two request methods run a server function for a hero and, once it is
 * accepted, go through Reload, which fetches the list, that hero and the inventory again and
 * raises the loaded event. Until answers arrive, getters give defaults or earlier values.
 */
#include "heroes/CharactersDataManager.h"

#include "backend/PlayfabManager.h"
#include "core/GameManager.h"
#include "engine/JsonHelper.h"
#include "engine/Log.h"
#include "engine/Numbers.h"
#include "engine/Routine.h"
#include "engine/Statics.h"
#include "heroes/CharactersInventory.h"
#include "heroes/ItemEnumNames.h"
#include "heroes/PlayerInventory.h"
#include "missions/Mission.h"
#include "missions/MissionTracker.h"
#include "missions/MissionsDataHandler.h"
#include "platform/backend/BackendClient.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace game {

namespace {

using engine::Json;
using engine::Log;
using platform::backend::BackendError;
using platform::backend::CatalogItem;
using platform::backend::CharacterResult;
using platform::backend::ExecuteCloudScriptRequest;
using platform::backend::ExecuteCloudScriptResult;
using platform::backend::GetCharacterDataResult;
using platform::backend::TitleData;
using platform::backend::UserData;

struct HeroState {
    // Starts with three entries, so a reader finds three slots even before the stored formation
    // has arrived.
    std::vector<std::string> formation{"", "", ""};
    // Keyed by CharacterName. A hero without an entry counts as level 1, see GetCharacterLevel.
    std::map<std::string, std::int32_t> charactersLevels;
    std::vector<CatalogItem> catalogItems;
    std::vector<CharacterResult> characters;
    std::vector<CharacterBaseStats> charactersBaseStats;
    // Holds one entry per hero name: UpdateCharacterStats replaces a hero's entry and appends only
    // when there is none.
    std::vector<std::optional<CharacterStats>> charactersStats;
    engine::RoutineHandle loadRoutine;
    // The answers still awaited for the hero being loaded, one counter per load: a stopped load's late
    // answers lower its own counter, never the one of the load that replaced it.
    std::shared_ptr<int> pendingAnswers;
    MissionTracker missionTracker{TaskType::Profile};
};

engine::Static<HeroState> state;
engine::Static<CharactersDataManager::CharacterDataEvent> onCharactersDataLoaded;

// Limits a 64-bit sum to the 32-bit range instead of letting the cast wrap: 3000000000 becomes
// 2147483647.
std::int32_t Clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Whether the last "LevelAll" achievement for threshold in list order is still untouched: not completed
// and without progress.
bool UntouchedLevelAchievement(const std::string& threshold) {
    // The search goes on after a hit, which is what makes the last match win. Goals are compared
    // as text, and without a match the answer is false, so nothing gets reported for that
    // threshold.
    const Mission* match = nullptr;
    for (const auto& mission : MissionsDataHandler::GetAchievementMissions())
        for (const auto& [key, goal] : mission->args)
            if (key == CharactersDataManager::kLevelAll && std::to_string(goal) == threshold)
                match = mission.get();
    return match && !match->completed && match->progress == 0;
}

} // namespace

CharactersDataManager::CharacterDataEvent& CharactersDataManager::OnCharactersDataLoaded() {
    return *onCharactersDataLoaded;
}

// Starts the reads side by side without waiting for one another. The two callbacks belong to the
// store catalog alone; the end of the hero load is announced by the event, so a caller that needs
// levels or equipment must listen for that and not rely on onComplete.
void CharactersDataManager::LoadData(Action onComplete, Action onFailed) {
    LoadStoreItems(std::move(onComplete), std::move(onFailed));
    LoadCharacterBaseData();
    LoadCharacterFormation();
    UpdatePlayerCharacters("", [] { onCharactersDataLoaded->Raise(); });
}

void CharactersDataManager::LoadStoreItems(Action onComplete, Action onFailed) {
    auto* backend = PlayfabManager::Backend();
    if (!backend) {
        // Without a backend the failure is reported before this method returns, so the caller must
        // be ready for onFailed during the call itself.
        if (onFailed)
            onFailed();
        return;
    }
    backend->GetCatalogItems(
        HeroStoreCatalogVersion,
        [onComplete](const std::vector<CatalogItem>& items) {
            // The new catalog replaces the old one before onComplete runs, so the callback can
            // already use GetStoreItem. A failed read leaves the earlier catalog in place.
            state->catalogItems = items;
            if (onComplete)
                onComplete();
        },
        [onFailed](const BackendError& error) {
            Log::Error("Could not load the hero store: {}", error.message);
            if (onFailed)
                onFailed();
        });
}

// Reads the base rows of the heroes from title data and then asks the server for each row's
// computed statistics. A missing key or unreadable text is logged and leaves the earlier rows
// untouched.
void CharactersDataManager::LoadCharacterBaseData() {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    backend->GetTitleData(
        {kCharactersKey},
        [](const TitleData& data) {
            const std::string* found = platform::backend::FindValue(data, kCharactersKey);
            if (!found) {
                Log::Error("The title data has no \"{}\"", kCharactersKey);
                return;
            }
            auto rows = engine::JsonHelper::FromJson<CharacterBaseStats>(*found);
            if (!rows) {
                Log::Failure("The title data \"{}\" could not be read: {}", kCharactersKey, rows.error());
                return;
            }
            // The rows are stored before the requests go out, one request per row: five rows lead
            // to five calls of UpdateCharacterStats.
            state->charactersBaseStats = std::move(*rows);
            for (const CharacterBaseStats& row : state->charactersBaseStats)
                UpdateCharacterStats(row.heroName);
        },
        [](const BackendError& error) {
            Log::Error("Could not load the base statistics: {}", error.message);
        });
}

// onSuccess means that the backend answered, not that a formation was found: it also runs when the
// key is absent or its text cannot be read, and then the formation held so far stays. When the
// request itself fails, the error is logged and onSuccess does not run.
void CharactersDataManager::LoadCharacterFormation(Action onSuccess) {
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    backend->GetUserReadOnlyData(
        {kFormationKey},
        [onSuccess](const UserData& data) {
            for (const auto& [key, record] : data) {
                if (key != kFormationKey)
                    continue;
                auto formation = engine::JsonHelper::FromJson<std::string>(record.Value);
                if (formation)
                    state->formation = std::move(*formation);
                else
                    Log::Failure("The stored formation could not be read: {}", formation.error());
            }
            if (onSuccess)
                onSuccess();
        },
        [](const BackendError& error) { Log::Error("Could not load the formation: {}", error.message); });
}

// Fetches the hero list again and then loads either the named hero or, for an empty name or one
// that is not in the new list, all heroes through LoadCharacters. Without a backend, or when the
// list request fails, onComplete is not called.
void CharactersDataManager::UpdatePlayerCharacters(const std::string& characterName, Action onComplete) {
    // A full load still under way walks a copy of the earlier list, so it is stopped before a new
    // list is requested.
    if (state->loadRoutine.IsRunning()) {
        if (GameManager* manager = GameManager::Instance())
            manager->StopRoutine(state->loadRoutine);
    }
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    backend->GetAllUsersCharacters(
        [characterName, onComplete](const std::vector<CharacterResult>& characters) {
            // Stored before the lookup below, so a hero gained a moment ago is found by
            // GetCharacter.
            state->characters = characters;
            if (!characterName.empty()) {
                if (const auto character = GetCharacter(characterName)) {
                    // Completes once both reads have answered (a failure counts, and is logged where it
                    // fails), so a caller redraws with the hero's new level and gear, not the old ones.
                    const auto pending = std::make_shared<int>(2);
                    const auto answered = [pending, onComplete] {
                        if (--*pending == 0 && onComplete)
                            onComplete();
                    };
                    // The same callback serves as success and failure in both calls, so each call
                    // lowers the counter once however it ends: 2, 1, then 0, where onComplete
                    // runs.
                    LoadCharacterData(*character, answered, answered);
                    CharactersInventory::LoadCharacterEquipments(*character, answered, answered);
                    return;
                }
            }
            GameManager* manager = GameManager::Instance();
            if (!manager) {
                Log::Failure("No game manager to load the heroes on");
                return;
            }
            // The handle is kept so that IsLoading can report this load and a later update can
            // stop it.
            state->loadRoutine = manager->StartRoutine(LoadCharacters(onComplete));
        },
        [](const BackendError& error) { Log::Error("{}{}", kCouldNotLoad, error.message); });
}

// Loads the heroes strictly one after another: the next hero's reads start only when both answers
// for the current one are in. With an empty list it does not wait at all and goes straight to the
// equipment check and onComplete.
engine::Routine CharactersDataManager::LoadCharacters(Action onComplete) {
    // Levels of heroes that are no longer in the list would stay otherwise. Until its own answer
    // arrives, each hero reads as level 1.
    state->charactersLevels.clear();
    const auto pending = std::make_shared<int>(0);
    state->pendingAnswers = pending;
    // A copy, because the routine is suspended between heroes and a new answer may replace the
    // shared list meanwhile, which would break the loop over it.
    const std::vector<CharacterResult> characters = state->characters;
    for (const CharacterResult& character : characters) {
        *pending = 2;
        // A failed read is logged where it fails and counts as an answer, so one hero cannot hold the
        // others.
        const auto answered = [pending] { --*pending; };
        // The counter is set to 2 before these calls because an answer can come during the call:
        // without a backend, LoadCharacterData calls its failure callback at once.
        LoadCharacterData(character, answered, answered);
        CharactersInventory::LoadCharacterEquipments(character, answered, answered);
        co_await engine::WaitUntil{[pending] { return *pending <= 0; }};
    }
    // Has to follow the loop, since it counts fully equipped heroes from the equipment that the
    // loop has just read.
    CheckEquipmentsState();
    if (onComplete)
        onComplete();
}

// Reads one hero's stored level. With both callbacks given, exactly one of them runs for each
// answer, which the counters in UpdatePlayerCharacters and LoadCharacters depend on: a path that
// called neither would leave them waiting.
void CharactersDataManager::LoadCharacterData(const Character& character, Action onComplete,
                                              Action onFailed) {
    auto* backend = PlayfabManager::Backend();
    if (!backend) {
        if (onFailed)
            onFailed();
        return;
    }
    // Copied for the callbacks, which may run after the caller's character object is gone.
    const std::string heroName = character.CharacterName;
    backend->GetCharacterReadOnlyData(
        character.CharacterId, {kLevelKey},
        [heroName, onComplete, onFailed](const GetCharacterDataResult& result) {
            const std::string* found = platform::backend::FindValue(result.Data, kLevelKey);
            if (!found) {
                // No stored level: the hero counts as level 1, and the read as answered.
                state->charactersLevels.erase(heroName);
            } else if (const auto level = engine::ParseInt32(*found)) {
                state->charactersLevels[heroName] = *level;
            } else {
                // Text that is not a whole number counts as a failed read, and a level already
                // held for the hero is kept.
                Log::Failure("The level of {} is not a whole number: \"{}\"", heroName, *found);
                if (onFailed)
                    onFailed();
                return;
            }
            if (onComplete)
                onComplete();
        },
        [heroName, onFailed](const BackendError& error) {
            Log::Error("Could not load the level of {}: {}", heroName, error.message);
            if (onFailed)
                onFailed();
        });
}

// Asks the server to compute a hero's statistics and caches the answer by the name in the reply.
// If there is no request layer or the reply cannot be read, the cache stays as it is and
// onComplete is not called.
void CharactersDataManager::UpdateCharacterStats(const std::string& heroName, Action onComplete) {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        Log::Failure("No request layer to ask for the statistics of {}", heroName);
        return;
    }
    // Only the name carries information here; the three zeros fill the statistics of the record
    // sent as the argument.
    playfab->ExecuteCloudScriptQueue(
        kCalculateHeroesState, PlayfabManager::Argument(CharacterStats(heroName, 0, 0, 0)),
        [onComplete](const Json& result) {
            auto stats = engine::ReadRecord<CharacterStats>(PlayfabManager::ValueText(result));
            if (!stats) {
                Log::Failure("{} answered what is not a hero's statistics: {}", kCalculateHeroesState,
                             stats.error());
                return;
            }
            auto& cache = state->charactersStats;
            // Entries may be empty, so each is tested before its name is compared.
            const auto same = std::find_if(cache.begin(), cache.end(), [&](const auto& entry) {
                return entry && entry->heroName == stats->heroName;
            });
            if (same != cache.end())
                *same = std::move(*stats);
            else
                cache.emplace_back(std::move(*stats));
            if (onComplete)
                onComplete();
        },
        {}, false, kStatsTries);
}

// Refers to the shared list itself, which the next list answer replaces. Code that waits while
// going through it should take a copy, as LoadCharacters does.
const std::vector<CharactersDataManager::Character>& CharactersDataManager::GetCharacters() {
    return state->characters;
}

std::optional<CharactersDataManager::Character>
CharactersDataManager::GetCharacter(const std::string& heroName) {
    for (const CharacterResult& character : state->characters)
        if (character.CharacterName == heroName)
            return character;
    return std::nullopt;
}

// The result is at least 1: a hero without a stored level gives 1, a stored 0 or -3 also gives 1,
// and a stored 7 gives 7.
std::int32_t CharactersDataManager::GetCharacterLevel(const std::string& heroName) {
    const auto found = state->charactersLevels.find(heroName);
    return found == state->charactersLevels.end() ? 1 : std::max(found->second, 1);
}

const std::map<std::string, std::int32_t>& CharactersDataManager::CharactersLevels() {
    return state->charactersLevels;
}

const std::vector<CatalogItem>& CharactersDataManager::CatalogItems() {
    return state->catalogItems;
}

std::optional<CatalogItem> CharactersDataManager::GetStoreItem(const std::string& itemId) {
    for (const CatalogItem& item : state->catalogItems)
        if (item.ItemId == itemId)
            return item;
    return std::nullopt;
}

const std::vector<CharacterBaseStats>& CharactersDataManager::CharactersBaseStats() {
    return state->charactersBaseStats;
}

// An unknown name, or a call before the base rows have arrived, gives a default row and no error,
// so the caller cannot tell the two cases apart from a found row by the return type.
CharacterBaseStats CharactersDataManager::GetCharacterBaseStats(const std::string& name) {
    for (const CharacterBaseStats& row : state->charactersBaseStats)
        if (row.heroName == name)
            return row;
    return CharacterBaseStats{};
}

const std::vector<std::optional<CharacterStats>>& CharactersDataManager::CharactersStats() {
    return state->charactersStats;
}

// Gives the server's last answer for the hero, or nothing when none is cached. GetShownStats does
// not use this cache but works its numbers out locally.
std::optional<CharacterStats> CharactersDataManager::GetCharacterStats(const std::string& heroName) {
    for (const auto& entry : state->charactersStats)
        if (entry && entry->heroName == heroName)
            return entry;
    return std::nullopt;
}

const std::vector<std::string>& CharactersDataManager::GetFormation() {
    return state->formation;
}

// Changes only the copy held here; nothing is sent to the backend, and a later
// LoadCharacterFormation overwrites it when it reads a stored formation.
void CharactersDataManager::SetFormation(std::vector<std::string> formation) {
    state->formation = std::move(formation);
}

std::int32_t CharactersDataManager::GrownStatistic(std::int32_t base, std::int32_t multiplier,
                                                   std::int32_t level) {
    return protocol::GrownStatistic(base, multiplier, level);
}

// Works out the statistics from what is loaded: base values grown to the hero's level, plus the
// values of the items in the four equipment slots. With no equipment loaded for the hero, the
// grown values stand alone.
CharacterStats CharactersDataManager::GetShownStats(const std::string& heroName) {
    const std::int32_t level = GetCharacterLevel(heroName);
    const CharacterBaseStats base = GetCharacterBaseStats(heroName);
    // The sums are kept in 64 bits so that adding up to four items to a large 32-bit value cannot
    // overflow before the final limit.
    std::int64_t attack = GrownStatistic(base.baseAtk, base.atkMultiplier, level);
    std::int64_t defence = GrownStatistic(base.baseDef, base.defMultiplier, level);
    std::int64_t health = GrownStatistic(base.baseHp, base.hpMultiplier, level);
    if (const auto equipments = CharactersInventory::GetCharacterEquipments(heroName)) {
        for (const std::string* slot :
             {&equipments->weapon, &equipments->ring, &equipments->necklace, &equipments->rune}) {
            // A slot whose instance is not found among the owned items adds nothing, so an empty
            // slot needs no case of its own.
            if (const auto item = PlayerInventory::GetOwnedInstance(*slot)) {
                attack += item->attack;
                defence += item->defence;
                health += item->health;
            }
        }
    }
    // Each sum is brought into the 32-bit range and then raised to at least 0. A grown attack of
    // 120 with items of +30 and -200 gives -50 and is shown as 0; with +30 and +5 it is shown as
    // 155.
    return CharacterStats(heroName, std::max(Clamp32(attack), 0), std::max(Clamp32(defence), 0),
                          std::max(Clamp32(health), 0));
}

// Brings the local state in line after the server has changed a hero. The caller's onComplete runs
// first and the loaded event follows, so listeners see whatever the callback has set up. If the
// hero list cannot be fetched, neither happens.
void CharactersDataManager::Reload(const std::string& heroName, Action onComplete) {
    UpdatePlayerCharacters(heroName, [onComplete] {
        if (onComplete)
            onComplete();
        onCharactersDataLoaded->Raise();
    });
    // Starts without waiting for the hero reads, so onComplete and the event give no promise that
    // the inventory is already fresh.
    if (PlayfabManager* playfab = PlayfabManager::Instance())
        playfab->UpdatePlayerInventory({}, {}, true);
}

// Runs a server script for a hero by calling the backend directly, so failure paths here must take
// the loading overlay down themselves. onComplete is reached only through Reload after an accepted
// reply; a refusal, a missing result or a connection error ends without it.
void CharactersDataManager::CallCharacterRequest(protocol::HeroClass heroClass,
                                                 const std::string& functionName,
                                                 const std::string& functionParameter, Action onComplete) {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        Log::Failure("No request layer for {}", functionName);
        return;
    }
    const std::string heroName(ItemEnumNames::Name(heroClass));
    // Looks the manager up again at each call, because the answer may arrive after the one found
    // above is gone. It also serves as the second callback of IsValidAccess.
    const auto hideLoading = [] {
        if (PlayfabManager* manager = PlayfabManager::Instance())
            manager->DisplayLoading(false);
    };
    playfab->IsValidAccess(
        [heroName, functionName, functionParameter, onComplete, hideLoading] {
            auto* backend = PlayfabManager::Backend();
            if (!backend) {
                hideLoading();
                return;
            }
            ExecuteCloudScriptRequest request;
            request.FunctionName = functionName;
            request.FunctionParameter = Json(functionParameter);
            request.Revision = Config::defaultRevision;
            request.GeneratePlayStreamEvent = true;
            backend->ExecuteCloudScript(
                request,
                [heroName, functionName, onComplete, hideLoading](const ExecuteCloudScriptResult& result) {
                    // The request can succeed while the script returns nothing. This must be
                    // tested first, since the result is dereferenced just below.
                    if (!result.FunctionResult) {
                        PlayfabManager::LogNoResult(functionName, result.Error);
                        hideLoading();
                        return;
                    }
                    // A refusal (the price is not paid, the hero is owned) must not look like a purchase.
                    if (!PlayfabManager::ReadResponse(*result.FunctionResult)) {
                        hideLoading();
                        return;
                    }
                    Reload(heroName, onComplete);
                },
                [hideLoading](const BackendError& error) {
                    hideLoading();
                    PlayfabManager::ShowPopup(PlayfabManager::kConnectionTimeOut);
                    Log::Error("{}", error.message);
                });
        },
        hideLoading);
}

// Does the same job as CallCharacterRequest but sends the call through the manager's
// ExecuteCloudFunction, which is why the reply handler has no overlay to hide. Here too,
// onComplete runs only by way of Reload after an accepted reply.
void CharactersDataManager::CallCharacterRequestFunction(protocol::HeroClass heroClass,
                                                         const std::string& functionName,
                                                         const std::string& functionParameter,
                                                         Action onComplete) {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        Log::Failure("No request layer for {}", functionName);
        return;
    }
    const std::string heroName(ItemEnumNames::Name(heroClass));
    playfab->IsValidAccess(
        [heroName, functionName, functionParameter, onComplete] {
            // Fetched anew because the access check may answer later, when the manager found above
            // no longer exists.
            PlayfabManager* manager = PlayfabManager::Instance();
            if (!manager)
                return;
            manager->ExecuteCloudFunction(
                functionName, functionParameter,
                [heroName, onComplete](const Json& result) {
                    // ReadResponse shows a refusal; the reply already took the overlay down.
                    if (!PlayfabManager::ReadResponse(result))
                        return;
                    Reload(heroName, onComplete);
                },
                {}, false);
        },
        [] {
            // When the access check ends here, no function call follows whose reply could take the
            // overlay down, so it is done by hand.
            if (PlayfabManager* manager = PlayfabManager::Instance())
                manager->DisplayLoading(false);
        });
}

// Reports the present number of fully equipped heroes, not a change: with heroes A and C fully
// equipped and B missing a ring, it sends "2". It is correct only once equipment has been loaded,
// so LoadCharacters calls it last.
void CharactersDataManager::CheckEquipmentsState() {
    int equipped = 0;
    for (const CharacterResult& character : state->characters)
        if (CharactersInventory::IsFullyEquipped(character.CharacterName))
            ++equipped;
    state->missionTracker.UpdateMission(kEquipAll, std::to_string(equipped));
}

// Reports each level threshold that all listed heroes have reached. For a threshold of 10, levels
// 12, 10 and 15 pass, while 12, 10 and 7 do not. An empty list passes every threshold, so callers
// should hand over the full set of heroes.
void CharactersDataManager::CheckHeroesLevelState(const std::vector<HeroItem>& heroItems) {
    std::vector<std::string> reached;
    for (const std::int32_t threshold : kLevelThresholds) {
        const bool all = std::all_of(heroItems.begin(), heroItems.end(), [threshold](const HeroItem& entry) {
            const std::string name(ItemEnumNames::Name(entry.hero));
            // Ownership is tested separately because GetCharacterLevel gives 1 for a hero the
            // player does not have, which alone would satisfy a threshold of 1.
            return GetCharacter(name) && GetCharacterLevel(name) >= threshold;
        });
        if (all)
            reached.push_back(std::to_string(threshold));
    }
    // Only untouched achievements are reported, so one that is completed or already has progress
    // is not sent again each time the levels are checked.
    for (const std::string& threshold : reached)
        if (UntouchedLevelAchievement(threshold))
            state->missionTracker.UpdateMission(kLevelAll, threshold);
}

// True only while the routine of a full load runs. The request for the hero list that comes before
// it and the reads for a single named hero do not count.
bool CharactersDataManager::IsLoading() {
    return state->loadRoutine.IsRunning();
}

} // namespace game
