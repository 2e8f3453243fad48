#pragma once

#include "engine/Json.h"
#include "platform/backend/BackendTypes.h"
#include "sandbox/backend/CurrencyRecharge.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

// The title's economy as the content describes it: its virtual currencies, its catalogues and the stores
// of each catalogue. Three sections of the content:
//     "currencies": {"GD": {"initial": 500}, "FD": {"initial": 30, "rechargeSeconds": 300, "rechargeMax":
//     30}} "catalogs":   {"Weapons": [{"ItemId": "Sword_Common", ...}, ...]}          (CatalogRecords' form)
//     "stores":     {"Weapons": {"Armory": [{"ItemId": "Sword_Common", "VirtualCurrencyPrices": {"GD":
//     250}}]}}
// A store entry without prices of its own sells at the catalogue's. Whatever is malformed (a section of
// the wrong shape, an entry that does not read, a duplicate item id, a store offer of an item the
// catalogue lacks) is logged as a warning and left out; the rest still counts.
//
// Read once when the sandbox starts and constant afterwards; a plain value its owner (SandboxBackend)
// keeps. Pointers it answers stay valid as long as it lives.
class EconomyContent {
public:
    using CatalogItem = platform::backend::CatalogItem;
    using StoreItem = platform::backend::StoreItem;

    EconomyContent() = default;
    explicit EconomyContent(const engine::Json& content);

    // In code order.
    const std::vector<CurrencyDefinition>& currencies() const { return currencies_; }
    const CurrencyDefinition* FindCurrency(std::string_view code) const;

    // Null for a version the content does not have.
    const std::vector<CatalogItem>* FindCatalog(std::string_view catalogVersion) const;
    const CatalogItem* FindItem(std::string_view catalogVersion, std::string_view itemId) const;
    const std::vector<StoreItem>* FindStore(std::string_view catalogVersion, std::string_view storeId) const;

private:
    void ReadCurrencies(const engine::Json& section);
    void ReadCatalogs(const engine::Json& section);
    void ReadStores(const engine::Json& section);
    void ReadStore(const std::string& version, const std::string& storeId, const engine::Json& entries);

    std::vector<CurrencyDefinition> currencies_;
    std::map<std::string, std::vector<CatalogItem>, std::less<>> catalogs_;
    std::map<std::string, std::map<std::string, std::vector<StoreItem>, std::less<>>, std::less<>> stores_;
};

} // namespace sandbox
