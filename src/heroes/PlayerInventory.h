#pragma once

#include "engine/Event.h"
#include "heroes/ItemDB.h"
#include "platform/backend/BackendTypes.h"
#include "protocol/InventoryItem.h"
#include "protocol/PlayerRecords.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

struct WalletItem;

// The item service of the whole client: the item catalogue with its rarity tiers, and the player's items
// built from the last backend inventory and the last wallet list, with the owned profile pictures,
// frames and emotes. Every rebuild makes new lists (a holder of an older list keeps what it had) and then
// tells its listeners. Static state, one per run; main thread only.
class PlayerInventory {
public:
    using ItemInstance = platform::backend::ItemInstance;
    using CatalogItem = platform::backend::CatalogItem;
    using Items = std::vector<protocol::InventoryItem>;

    // Prepares the catalogue: the rarity tiers, each named effect's strength at its record's tier, and the
    // profile picture and frame catalogues. When the player's items were already built, they are built
    // again against it.
    static void UpdateItemsDB(std::vector<std::optional<ItemDB>> itemsDB,
                              const std::vector<CatalogItem>& pictures,
                              const std::vector<CatalogItem>& frames);
    static void UpdatePlayerPlayfabItems(std::vector<ItemInstance> inventory);
    static void UpdatePlayerWalletItems(std::vector<WalletItem> walletItems);
    // Rebuilds the player's items and owned pictures, frames and emotes, then tells the listeners.
    static void UpdatePlayerInventory();

    // The first record whose itemID, MergeItemID or cryptoId is id.
    static std::optional<ItemDB> GetItemDataBase(const std::string& id);
    static std::optional<ItemDB> GetItemDataBaseBySprite(const std::string& sprite);
    // Every record of the category text, in catalogue order.
    static std::vector<ItemDB> GetItems(const std::string& category);
    // The player's item with this instance id, else the first with this catalogue id.
    static std::optional<protocol::InventoryItem> GetItem(const std::string& id);
    // The player's item with this instance id only; none for "" or before the first rebuild.
    static std::optional<protocol::InventoryItem> GetOwnedInstance(const std::string& instanceId);
    // The catalogue id of an instance id; "" when neither an instance nor an item has it.
    static std::string GetItemId(const std::string& instanceId);
    static std::optional<ItemInstance> GetPlayfabOwnedItem(const std::string& itemId);
    // Custom data "ItemPrestige"; 0 without it.
    static std::int32_t GetItemPrestige(const ItemInstance& instance);
    // The player's items; null before the first rebuild.
    static std::shared_ptr<const Items> GetOwnedItems();
    // Whether the catalogue has been prepared.
    static bool HasItemsDB();

    static std::int32_t CalculateItemAttackValue(std::int32_t prestige, std::int32_t base,
                                                 std::int32_t increase);
    static std::int32_t CalculateItemDefenceValue(std::int32_t prestige, std::int32_t base,
                                                  std::int32_t increase);
    static std::int32_t CalculateItemHealthValue(std::int32_t prestige, std::int32_t base,
                                                 std::int32_t increase);

    static engine::EventToken AddOnItemsUpdate(std::function<void()> listener);
    static void RemoveOnItemsUpdate(engine::EventToken token);

    // Rarity name to tier (1 to 7).
    static const std::map<std::string, std::int32_t>& RarityMapping();
    static const std::vector<protocol::Icon>& ProfilePictures();
    static const std::vector<CatalogItem>& ProfileFrames();
    static const std::vector<protocol::Icon>& PlayerProfilePictures();
    static const std::vector<ItemInstance>& PlayerProfileFrames();
    static const std::vector<ItemInstance>& PlayerEmotes();
};

} // namespace game
