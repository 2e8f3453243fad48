/*
 * Answers four script calls about a player's heroes: working out a hero's statistics, buying one,
 * raising its level and handing out the starting set. A handler checks its argument, reads the
 * player's characters and the economy content, refuses while nothing is written yet, and then
 * charges and writes. A malformed argument ends as a failed outcome, while a broken game rule ends
 * as a normal answer that carries a refusal text. Levels are written by SetLevel and read back
 * through StoredHeroLevel, so the two must agree on key, data kind and format.
 */
#include "sandbox/backend/HeroFunctions.h"

#include "engine/Json.h"
#include "engine/JsonHelper.h"
#include "engine/Numbers.h"
#include "protocol/HeroStats.h"
#include "protocol/ResponseBody.h"
#include "sandbox/backend/EconomyContent.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/ResponseReplies.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sandbox {

namespace {

using platform::backend::CatalogItem;
using platform::backend::CharacterResult;
using Prices = std::vector<std::pair<std::string, std::uint32_t>>;

// These two names go into failed outcomes; the refusal texts in the header travel inside a
// ResponseBody instead.
constexpr const char* kInvalidArgument = "InvalidArgument";
constexpr const char* kUnknownHero = "UnknownHero";
constexpr std::string_view kGemSuffix = "_Gem";
constexpr std::string_view kGoldAndRunesSuffix = "_GoldandRunes";

using BaseStats = protocol::CharacterBaseStats;
using HeroStats = protocol::CharacterStats;

// The first character whose name matches exactly, case included, or none. Buying relies on it to
// keep a player from owning the same hero twice.
std::optional<CharacterResult> OwnedHero(FunctionContext& context, std::string_view heroName) {
    for (CharacterResult& character : context.store.GetCharacters(context.playFabId))
        if (character.CharacterName == heroName)
            return std::move(character);
    return std::nullopt;
}

std::int32_t LevelOf(FunctionContext& context, const CharacterResult& hero) {
    return StoredHeroLevel(context.store, hero.CharacterId);
}

// Stores the level as decimal text under the read-only kind, the form StoredHeroLevel parses.
// Another kind or format would make the hero read as level 1.
void SetLevel(FunctionContext& context, const CharacterResult& hero, std::int32_t level) {
    context.store.SetCharacterData(hero.CharacterId, DataKind::ReadOnly, kHeroLevelKey, std::to_string(level),
                                   context.now);
}

// Adds the character without looking for an existing one, so callers check ownership first and
// charge before they call.
CharacterResult GiveHero(FunctionContext& context, std::string_view heroName) {
    CharacterResult hero = context.store.AddCharacter(context.playFabId, heroName, kHeroCharacterType);
    SetLevel(context, hero, 1);
    return hero;
}

// Null both for an unknown item and for a context without economy content; the handlers answer
// either case as a hero that is not for sale.
const CatalogItem* StoreItem(const FunctionContext& context, std::string_view itemId) {
    return context.economy ? context.economy->FindItem(kHeroStoreCatalog, itemId) : nullptr;
}

// Takes every price, or nothing when any balance falls short: the whole purchase is checked first, so
// a refusal leaves every balance as it was.
bool Charge(FunctionContext& context, const Prices& prices) {
    PlayerInventoryStore inventory = context.inventory();
    const auto balances = inventory.Balances();
    for (const auto& [code, amount] : prices) {
        const auto balance = balances.find(code);
        // A currency the player has no balance for counts as too little, even at price 0. Both
        // sides are widened to 64 bits because a price such as 3000000000 would turn negative as a
        // signed 32-bit number.
        if (balance == balances.end() || std::int64_t(balance->second) < std::int64_t(amount))
            return false;
    }
    // Zero prices are skipped, so an item that is free in one currency makes no subtraction there.
    for (const auto& [code, amount] : prices)
        if (amount > 0 && !inventory.SubtractCurrency(code, static_cast<std::int32_t>(amount)).ok())
            // Not after the check above; a script error undoes the prices already taken.
            throw std::runtime_error("the balance of " + code + " changed during the purchase");
    return true;
}

// None when the title data is missing, cannot be parsed or has no row of that name; the caller
// reports the three cases alike as an unknown hero.
std::optional<BaseStats> BaseStatsOf(FunctionContext& context, std::string_view heroName) {
    const auto data = context.store.GetTitleData({std::string(kCharactersTitleKey)});
    if (data.empty())
        return std::nullopt;
    auto rows = engine::JsonHelper::FromJson<BaseStats>(data.front().second);
    if (!rows)
        return std::nullopt;
    for (BaseStats& row : *rows)
        if (row.heroName == heroName)
            return std::move(row);
    return std::nullopt;
}

// Only heroName of the sent record is used. The attack, defence and health in it must parse but do
// not influence the answer.
FunctionOutcome CalculateHeroesState(FunctionContext& context) {
    auto record = context.ArgumentRecord();
    if (!record)
        return FunctionOutcome::Fail(kInvalidArgument,
                                     std::string(kCalculateHeroesState) + ": " + record.error());
    auto asked = engine::ReadRecord<HeroStats>(*record);
    if (!asked)
        return FunctionOutcome::Fail(kInvalidArgument,
                                     std::string(kCalculateHeroesState) + ": " + asked.error());
    const auto row = BaseStatsOf(context, asked->heroName);
    if (!row)
        return FunctionOutcome::Fail(kUnknownHero,
                                     "No hero named \"" + asked->heroName + "\" has base statistics");
    const auto hero = OwnedHero(context, asked->heroName);
    const std::int32_t level = hero ? LevelOf(context, *hero) : 1;
    // The growth already applies at level 1. By the header's formula a base of 100 with multiplier
    // 150 gives 150 at level 1 and 225 at level 2.
    const HeroStats stats{row->heroName, protocol::GrownStatistic(row->baseAtk, row->atkMultiplier, level),
                          protocol::GrownStatistic(row->baseDef, row->defMultiplier, level),
                          protocol::GrownStatistic(row->baseHp, row->hpMultiplier, level)};
    return FunctionOutcome::Value(engine::Json(engine::WriteRecord(stats)));
}

// The hero an offer of the store sells, empty for an id that is no hero offer.
std::string HeroOfOffer(std::string_view itemId) {
    // The size test is strict, so a bare "_Gem" yields no hero with an empty name. "Tamberlow_Gem"
    // has 13 characters, loses 4 and leaves "Tamberlow".
    for (std::string_view suffix : {kGemSuffix, kGoldAndRunesSuffix})
        if (itemId.size() > suffix.size() && itemId.ends_with(suffix))
            return std::string(itemId.substr(0, itemId.size() - suffix.size()));
    return {};
}

FunctionOutcome BuyHero(FunctionContext& context) {
    if (!context.argument || !context.argument->is_string())
        return FunctionOutcome::Fail(kInvalidArgument,
                                     std::string(kBuyHero) + ": expected an item id as a text");
    const std::string itemId = context.argument->get<std::string>();
    const std::string heroName = HeroOfOffer(itemId);
    const CatalogItem* offer = StoreItem(context, itemId);
    // Both tests are needed: "UpgradeToken" is looked up in the same catalogue but has no hero
    // suffix, and a well-formed id may still be absent from the store.
    if (heroName.empty() || !offer)
        return ResponseRefusal(kUnknownHeroOffer);
    // Ownership is checked before the charge, so a player does not pay for a hero he already has.
    if (OwnedHero(context, heroName))
        return ResponseRefusal(kHeroAlreadyOwned);
    if (!Charge(context, offer->VirtualCurrencyPrices))
        return ResponseRefusal(kNotEnoughCurrency);
    GiveHero(context, heroName);
    protocol::ResponseBody body;
    body.result = heroName;
    return ResponseAnswer(body);
}

// The player's own level, from the statistic "level" in lower case; it is unrelated to the
// character data key "Level" of a hero.
std::int32_t PlayerLevel(FunctionContext& context) {
    const auto statistics = context.store.GetStatistics(context.playFabId, {"level"});
    return statistics.empty() ? 1 : statistics.front().Value;
}

FunctionOutcome UpgradeHero(FunctionContext& context) {
    if (!context.argument || !context.argument->is_string())
        return FunctionOutcome::Fail(kInvalidArgument,
                                     std::string(kUpgradeHero) + ": expected a hero's name as a text");
    const std::string heroName = context.argument->get<std::string>();
    const auto hero = OwnedHero(context, heroName);
    if (!hero)
        return ResponseRefusal(kHeroNotOwned);
    const std::int32_t level = LevelOf(context, *hero);
    // Tested with >= so that a stored level above the maximum is refused too. It comes before the
    // player's level, so a finished hero gets the message about its highest level.
    if (level >= kMaxHeroLevel)
        return ResponseRefusal(kHeroAtMaxLevel);
    // A hero may reach the player's level but not pass it: at player level 6 a hero of level 5 can
    // rise to 6, and one of level 6 is refused.
    if (level >= PlayerLevel(context))
        return ResponseRefusal(kHeroAtPlayerLevel);
    const CatalogItem* token = StoreItem(context, kUpgradeTokenItem);
    if (!token)
        return ResponseRefusal(kUnknownHeroOffer);
    Prices cost;
    for (const auto& [code, price] : token->VirtualCurrencyPrices) {
        // The cost grows with the current level: a token price of 200 costs 600 to go from level 3
        // to 4. The product is taken in 64 bits so it cannot wrap before the limit check.
        const std::int64_t total = std::int64_t(price) * level;
        // Charge hands amounts on as signed 32-bit numbers, so a larger total must stop here. It
        // is answered as too little currency.
        if (total > std::numeric_limits<std::int32_t>::max())
            return ResponseRefusal(kNotEnoughCurrency);
        cost.emplace_back(code, static_cast<std::uint32_t>(total));
    }
    if (!Charge(context, cost))
        return ResponseRefusal(kNotEnoughCurrency);
    // Written after the charge succeeded; the checks above keep the new level within kMaxHeroLevel
    // and the player's level.
    SetLevel(context, *hero, level + 1);
    protocol::ResponseBody body;
    body.result = std::to_string(level + 1);
    return ResponseAnswer(body);
}

FunctionOutcome SetDefaultHeroData(FunctionContext& context) {
    if (context.argument && !context.argument->is_null())
        return FunctionOutcome::Fail(kInvalidArgument,
                                     std::string(kSetDefaultHeroData) + ": it takes no argument");
    // One character of whatever name is enough to end here, so a repeated call grants nothing
    // more.
    if (!context.store.GetCharacters(context.playFabId).empty())
        return FunctionOutcome::Value(false);
    GiveHero(context, kStartingHero);
    // The emotes of a new profile's loadout come with the first heroes.
    if (context.economy) {
        PlayerInventoryStore inventory = context.inventory();
        // The items held before the loop. An emote already among them, or one the catalogue lacks,
        // is passed over, while a grant that fails raises a script error.
        const auto owned = inventory.Items();
        for (std::string_view emote : kStartingEmotes)
            if (context.economy->FindItem(kEmotesCatalog, emote) &&
                std::none_of(owned.begin(), owned.end(),
                             [&](const auto& item) { return item.ItemId == emote; }) &&
                !inventory.GrantItem(kEmotesCatalog, emote).ok())
                throw std::runtime_error("the starting emote " + std::string(emote) +
                                         " could not be granted");
    }
    return FunctionOutcome::Value(true);
}

} // namespace

// UpgradeHero is registered as a hosted function and the other three as cloud scripts, so a client
// must call each through the matching operation.
void RegisterHeroFunctions(SandboxBackend& backend) {
    backend.RegisterCloudScript(std::string(kCalculateHeroesState), &CalculateHeroesState);
    backend.RegisterCloudScript(std::string(kBuyHero), &BuyHero);
    backend.RegisterFunction(std::string(kUpgradeHero), &UpgradeHero);
    backend.RegisterCloudScript(std::string(kSetDefaultHeroData), &SetDefaultHeroData);
}

// Text that parses to less than 1 also reads as level 1: "7" gives 7, "0" and "abc" give 1. No
// upper limit is applied here.
std::int32_t StoredHeroLevel(SandboxStore& store, std::string_view characterId) {
    const auto stored = store.GetCharacterValue(characterId, DataKind::ReadOnly, kHeroLevelKey);
    const auto level = stored ? engine::ParseInt32(*stored) : std::nullopt;
    return level && *level >= 1 ? *level : 1;
}

} // namespace sandbox
