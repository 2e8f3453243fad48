#pragma once

#include <cstdint>
#include <string_view>

namespace sandbox {

class SandboxBackend;
class SandboxStore;

// The cloud code of the hero roster. A hero is a character of the player named after its hero class
// ("Tamberlow"), with its level as decimal text under the read-only character data key "Level".
//
// "CalculateHeroesState" (legacy script; the JSON text of {heroName, attack, defence, health}) answers
//   the JSON text of that record with the hero's statistics at its level: each base value of the hero's
//   row of the title data "Characters" times (multiplier / 100) to the power of the level, in single
//   precision and rounded down; level 1 for a hero the player does not own. A name without a row, or an
//   argument that is not such a record, is a script error (the client then keeps its older answer).
// "BuyHero" (legacy script; a "Heroes Store" item id as a text, "{hero}_Gem" or "{hero}_GoldandRunes")
//   takes every price of that item and gives the player the hero at level 1.
// "UpgradeHero" (hosted function; the hero's name as a text) takes level x the prices of "UpgradeToken"
//   and raises the hero's level by one.
// Both answer the JSON text of a protocol::ResponseBody: result the hero's name (buy) or its new level
//   (upgrade); a refusal is error true with its message and changes nothing: an item the store does not
//   sell, a hero already owned or not owned, a balance below a price, a hero at kMaxHeroLevel or at the
//   player's own level (statistic "level", 1 without it).
// "SetDefaultHeroData" (legacy script, no argument) gives a player without characters the starting
//   heroes at level 1 and the emotes of the default loadout (kStartingEmotes) and answers true; a player who
//   has characters gets nothing and false.
constexpr std::string_view kCalculateHeroesState = "CalculateHeroesState";
constexpr std::string_view kBuyHero = "BuyHero";
constexpr std::string_view kUpgradeHero = "UpgradeHero";
constexpr std::string_view kSetDefaultHeroData = "SetDefaultHeroData";

constexpr std::string_view kHeroStoreCatalog = "Heroes Store";
constexpr std::string_view kEmotesCatalog = "Emotes";
inline constexpr std::string_view kStartingEmotes[] = {"HelloEmote", "Thumbup", "Thumbdown"};
constexpr std::string_view kCharactersTitleKey = "Characters";
constexpr std::string_view kHeroLevelKey = "Level";
constexpr std::string_view kHeroCharacterType = "Hero";
constexpr std::string_view kUpgradeTokenItem = "UpgradeToken";
constexpr std::string_view kStartingHero = "Tamberlow";
constexpr std::int32_t kMaxHeroLevel = 20;

constexpr std::string_view kUnknownHeroOffer = "This hero is not for sale";
constexpr std::string_view kHeroAlreadyOwned = "You already own this hero";
constexpr std::string_view kHeroNotOwned = "You do not own this hero";
constexpr std::string_view kNotEnoughCurrency = "You do not have enough currency";
constexpr std::string_view kHeroAtMaxLevel = "This hero has reached its highest level";
constexpr std::string_view kHeroAtPlayerLevel = "Raise your own level to upgrade this hero further";

void RegisterHeroFunctions(SandboxBackend& backend);

// A hero's stored level; a missing or unreadable level counts as level 1.
std::int32_t StoredHeroLevel(SandboxStore& store, std::string_view characterId);

} // namespace sandbox
