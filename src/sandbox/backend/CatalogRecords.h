#pragma once

#include "engine/Json.h"
#include "engine/Result.h"
#include "platform/backend/BackendTypes.h"

#include <string>
#include <utility>
#include <vector>

namespace sandbox {

// The JSON form of the catalogue, store and custom-data records, shared by the content files, the rows
// of the store and the journal. Members are named as the seam's fields ("ItemId", "VirtualCurrencyPrices",
// ...); prices and bundled currencies are objects of code to amount, in the order written:
//     {"ItemId": "Sword", "ItemClass": "Weapon", "DisplayName": "Sword", "VirtualCurrencyPrices": {"GD":
//     300},
//      "CustomData": {"Slot": 1}, "Consumable": {"UsageCount": 1, "UsagePeriod": 3600}, "IsStackable": true,
//      "Bundle": {"BundledItems": ["Gem"], "BundledVirtualCurrencies": {"GD": 10}}}
// Reading never throws: a member of the wrong type is an error naming it; an absent member keeps its
// default. Plain functions over values the caller owns; safe from any thread.
class CatalogRecords {
public:
    using CatalogItem = platform::backend::CatalogItem;
    using StoreItem = platform::backend::StoreItem;
    using Prices = std::vector<std::pair<std::string, std::uint32_t>>;
    using CustomData = std::vector<std::pair<std::string, std::string>>;

    // An item of catalogVersion; ItemId must be a non-empty text. CustomData may be a text, or JSON
    // kept as its text.
    static engine::Result<CatalogItem> ReadCatalogItem(const engine::Json& json,
                                                       const std::string& catalogVersion);
    static engine::Json WriteCatalogItem(const CatalogItem& item);

    // A store offer; pricesGiven tells whether the entry named its own prices (else it sells at the
    // catalogue's).
    static engine::Result<StoreItem> ReadStoreItem(const engine::Json& json, bool& pricesGiven);
    static engine::Json WriteStoreItem(const StoreItem& item);

    static engine::Json WritePrices(const Prices& prices);

    // An instance's custom data as stored: a JSON object of texts, in order; "" for none.
    static std::string CustomDataText(const CustomData& data);
    // The stored text read back; a text that is not such an object gives no entries.
    static CustomData CustomDataFrom(const std::string& text);
};

} // namespace sandbox
