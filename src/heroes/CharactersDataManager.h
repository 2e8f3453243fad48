#pragma once

#include "engine/Event.h"
#include "heroes/HeroRecords.h"
#include "platform/backend/BackendTypes.h"
#include "protocol/Enumerations.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Routine;
}

namespace game {

// The hero service of the client: which heroes the player owns (one backend character per hero, named
// after its HeroClass value) and at which level, the "Heroes Store" prices of buying and upgrading, the
// base statistics of every unit, the battle formation and the statistics the server last computed per
// hero. It runs the two roster-changing calls (buy, upgrade), reloads what they changed, and reports the
// mission keys "EquipAll" and "LevelAll". Static state, one copy per run; main thread only.
//
// A full reload loads the heroes one by one on the game manager's object: both reads of a hero (its level,
// its equipment) are answered, or failed, before the next hero's start, so a failed read never holds the
// load. A new roster reload stops the running one.
class CharactersDataManager {
public:
    using Character = platform::backend::CharacterResult;
    using CatalogItem = platform::backend::CatalogItem;
    using CharacterDataEvent = engine::Event<>;
    using Action = std::function<void()>;

    static constexpr const char* HeroStoreCatalogVersion = "Heroes Store";
    static constexpr const char* kCharactersKey = "Characters";
    static constexpr const char* kFormationKey = "Formation";
    static constexpr const char* kLevelKey = "Level";
    static constexpr const char* kCalculateHeroesState = "CalculateHeroesState";
    static constexpr const char* kEquipAll = "EquipAll";
    static constexpr const char* kLevelAll = "LevelAll";
    static constexpr const char* kCouldNotLoad = "Could not load the data due to ";
    static constexpr std::array<std::int32_t, 6> kLevelThresholds{5, 10, 12, 15, 17, 20};
    static constexpr int kStatsTries = 5;

    // Raised when hero data has been (re)loaded; other services raise it after their own reloads.
    static CharacterDataEvent& OnCharactersDataLoaded();

    // The login load: the catalogue (then onComplete), the base statistics, the formation and the roster,
    // all started at once. onFailed runs when the catalogue cannot be read (onComplete then never runs).
    static void LoadData(Action onComplete, Action onFailed = {});
    static void LoadStoreItems(Action onComplete, Action onFailed = {});
    static void LoadCharacterBaseData();
    static void LoadCharacterFormation(Action onSuccess = {});
    // Lists the owned heroes again; reloads the one named characterName, or all of them when it is empty
    // or not owned. onComplete runs once the reads of that one hero (or of all) have answered.
    static void UpdatePlayerCharacters(const std::string& characterName, Action onComplete);
    // Reads the hero's level. onFailed runs after a failed read (logged), instead of onComplete.
    static void LoadCharacterData(const Character& character, Action onComplete = {}, Action onFailed = {});
    // Queues "CalculateHeroesState" for the hero; the answer replaces the cached one of that hero.
    static void UpdateCharacterStats(const std::string& heroName, Action onComplete = {});

    static const std::vector<Character>& GetCharacters();
    static std::optional<Character> GetCharacter(const std::string& heroName);
    // At least 1; 1 for a hero not owned or whose level has not arrived.
    static std::int32_t GetCharacterLevel(const std::string& heroName);
    static const std::map<std::string, std::int32_t>& CharactersLevels();
    static const std::vector<CatalogItem>& CatalogItems();
    static std::optional<CatalogItem> GetStoreItem(const std::string& itemId);
    static const std::vector<CharacterBaseStats>& CharactersBaseStats();
    // A record without a name and with every value 0 for a name without a row.
    static CharacterBaseStats GetCharacterBaseStats(const std::string& name);
    static const std::vector<std::optional<CharacterStats>>& CharactersStats();
    static std::optional<CharacterStats> GetCharacterStats(const std::string& heroName);
    // Three empty texts until the stored formation has been read.
    static const std::vector<std::string>& GetFormation();
    // Replaces the formation here only (the formation screen edits it before saving it).
    static void SetFormation(std::vector<std::string> formation);

    // ⌊base × (multiplier / 100)^level⌋ in single precision, held to the 32-bit range.
    static std::int32_t GrownStatistic(std::int32_t base, std::int32_t multiplier, std::int32_t level);
    // What the hero panel shows for a hero: its base statistics grown to its level, plus the attack,
    // defence and health of the items in its weapon, ring, necklace and rune slots, each at least 0.
    static CharacterStats GetShownStats(const std::string& heroName);

    // Buys through a legacy script (as "BuyHero" with the store item id) and reloads the hero and the
    // inventory. A refusal of the script (ResponseBody error) shows its message, hides the loading
    // overlay and reloads nothing.
    static void CallCharacterRequest(protocol::HeroClass heroClass, const std::string& functionName,
                                     const std::string& functionParameter, Action onComplete);
    // The same through a hosted function (as "UpgradeHero" with the hero's name).
    static void CallCharacterRequestFunction(protocol::HeroClass heroClass, const std::string& functionName,
                                             const std::string& functionParameter, Action onComplete);

    // Reports "EquipAll" with the number of fully equipped owned heroes.
    static void CheckEquipmentsState();
    // Reports each "LevelAll" threshold that every listed hero has reached, when its achievement is
    // still untouched.
    static void CheckHeroesLevelState(const std::vector<HeroItem>& heroItems);

    // Whether a hero-by-hero load runs.
    static bool IsLoading();

private:
    static engine::Routine LoadCharacters(Action onComplete);
    static void Reload(const std::string& heroName, Action onComplete);
};

} // namespace game
