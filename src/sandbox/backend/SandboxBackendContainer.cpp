/*
 * Opens a container the player owns: one use or the whole instance is taken, one of its contents
 * is drawn, and that item is granted with its bundled currencies. UnlockContainerItem does all of
 * this inside one Run, so a returned refusal or a thrown exception also undoes the use taken and
 * the opening counted. NextOpening supplies a stored running number, and ContainerDraw turns it
 * and the player's id into an index. The draw itself keeps no state, so the same player and number
 * give the same index for the same count of contents.
 */
#include "sandbox/backend/EconomyContent.h"
#include "sandbox/backend/PlayerInventoryStore.h"
#include "sandbox/backend/SandboxBackendRun.h"

#include <exception>
#include <stdexcept>
#include <string>

namespace sandbox {

namespace {

using platform::backend::CatalogItem;
using platform::backend::ItemInstance;
using platform::backend::UnlockContainerItemResult;

// The count of openings lives in the internal data, so the draw goes on where it stopped after a restart.
std::uint64_t NextOpening(SandboxStore& store, const std::string& playFabId, const CatalogItem& container,
                          engine::UtcTime now) {
    // The key holds catalogue and item, so each container counts by itself: item "Chest" of
    // catalogue "Main" counts under "Unlocks.Main.Chest".
    const std::string key = "Unlocks." + container.CatalogVersion + "." + container.ItemId;
    std::uint64_t opened = 0;
    if (const auto stored = store.GetValue(playFabId, DataKind::Internal, key)) {
        try {
            // stoull throws on text that does not start with a number and on one too large for the
            // type.
            opened = std::stoull(stored->Value);
        } catch (const std::exception&) {
            opened = 0; // only this file writes it; anything else starts the count again
        }
    }
    // The stored count is one ahead of the number returned: the first opening stores "1" and
    // returns 0.
    store.SetData(playFabId, DataKind::Internal, key, std::to_string(opened + 1), "Private", now);
    return opened;
}

} // namespace

// Depends on its arguments alone. The container is not among them, so two containers with equally
// many contents give the same index at the same opening number. Changing a constant or a step
// changes what later openings draw.
std::size_t SandboxBackend::ContainerDraw(std::string_view playFabId, std::uint64_t opening,
                                          std::size_t contents) {
    // Keeps the remainder at the end from dividing by zero.
    if (contents == 0)
        return 0;
    // FNV-1a of the player, mixed with the opening's number by splitmix64's finaliser.
    std::uint64_t value = 14695981039346656037ull;
    for (const char c : playFabId) {
        // Without the cast, a byte above 127 would be sign-extended where char is signed, and the
        // hash would differ between platforms.
        value ^= static_cast<unsigned char>(c);
        value *= 1099511628211ull;
    }
    // Unsigned arithmetic wraps by definition, so overflow here is part of the mixing.
    value += (opening + 1) * 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    value ^= value >> 31;
    // The remainder lies between 0 and contents - 1: a value of 10 with 3 contents gives index 1.
    return static_cast<std::size_t>(value % contents);
}

Reply<UnlockContainerItemResult> SandboxBackend::UnlockContainerItem(std::string_view ticket,
                                                                     std::string_view containerItemId,
                                                                     std::string_view catalogVersion) {
    return Run<UnlockContainerItemResult>("UnlockContainerItem", [&]() -> Reply<UnlockContainerItemResult> {
        const auto player = Authenticate(ticket);
        if (!player)
            return player.error();
        const CatalogItem* container = economy_.FindItem(catalogVersion, containerItemId);
        if (!container)
            return Refusal(ErrorName::ItemNotFound, "The catalogue \"" + std::string(catalogVersion) +
                                                        "\" has no item \"" + std::string(containerItemId) +
                                                        "\"");
        if (!container->Container)
            return Refusal(ErrorName::InvalidParams,
                           "\"" + std::string(containerItemId) + "\" is not a container");

        PlayerInventoryStore inventory(*store_, economy_, player.value(), Now());
        std::optional<ItemInstance> owned;
        // Takes the first match in the inventory's order. An instance without a count of uses
        // passes as if it had one; an instance with 0 uses is passed over.
        for (const ItemInstance& item : inventory.Items())
            if (item.ItemId == containerItemId && item.CatalogVersion == catalogVersion &&
                item.RemainingUses.value_or(1) > 0) {
                owned = item;
                break;
            }
        if (!owned)
            return Refusal(ErrorName::ItemNotOwned,
                           "You have no " + std::string(containerItemId) + " to open");
        // A counted instance loses one use; an uncounted one is revoked whole.
        if (owned->RemainingUses) {
            if (auto used = inventory.ConsumeItem(owned->ItemInstanceId, 1); !used.ok())
                return used.error();
        } else if (auto revoked = inventory.RevokeItem(owned->ItemInstanceId); !revoked.ok()) {
            return revoked.error();
        }

        const auto& contents = container->Container->ItemContents;
        const std::string& drawn = contents[ContainerDraw(
            player.value(), NextOpening(*store_, player.value(), *container, Now()), contents.size())];
        auto instance = inventory.GrantItem(catalogVersion, drawn);
        if (!instance.ok()) // the container names an item its catalogue lacks: undo the opening
            throw std::runtime_error("the content " + drawn + " of " + container->ItemId +
                                     " could not be granted: " + instance.error().message);
        UnlockContainerItemResult result;
        // owned is a copy, so its id is still at hand after the instance was used up or revoked.
        result.UnlockedItemInstanceId = owned->ItemInstanceId;
        if (const CatalogItem* granted = economy_.FindItem(catalogVersion, drawn); granted && granted->Bundle)
            for (const auto& [code, amount] : granted->Bundle->BundledVirtualCurrencies) {
                if (amount <= 0)
                    continue;
                if (!inventory.AddCurrency(code, amount).ok())
                    throw std::runtime_error("the bundled " + code + " of " + drawn +
                                             " could not be granted");
                result.VirtualCurrency[code] += amount;
            }
        ItemInstance answered = instance.value();
        // Set on the answer's copy after the grant, so the name of the drawn item reaches the
        // caller but is not written to the store here.
        answered.BundleContents = {drawn};
        result.GrantedItems.push_back(std::move(answered));
        return result;
    });
}

} // namespace sandbox
