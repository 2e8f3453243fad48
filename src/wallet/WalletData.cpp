/*
 * Items are appended unchecked, so the caller asks Mintable first, while the history is replaced
 * as a whole.
 */
#include "wallet/WalletData.h"

#include <utility>

namespace game {

bool WalletData::Mintable(const protocol::InventoryItem& item) {
    // An item without a type compares as empty text and is left out.
    return item.type.value_or("") == "NFT" && !item.isCrypto;
}

void WalletData::AddData(protocol::InventoryItem item) {
    inventoryItems.push_back(std::move(item));
}

const protocol::InventoryItem* WalletData::GetItemAt(std::size_t index) const {
    return index < inventoryItems.size() ? &inventoryItems[index] : nullptr;
}

void WalletData::UpdateTransactionHistories(std::vector<protocol::TransactionHistory> histories) {
    transactionHistories = std::move(histories);
}

} // namespace game
