/*
 * Turns the backend's catalogue and the player's inventory into the deals and packages on offer,
 * and supplies the prices, names and countdown text around them. Both list builders walk the
 * catalogue in order, read a bundle's settings through CustomData, decide whether it is listed,
 * and then fill contents and rewards side by side. A bundle whose settings do not read is logged
 * and skipped, so one bad record does not cost the rest of the list. Icons and currency names come
 * from GameManager, with a fallback when there is none.
 */
#include "shops/ExchangeManager.h"

#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Localization.h"
#include "engine/Log.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>

namespace game {

using engine::Log;

namespace {

using platform::backend::CatalogItem;
using platform::backend::ItemInstance;

// The custom data of a catalogue item as an object; a missing key reads as its type's empty value, a
// key of another type makes the whole record unreadable.
class CustomData {
public:
    static std::optional<CustomData> Read(const CatalogItem& item) {
        // Empty custom data is a valid record in which each key is missing; only text that is not
        // a JSON object gives nothing.
        if (item.CustomData.empty())
            return CustomData(engine::Json::object());
        auto json = engine::ParseJson(item.CustomData);
        if (!json || !json->is_object()) {
            Log::Error("The item {} of {} has custom data that does not read", item.ItemId,
                       item.CatalogVersion);
            return std::nullopt;
        }
        return CustomData(std::move(*json));
    }

    // Cleared by a getter that meets a wrong type and not set again, so a caller can read all its
    // keys first and test once. The test must come after the reads: a returned 0, false or empty
    // text may stand for a mistyped key.
    bool ok = true;
    std::int32_t Int(const char* key) {
        const auto found = json.find(key);
        if (found == json.end())
            return 0;
        // Neither 2.0 nor "2" passes as an integer.
        if (!found->is_number_integer()) {
            ok = false;
            return 0;
        }
        return found->get<std::int32_t>();
    }
    bool Bool(const char* key) {
        const auto found = json.find(key);
        if (found == json.end())
            return false;
        if (!found->is_boolean()) {
            ok = false;
            return false;
        }
        return found->get<bool>();
    }
    std::string Text(const char* key) {
        const auto found = json.find(key);
        if (found == json.end())
            return {};
        if (!found->is_string()) {
            ok = false;
            return {};
        }
        return found->get<std::string>();
    }
    std::vector<std::string> Texts(const char* key) {
        std::vector<std::string> texts;
        const auto found = json.find(key);
        if (found == json.end())
            return texts;
        if (!found->is_array()) {
            ok = false;
            return texts;
        }
        for (const auto& entry : *found) {
            // One entry that is not text discards the whole list, not just that entry.
            if (!entry.is_string()) {
                ok = false;
                return {};
            }
            texts.push_back(entry.get<std::string>());
        }
        return texts;
    }

private:
    // Private, so a record can only come from Read and json always holds an object.
    explicit CustomData(engine::Json value) : json(std::move(value)) {}
    engine::Json json;
};

std::string Translate(const std::string& term) {
    return engine::Engine::Current().localization().Translate(term);
}

AssetsManager::Sprite Icon(const std::string& name) {
    return ExchangeManager::IconOf(name);
}

std::string CurrencyName(const std::string& code) {
    return ExchangeManager::CurrencyName(code);
}

// The table points into catalog, which must outlive it and stay unchanged meanwhile. When an id
// occurs twice, the later item wins.
std::map<std::string, const CatalogItem*> TableOf(const std::vector<CatalogItem>& catalog) {
    std::map<std::string, const CatalogItem*> table;
    for (const CatalogItem& item : catalog)
        table[item.ItemId] = &item;
    return table;
}

// The translated description and icon of a contained item; nothing for an id the catalogue lacks or one
// whose custom data does not read.
struct Contained {
    std::string text;
    AssetsManager::Sprite sprite;
};
std::optional<Contained> ContainedItem(const std::map<std::string, const CatalogItem*>& table,
                                       const std::string& itemId) {
    const auto found = table.find(itemId);
    if (found == table.end()) {
        Log::Warning("The bundled item {} is not in its catalogue; it is left off the card", itemId);
        return std::nullopt;
    }
    auto data = CustomData::Read(*found->second);
    if (!data)
        return std::nullopt;
    const std::string icon = data->Text("itemIcon");
    // Read has already refused text that is no object; this catches an "itemIcon" of the wrong
    // type. A missing one passes and looks up the icon of an empty name.
    if (!data->ok) {
        Log::Error("The item {} has custom data that does not read", itemId);
        return std::nullopt;
    }
    return Contained{Translate(found->second->Description), Icon(icon)};
}

// Counts inventory entries, not their remaining uses: one stack with five uses counts as 1.
std::int32_t CountOwned(const std::vector<ItemInstance>& inventory, const std::string& itemId) {
    return static_cast<std::int32_t>(std::count_if(
        inventory.begin(), inventory.end(), [&](const ItemInstance& i) { return i.ItemId == itemId; }));
}

} // namespace

AssetsManager::Sprite ExchangeManager::IconOf(const std::string& name) {
    const GameManager* game = GameManager::Instance();
    const auto icon = game ? game->assetsManager.GetIcon(name) : std::nullopt;
    // A missing manager and an unknown icon name both end as the empty sprite.
    return icon.value_or("");
}

std::string ExchangeManager::CurrencyName(const std::string& code) {
    if (const GameManager* game = GameManager::Instance())
        for (const auto& currency : game->VirtualCurrencies())
            if (currency.code == code)
                return currency.displayName;
    // The code itself stands in when no currency matches, so the line still has a name.
    return code;
}

// The words are searched anywhere in the id, case included, and the first match decides. An id
// with both "Epic" and "Dragon" therefore costs 200, not 400, and reordering the tests would
// change prices. An id with none of the words costs the same as a "Common" one.
std::int32_t ExchangeManager::ChooseItemPrice(std::string_view itemId) {
    const auto has = [&](std::string_view word) { return itemId.find(word) != std::string_view::npos; };
    if (has("Common"))
        return 100;
    if (has("Rare") || has("Dragon") || has("Boss"))
        return 200;
    if (has("Epic") || has("Royal"))
        return 400;
    if (has("Toolbox"))
        return 150;
    return 100;
}

GemPack ExchangeManager::GemPackOf(std::string_view id) {
    static const std::pair<std::string_view, GemPack> kPacks[] = {
        {"gem.chest.pile", {1, 80}},        {"gem.chest.wooden", {5, 500}},
        {"gem.chest.iron", {10, 1200}},     {"gem.chest.royal", {20, 2500}},
        {"gem.chest.imperial", {50, 6500}}, {"gem.chest.magical", {100, 14000}},
    };
    // The id must match in full; an unknown one gives a value-initialised GemPack.
    for (const auto& [packId, pack] : kPacks)
        if (packId == id)
            return pack;
    return {};
}

// Takes its number from ChooseItemPrice, so the question follows that price table. For an id
// containing "Rare" it names 200; the id itself is appended untranslated.
std::string ExchangeManager::ConfirmExchangeText(std::string_view itemId) {
    return Translate("Confirm_exchange") + " " + std::to_string(ChooseItemPrice(itemId)) + " " +
           Translate("for") + " " + std::string(itemId);
}

// With several prices the last one listed counts, whatever its currency: 300 followed by 5 gives
// 5. An item without a price costs 1.
std::int32_t ExchangeManager::BundlePrice(const CatalogItem& item) {
    if (item.VirtualCurrencyPrices.empty())
        return 1;
    return static_cast<std::int32_t>(item.VirtualCurrencyPrices.back().second);
}

std::vector<ExchangeOffer> ExchangeManager::BuildDealList(const std::vector<CatalogItem>& catalog,
                                                          const std::vector<ItemInstance>& inventory,
                                                          engine::UtcTime serverTime) {
    const auto table = TableOf(catalog);
    // The date is the UTC one, and c_encoding counts from Sunday as 0 to Saturday as 6, so "Day"
    // has to use the same numbers. A deal for Wednesday carries 3; one without "Day" reads as 0
    // and runs on Sunday.
    const int weekday = static_cast<int>(
        std::chrono::weekday(std::chrono::floor<std::chrono::days>(serverTime)).c_encoding());
    std::vector<ExchangeOffer> deals;
    for (const CatalogItem& item : catalog) {
        if (!item.Bundle || item.CustomData.empty())
            continue;
        auto data = CustomData::Read(item);
        if (!data)
            continue;
        const std::int32_t day = data->Int("Day");
        const std::int32_t limit = data->Int("Limit");
        if (!data->ok) {
            Log::Error("The deal {} has custom data that does not read", item.ItemId);
            continue;
        }
        if (day != weekday)
            continue;
        // Each owned copy uses up one purchase: with a limit of 3 and one owned, 2 remain, and
        // with three owned the deal disappears. A missing "Limit" reads as 0, which keeps the deal
        // off the list.
        const std::int32_t remaining = limit - CountOwned(inventory, item.ItemId);
        if (remaining < 1)
            continue;
        ExchangeOffer deal{item.ItemId, Translate(item.DisplayName), "", BundlePrice(item), remaining, limit};
        // An item that cannot be described is left out of both lists, which keeps them in step;
        // the deal itself stays. Repeated items each get their own entry here, unlike in packages.
        for (const std::string& bundled : item.Bundle->BundledItems) {
            const auto contained = ContainedItem(table, bundled);
            if (!contained)
                continue;
            deal.contents.push_back({contained->text, contained->sprite, 0});
            deal.rewards.push_back({contained->sprite, contained->text, 1, false});
        }
        for (const auto& [code, amount] : item.Bundle->BundledVirtualCurrencies) {
            // The amount is written as the entry's name because DealView shows only an entry's
            // text and picture. The reward line keeps the currency's name and the number apart.
            deal.contents.push_back({std::to_string(amount), Icon(code), 0});
            deal.rewards.push_back({Icon(code), CurrencyName(code), amount, false});
        }
        deals.push_back(std::move(deal));
    }
    return deals;
}

std::vector<ExchangeOffer> ExchangeManager::BuildPackageList(const std::vector<CatalogItem>& catalog,
                                                             const std::vector<ItemInstance>& inventory) {
    const auto table = TableOf(catalog);
    const auto owns = [&](const std::string& itemId) { return CountOwned(inventory, itemId) > 0; };
    std::vector<ExchangeOffer> packages;
    for (const CatalogItem& item : catalog) {
        if (!item.Bundle || item.CustomData.empty())
            continue;
        auto data = CustomData::Read(item);
        if (!data)
            continue;
        // All four keys are read before ok is tested, so a wrong type in any of them drops the
        // package.
        const bool highestTier = data->Bool("HighestTier");
        const std::string require = data->Text("Require");
        const std::vector<std::string> higher = data->Texts("HigherBundle");
        const std::string icon = data->Text("itemIcon");
        if (!data->ok) {
            Log::Error("The package {} has custom data that does not read", item.ItemId);
            continue;
        }
        // Packages form a ladder. Normally one is listed when its required bundle is owned or none
        // is named, and neither it nor a higher one is owned. The highest tier is also listed once
        // owned, so it can be bought again. Take a first package without a requirement, and a
        // second, highest one that requires it: owning nothing lists the first, owning the first
        // lists the second, and owning both still lists the second.
        const bool listed =
            (highestTier && owns(item.ItemId)) || ((require.empty() || owns(require)) && !owns(item.ItemId) &&
                                                   std::none_of(higher.begin(), higher.end(), owns));
        if (!listed)
            continue;
        ExchangeOffer package{item.ItemId, Translate(item.DisplayName), Icon(icon), BundlePrice(item)};
        for (const std::string& bundled : item.Bundle->BundledItems) {
            const auto contained = ContainedItem(table, bundled);
            if (!contained)
                continue;
            // Repeats are found by their translated text, not their id, so three copies become one
            // entry with amount 3. Different items with the same description merge too, under the
            // icon of the first.
            const auto same =
                std::find_if(package.contents.begin(), package.contents.end(),
                             [&](const ItemData& entry) { return entry.itemName == contained->text; });
            if (same != package.contents.end()) {
                ++same->amount;
                // The matching reward line has to rise with the entry, or the two lists would
                // disagree. Currencies are added only after this loop, so none of their lines can
                // be hit by mistake.
                for (RewardModel& line : package.rewards)
                    if (line.name == contained->text) {
                        ++line.amount;
                        break;
                    }
                continue;
            }
            package.contents.push_back({contained->text, contained->sprite, 1});
            package.rewards.push_back({contained->sprite, contained->text, 1, false});
        }
        // Unlike in a deal, the entry carries the currency's name and its amount separately, as
        // the grouped items above do.
        for (const auto& [code, amount] : item.Bundle->BundledVirtualCurrencies) {
            package.contents.push_back({CurrencyName(code), Icon(code), amount});
            package.rewards.push_back({Icon(code), CurrencyName(code), amount, false});
        }
        packages.push_back(std::move(package));
    }
    return packages;
}

std::string ExchangeManager::DealCountdownText(engine::UtcTime serverTime) {
    using namespace std::chrono;
    // Uses the same UTC day boundary as the weekday in BuildDealList, so the countdown ends when
    // the deals change. At midnight exactly it starts from a full 24 hours.
    const auto nextMidnight = floor<days>(serverTime) + days(1);
    return DealCountdownText(duration_cast<seconds>(nextMidnight - serverTime));
}

std::string ExchangeManager::DealCountdownText(std::chrono::seconds remain) {
    using namespace std::chrono;
    // A time already past shows as zero instead of as a positive time, since the parts carry no
    // sign. The parts are not padded: 3725 seconds read "1H : 2M :5S".
    const hh_mm_ss parts(std::max(remain, seconds::zero()));
    return "Time till next deal: " + std::to_string(parts.hours().count()) +
           "H : " + std::to_string(parts.minutes().count()) +
           "M :" + std::to_string(parts.seconds().count()) + "S";
}

} // namespace game
