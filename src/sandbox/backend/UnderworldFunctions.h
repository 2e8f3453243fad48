#pragma once

#include <string_view>

namespace sandbox {

class SandboxBackend;

// The underworld's and the sanctum's cloud code and admission rows. Refusals the player sees are the
// JSON text of a protocol::ResponseBody with error true and its errorMessage, and change nothing; a
// malformed argument is a script error.
//
// "UnlockPuzzleLevelDebug" (legacy script; the level as a JSON number) buys underworld level n: only the
//   level after the player's user data "PuzzleProcess", only while "PuzzleUnlock" is not true, only when
//   the uses of the player's "Underworld Orb" items cover the level's levelCost (title data
//   "UnderworldInformation", level n is element n - 1). It takes that many uses and writes
//   "PuzzleUnlock" = "true".
// "BuySOMShop" (hosted function; the JSON text of {itemId, catalog, amount}) sells the "SOMShop" offer of
//   exactly those three, charged itemPrice in its currencyCode: a virtual currency, or uses of the item of
//   that id. It grants amount of the item (of a currency when catalog is "Currencies") and answers the
//   offer's record as the result.
// "ClaimSOMBattleItem" (hosted function; the tier's index in "BattlePassSOMItems" as decimal text) grants
//   a tier whose level the week's entries ("PersonalSOMEntry" amountOfEntries) reach and that is not in
//   claimedPoints, and records its level there.
//
// Admission rows of "StartGameDev": Underworld admits level n when 1 <= n <= "PuzzleProcess", or
// n = "PuzzleProcess" + 1 while "PuzzleUnlock" is true, and charges nothing. SanctumOfMysteries first
// brings the read-only "PersonalSOMEntry" up to date (a passed daily reset gives the day's three entries
// back, a passed weekly reset clears the week's entries and claims) and then takes one of the day's
// entries, refusing when none is left.
constexpr std::string_view kUnlockPuzzleLevelDebug = "UnlockPuzzleLevelDebug";
constexpr std::string_view kBuySOMShop = "BuySOMShop";
constexpr std::string_view kClaimSOMBattleItem = "ClaimSOMBattleItem";

constexpr std::string_view kOrbItem = "Underworld Orb";
constexpr std::string_view kUnderworldInformationKey = "UnderworldInformation";
constexpr std::string_view kSOMShopKey = "SOMShop";
constexpr std::string_view kSOMTiersKey = "BattlePassSOMItems";
constexpr std::string_view kSanctumEntryKey = "PersonalSOMEntry";

constexpr std::string_view kNotNextLevel = "Only the next underworld level can be bought";
constexpr std::string_view kLevelBoughtAlready = "This underworld level is bought already";
constexpr std::string_view kNoSuchLevel = "There is no such underworld level";
constexpr std::string_view kNotEnoughOrbs = "Not Enough Orbs! You can find orbs in arena chests";
constexpr std::string_view kNoSuchOffer = "There is no such offer in the sanctum shop";
constexpr std::string_view kSanctumFundsShort = "You cannot afford this offer";
constexpr std::string_view kNoSuchTier = "There is no such sanctum tier";
constexpr std::string_view kTierNotReached = "This sanctum tier is not reached yet";
constexpr std::string_view kTierClaimed = "This sanctum tier is claimed already";
constexpr std::string_view kUnderworldLevelClosed = "This underworld level is not open to you yet";
constexpr std::string_view kNoSanctumEntries = "No sanctum entries are left today";

void RegisterUnderworldFunctions(SandboxBackend& backend);

} // namespace sandbox
