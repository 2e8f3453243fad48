/*
 * Turns the content's JSON into sorted currencies, catalogues by version and stores by version and
 * id, then answers lookups on them. The constructor reads the catalogues before the stores,
 * because each offer is checked against its catalogue and may take its price from there. A bad
 * entry is logged and dropped at the smallest level that holds it, so its neighbours survive. The
 * lookups return pointers into the members, or null when nothing matches.
 */
#include "sandbox/backend/EconomyContent.h"

#include "engine/Log.h"
#include "sandbox/backend/CatalogRecords.h"

#include <algorithm>
#include <set>

namespace sandbox {

using engine::Json;

namespace {

// A missing section is normal and gives null silently; a section of the wrong shape gives null
// with a warning. The answer points into content, so it is good only while content lives.
const Json* Section(const Json& content, const char* name, const char* shape) {
    if (!content.is_object())
        return nullptr;
    const auto found = content.find(name);
    if (found == content.end())
        return nullptr;
    if (!found->is_object()) {
        engine::Log::Warning("Sandbox content: \"{}\" is not {}; ignored", name, shape);
        return nullptr;
    }
    return &*found;
}

} // namespace

// ReadStores must stay after ReadCatalogs: run first, it would find no catalogue and ignore all
// the stores.
EconomyContent::EconomyContent(const Json& content) {
    if (const Json* section = Section(content, "currencies", "an object of currency code to currency"))
        ReadCurrencies(*section);
    if (const Json* section = Section(content, "catalogs", "an object of catalogue version to items"))
        ReadCatalogs(*section);
    if (const Json* section = Section(content, "stores", "an object of catalogue version to stores"))
        ReadStores(*section);
}

void EconomyContent::ReadCurrencies(const Json& section) {
    for (auto it = section.begin(); it != section.end(); ++it) {
        auto currency = CurrencyRecharge::Read(it.key(), it.value());
        if (!currency) {
            engine::Log::Warning("Sandbox content: {}; the currency is left out", currency.error());
            continue;
        }
        currencies_.push_back(std::move(currency).value());
    }
    // Gives currencies() its promised order, whatever order the JSON object was walked in.
    std::sort(currencies_.begin(), currencies_.end(),
              [](const CurrencyDefinition& a, const CurrencyDefinition& b) { return a.code < b.code; });
}

void EconomyContent::ReadCatalogs(const Json& section) {
    for (auto it = section.begin(); it != section.end(); ++it) {
        const std::string& version = it.key();
        if (version.empty() || !it.value().is_array()) {
            engine::Log::Warning(
                "Sandbox content: the catalogue \"{}\" is not a named array of items; ignored", version);
            continue;
        }
        std::vector<CatalogItem> items;
        // Ids accepted so far in this catalogue. The same id may appear again under another
        // version, since the set starts empty for each.
        std::set<std::string, std::less<>> ids;
        for (const Json& entry : it.value()) {
            auto item = CatalogRecords::ReadCatalogItem(entry, version);
            if (!item) {
                engine::Log::Warning("Sandbox content: an item of the catalogue \"{}\": {}; skipped", version,
                                     item.error());
                continue;
            }
            // An id is claimed only once its item has been read, so a malformed entry does not
            // block a later good one with the same id. Of two good ones the first wins.
            if (!ids.insert(item->ItemId).second) {
                engine::Log::Warning(
                    "Sandbox content: the catalogue \"{}\" lists \"{}\" twice; the second is "
                    "skipped",
                    version, item->ItemId);
                continue;
            }
            items.push_back(std::move(item).value());
        }
        // A catalogue whose items were all skipped is still stored, empty: FindCatalog then
        // answers an empty list instead of null, and its stores are still read.
        catalogs_[version] = std::move(items);
    }
}

void EconomyContent::ReadStores(const Json& section) {
    for (auto version = section.begin(); version != section.end(); ++version) {
        // Checked before the shape of the stores, so a version without a catalogue gets this one
        // warning and none of its offers is read.
        if (!FindCatalog(version.key())) {
            engine::Log::Warning("Sandbox content: the stores of \"{}\" sell from a catalogue that does not "
                                 "exist; ignored",
                                 version.key());
            continue;
        }
        if (!version.value().is_object()) {
            engine::Log::Warning("Sandbox content: the stores of \"{}\" are not an object of store id to "
                                 "offers; ignored",
                                 version.key());
            continue;
        }
        for (auto store = version.value().begin(); store != version.value().end(); ++store)
            ReadStore(version.key(), store.key(), store.value());
    }
}

// Builds the offer list apart and stores it at the end. Offers keep the order of the content, and
// an item listed twice stays twice, since no id check is made here as it is for catalogues.
void EconomyContent::ReadStore(const std::string& version, const std::string& storeId, const Json& entries) {
    if (storeId.empty() || !entries.is_array()) {
        engine::Log::Warning("Sandbox content: the store \"{}\" of \"{}\" is not a named array of offers; "
                             "ignored",
                             storeId, version);
        return;
    }
    std::vector<StoreItem> offers;
    for (const Json& entry : entries) {
        // Set by ReadStoreItem; it starts false for each entry so that one offer's answer cannot
        // carry over to the next.
        bool pricesGiven = false;
        auto offer = CatalogRecords::ReadStoreItem(entry, pricesGiven);
        if (!offer) {
            engine::Log::Warning("Sandbox content: an offer of the store \"{}\": {}; skipped", storeId,
                                 offer.error());
            continue;
        }
        // The pointer stays valid through the loop, because catalogs_ no longer changes once the
        // stores are being read.
        const CatalogItem* item = FindItem(version, offer->ItemId);
        if (!item) {
            engine::Log::Warning(
                "Sandbox content: the store \"{}\" offers \"{}\", which the catalogue \"{}\" "
                "does not have; skipped",
                storeId, offer->ItemId, version);
            continue;
        }
        // With a catalogue price of 300 "GD", an offer that gives no prices is sold at 300 and one
        // that gives 250 keeps 250. The prices are copied, so the offer does not depend on the
        // item afterwards.
        if (!pricesGiven)
            offer->VirtualCurrencyPrices = item->VirtualCurrencyPrices;
        offers.push_back(std::move(offer).value());
    }
    // As with catalogues, a store left without a valid offer is kept as an empty list and is found
    // by FindStore.
    stores_[version][storeId] = std::move(offers);
}

const CurrencyDefinition* EconomyContent::FindCurrency(std::string_view code) const {
    for (const CurrencyDefinition& currency : currencies_)
        if (currency.code == code)
            return &currency;
    return nullptr;
}

// The transparent comparator of the map (std::less<>) lets the string_view be looked up without
// building a std::string.
const std::vector<EconomyContent::CatalogItem>*
EconomyContent::FindCatalog(std::string_view catalogVersion) const {
    const auto found = catalogs_.find(catalogVersion);
    return found == catalogs_.end() ? nullptr : &found->second;
}

// Walks the catalogue from the front, so the cost grows with its size. Null covers both an unknown
// version and an unknown item.
const EconomyContent::CatalogItem* EconomyContent::FindItem(std::string_view catalogVersion,
                                                            std::string_view itemId) const {
    const auto* catalog = FindCatalog(catalogVersion);
    if (!catalog)
        return nullptr;
    for (const CatalogItem& item : *catalog)
        if (item.ItemId == itemId)
            return &item;
    return nullptr;
}

// Uses find at both levels: operator[] would add empty entries and cannot be used in a const
// method.
const std::vector<EconomyContent::StoreItem>* EconomyContent::FindStore(std::string_view catalogVersion,
                                                                        std::string_view storeId) const {
    const auto version = stores_.find(catalogVersion);
    if (version == stores_.end())
        return nullptr;
    const auto store = version->second.find(storeId);
    return store == version->second.end() ? nullptr : &store->second;
}

} // namespace sandbox
