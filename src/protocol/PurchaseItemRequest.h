#pragma once

#include "engine/Json.h"

#include <cstdint>
#include <string>

namespace protocol {

// A purchase of one catalogue item at a virtual-currency price, as the backend client writes it. The
// shard chests send its JSON text to "OpenShardChest"; CharacterId and StoreId stay empty there.
struct PurchaseItemRequest {
    std::string CatalogVersion;
    std::string CharacterId;
    std::string ItemId;
    std::int32_t Price = 0;
    std::string StoreId;
    std::string VirtualCurrency;
};
RECORD_JSON(PurchaseItemRequest, CatalogVersion, CharacterId, ItemId, Price, StoreId, VirtualCurrency)

} // namespace protocol
