#pragma once

#include "protocol/InventoryItem.h"
#include "protocol/MintRecords.h"

#include <cstddef>
#include <vector>

namespace game {

// What the wallet screen shows: the items that can still be minted (tradable items not yet on the chain),
// in the inventory's order, and the past mints as the backend keeps them.
class WalletData {
public:
    // Whether the wallet screen lists the item: of type "NFT" and not already on the chain.
    static bool Mintable(const protocol::InventoryItem& item);

    void AddData(protocol::InventoryItem item);
    // The item at index; none past the end.
    const protocol::InventoryItem* GetItemAt(std::size_t index) const;
    const std::vector<protocol::InventoryItem>& GetItems() const { return inventoryItems; }
    void UpdateTransactionHistories(std::vector<protocol::TransactionHistory> histories);
    const std::vector<protocol::TransactionHistory>& GetTransactionHistories() const {
        return transactionHistories;
    }

private:
    std::vector<protocol::InventoryItem> inventoryItems;
    std::vector<protocol::TransactionHistory> transactionHistories;
};

} // namespace game
