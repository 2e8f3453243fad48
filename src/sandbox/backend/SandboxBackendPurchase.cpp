/*
 * Sells a catalogue item for virtual currency and grants it together with what its bundle holds.
 * PurchaseItem finds the valid price, compares it with the one the caller states, takes the
 * payment and then grants, all inside one Run. Whatever fails, by a returned refusal or by an
 * exception, also undoes the payment and the rotation count. A bundle grants all its items unless
 * Rotates says that it rotates; then NextDraw picks a single one from a count stored per player
 * and bundle.
 */
#include "sandbox/backend/EconomyContent.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxBackendRun.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace sandbox {

namespace {

using engine::Json;
using platform::backend::CatalogItem;
using platform::backend::ItemInstance;

// Which of a rotating bundle's items the next purchase grants; the count lives in the internal data.
std::size_t NextDraw(SandboxStore& store, std::string_view playFabId, const CatalogItem& bundle,
                     engine::UtcTime now) {
    // One count per bundle and catalogue: item "Crate" of catalogue "Main" counts under
    // "Draws.Main.Crate".
    const std::string key = "Draws." + bundle.CatalogVersion + "." + bundle.ItemId;
    std::size_t drawn = 0;
    if (const auto stored = store.GetValue(playFabId, DataKind::Internal, key)) {
        try {
            drawn = static_cast<std::size_t>(std::stoull(stored->Value));
        } catch (const std::exception&) {
            drawn = 0; // only this file writes it; anything else starts the rotation again
        }
    }
    // The count is stored unreduced and only the result is brought into range: with 3 items and a
    // count of 4, the index is 1 and "5" is stored.
    store.SetData(playFabId, DataKind::Internal, key, std::to_string(drawn + 1), "Private", now);
    // Needs at least one bundled item, or the remainder would divide by zero. Rotates makes sure
    // of that and so has to be asked first.
    return drawn % bundle.Bundle->BundledItems.size();
}

// True only for a bundle with items whose custom data is a JSON object with "draw" set to
// "rotation". Custom data that does not parse counts as no rotation, and the whole bundle is
// granted.
bool Rotates(const CatalogItem& item) {
    if (!item.Bundle || item.Bundle->BundledItems.empty())
        return false;
    const auto custom = engine::ParseJson(item.CustomData);
    return custom && custom->is_object() && custom->value("draw", Json()) == Json("rotation");
}

// Throws instead of returning an error, as the payment has been taken by then and must be rolled
// back. Items without a bundle and amounts of zero or less add nothing.
void AddBundledCurrencies(PlayerInventoryStore& inventory, const CatalogItem& item) {
    if (!item.Bundle)
        return;
    for (const auto& [code, amount] : item.Bundle->BundledVirtualCurrencies)
        if (amount > 0 && !inventory.AddCurrency(code, amount).ok())
            throw std::runtime_error("the bundled " + code + " of " + item.ItemId + " could not be granted");
}

} // namespace

Reply<std::vector<ItemInstance>> SandboxBackend::PurchaseItem(std::string_view ticket,
                                                              std::string_view catalogVersion,
                                                              std::string_view itemId,
                                                              std::string_view virtualCurrency,
                                                              std::int32_t price, std::string_view storeId) {
    return Run<std::vector<ItemInstance>>("PurchaseItem", [&]() -> Reply<std::vector<ItemInstance>> {
        const auto player = Authenticate(ticket);
        if (!player)
            return player.error();
        const CatalogItem* item = economy_.FindItem(catalogVersion, itemId);
        if (!item)
            return Refusal(ErrorName::ItemNotFound, "The catalogue \"" + std::string(catalogVersion) +
                                                        "\" has no item \"" + std::string(itemId) + "\"");
        // A copy, so that a store's prices can take its place without touching the catalogue.
        auto prices = item->VirtualCurrencyPrices;
        if (!storeId.empty()) {
            const auto* store = economy_.FindStore(catalogVersion, storeId);
            if (!store)
                return Refusal(ErrorName::StoreNotFound, "The catalogue \"" + std::string(catalogVersion) +
                                                             "\" has no store \"" + std::string(storeId) +
                                                             "\"");
            // A purchase through a store needs the item in that store's list; being in the
            // catalogue is not enough.
            const auto offer = std::find_if(store->begin(), store->end(),
                                            [&](const auto& entry) { return entry.ItemId == itemId; });
            if (offer == store->end())
                return Refusal(ErrorName::ItemNotFound, "The store \"" + std::string(storeId) +
                                                            "\" does not sell \"" + std::string(itemId) +
                                                            "\"");
            // The store's prices replace the catalogue's as a whole. A currency that only the
            // catalogue lists is then not accepted; an offer without prices keeps the catalogue's.
            if (!offer->VirtualCurrencyPrices.empty())
                prices = offer->VirtualCurrencyPrices;
        }
        const auto listed = std::find_if(prices.begin(), prices.end(),
                                         [&](const auto& entry) { return entry.first == virtualCurrency; });
        if (listed == prices.end())
            return Refusal(ErrorName::InvalidParams,
                           "\"" + std::string(itemId) + "\" is not sold for " + std::string(virtualCurrency));
        // The stated price must match exactly, so nobody pays an amount other than the one they
        // agreed to. The sign is tested before the cast, which would turn -1 into 4294967295.
        if (price < 0 || static_cast<std::uint32_t>(price) != listed->second)
            return Refusal(ErrorName::InvalidParams, "The price of \"" + std::string(itemId) + "\" is " +
                                                         std::to_string(listed->second) + " " +
                                                         std::string(virtualCurrency));

        PlayerInventoryStore inventory(*store_, economy_, player.value(), Now());
        // A free item skips the payment. A player who cannot pay is refused here, before anything
        // is granted.
        if (price > 0)
            if (auto paid = inventory.SubtractCurrency(virtualCurrency, price); !paid.ok())
                return paid.error();
        std::vector<ItemInstance> granted;
        const auto grant = [&](const std::string& id) {
            auto instance = inventory.GrantItem(catalogVersion, id);
            if (!instance.ok()) // the catalogue names an item it lacks: undo the purchase
                throw std::runtime_error("the item " + id +
                                         " could not be granted: " + instance.error().message);
            granted.push_back(instance.value());
        };
        // The bought item comes first in the answer, followed by the bundled ones in the order
        // they are granted.
        grant(item->ItemId);
        AddBundledCurrencies(inventory, *item);
        if (item->Bundle) {
            std::vector<std::string> bundled = item->Bundle->BundledItems;
            // NextDraw moves the count on with each call, so it is called once per purchase and
            // only for a rotating bundle.
            if (Rotates(*item))
                bundled = {bundled[NextDraw(*store_, player.value(), *item, Now())]};
            for (const std::string& id : bundled) {
                grant(id);
                // Goes one level deep: a bundled item's own currencies are added, but this loop
                // does not grant the items of an inner bundle.
                if (const CatalogItem* inner = economy_.FindItem(catalogVersion, id))
                    AddBundledCurrencies(inventory, *inner);
            }
        }
        return granted;
    });
}

} // namespace sandbox
