#pragma once

#include "core/AssetsManager.h"
#include "engine/Clock.h"
#include "missions/RewardModel.h"
#include "platform/backend/BackendTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// One entry of a card's contents list.
struct ItemData {
    std::string itemName;
    AssetsManager::Sprite itemSprite;
    std::int32_t amount = 0;
    bool operator==(const ItemData&) const = default;
};

// One card of the exchange shop's deal or package list, as the card shows it and as the reward pop-up
// shows it after the purchase.
struct ExchangeOffer {
    std::string itemId;
    std::string name;
    AssetsManager::Sprite sprite; // the package's own picture; empty for a deal
    std::int32_t price = 1;       // whole US dollars
    std::int32_t remaining = 0;   // deals: how many more the player may own
    std::int32_t limit = 0;       // deals: how many the player may own
    std::vector<ItemData> contents;
    std::vector<RewardModel> rewards;
};

// A real-money gem pack of the "IAP Store".
struct GemPack {
    std::int32_t price = 0; // whole US dollars
    std::int32_t gems = 0;
};

// The exchange shop: gems for other currencies, real-money gem packs, the day's deals and the package
// chains. What the lists hold is decided here from the catalogue and the player's inventory.
class ExchangeManager {
public:
    static constexpr const char* kDealsCatalog = "Daily Deals";
    static constexpr const char* kPackagesCatalog = "Packages";
    static constexpr const char* kExchangeCatalog = "ExchangeShop";
    static constexpr const char* kExchangeStore = "Regular Exchange Shop";
    static constexpr const char* kGemPackCatalog = "IAP Store";

    // The gem price of an exchange item, by the words its id holds (case-sensitive, first rule wins).
    static std::int32_t ChooseItemPrice(std::string_view itemId);
    // Price and gems of a gem pack; an unknown pack is worth nothing.
    static GemPack GemPackOf(std::string_view id);
    // The confirmation asked before a gem exchange: "Confirm_exchange", the gem price, "for", the item id.
    static std::string ConfirmExchangeText(std::string_view itemId);
    // The last virtual-currency price of a deal or package (1 when it has none).
    static std::int32_t BundlePrice(const platform::backend::CatalogItem& item);

    // The deals of serverTime's UTC weekday that the player may still own, in catalogue order.
    static std::vector<ExchangeOffer>
    BuildDealList(const std::vector<platform::backend::CatalogItem>& catalog,
                  const std::vector<platform::backend::ItemInstance>& inventory, engine::UtcTime serverTime);
    // The packages of each chain the player may buy now, in catalogue order.
    static std::vector<ExchangeOffer>
    BuildPackageList(const std::vector<platform::backend::CatalogItem>& catalog,
                     const std::vector<platform::backend::ItemInstance>& inventory);

    // "Time till next deal: ..." for the time left from serverTime to the next UTC midnight.
    static std::string DealCountdownText(engine::UtcTime serverTime);
    // The card texts.
    static std::string PriceText(std::int32_t price) { return std::to_string(price) + "$"; }
    static std::string LimitText(const ExchangeOffer& deal) {
        return std::to_string(deal.remaining) + "/" + std::to_string(deal.limit);
    }
    static std::string PackageContentText(const ItemData& entry) {
        return entry.itemName + " x" + std::to_string(entry.amount);
    }
};

} // namespace game
