/*
 * Builds an event shop's offer rows and carries out a purchase from one of them. BuildShopRows
 * turns the offers in InMemoryDataBase into rows and wires each to the caller's buy and info
 * actions. BuyEventOffer then sends the purchase and, after a sale, refreshes the inventory before
 * it runs afterRefresh. No state is kept here: the list of rows belongs to the caller, who also
 * picks how holdings are counted by passing an OwnedAmount.
 */
#include "world/EventShopRows.h"

#include "backend/PlayfabManager.h"
#include "core/GameManager.h"
#include "core/InMemoryDataBase.h"
#include "core/SoundManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/UiBuild.h"
#include "heroes/PlayerInventory.h"
#include "missions/RewardController.h"
#include "protocol/PurchaseItemRequest.h"
#include "world/EventRecords.h"
#include "world/ShopItemHandler.h"

#include <memory>

namespace game {

namespace {

constexpr const char* kPurchaseItem = "PurchaseItem";

} // namespace

std::int64_t FirstListedCount(const std::string& itemId) {
    // With no item list at all the answer is 0, the same as for an item that is not held. Entries
    // with the same id are not added up: counts of 3 and 4 give 3.
    const auto items = PlayerInventory::GetOwnedItems();
    if (!items)
        return 0;
    for (const auto& item : *items)
        if (item.itemId == itemId)
            return item.count;
    return 0;
}

std::int64_t RemainingUses(const std::string& itemId) {
    const auto owned = PlayerInventory::GetPlayfabOwnedItem(itemId);
    return owned ? owned->RemainingUses.value_or(0) : 0;
}

void BuildShopRows(const engine::Handle<engine::Object>& parent, const std::string& rowTemplate,
                   std::vector<engine::Handle<ShopItemHandler>>& rows, const OwnedAmount& owned,
                   const std::function<void(const ShopItemData&)>& buy,
                   const std::function<void(const ShopItemData&)>& info) {
    // A handle whose row is already gone gives null and is skipped. The list is cleared before the
    // parent is checked, so without a parent the caller ends up with an empty list.
    for (const auto& row : rows)
        if (ShopItemHandler* made = row.Get())
            engine::Destroy(made->gameObject());
    rows.clear();
    engine::Object* under = parent.Get();
    if (!under)
        return;
    for (const ShopItemData& offer : InMemoryDataBase::ShopItemDatas()) {
        engine::Object* made = engine::Engine::Current().resources().Instantiate(rowTemplate, under);
        ShopItemHandler* row = made ? made->GetComponent<ShopItemHandler>() : nullptr;
        if (!row)
            continue;
        // The price is compared once, while the row is built: holding 50 against a price of 50
        // passes, 49 does not. A changed holding needs a new build to show. The row is set up
        // before it is activated, so it does not appear unfilled.
        row->Setup(offer, buy, info, owned(offer.currencyCode) >= offer.itemPrice);
        made->SetActive(true);
        rows.emplace_back(row);
    }
}

void BuyEventOffer(const ShopItemData& offer, std::function<void()> afterRefresh) {
    SoundManager::PlayEffect("Buy");
    PlayfabManager* manager = PlayfabManager::Instance();
    if (!manager)
        return;
    protocol::PurchaseItemRequest request;
    request.CatalogVersion = offer.catalog;
    request.ItemId = offer.itemId;
    // The answer comes later, so the callback holds its own copies of offer and afterRefresh. An
    // unreadable answer is logged and a refusal goes to the pop-up; both return before the reward
    // and the refresh.
    manager->ExecuteCloudFunction(
        kPurchaseItem, engine::WriteRecord(request),
        [offer, afterRefresh](const engine::Json& value) {
            const auto answer = ReadReplyRecord<ActivateBuffResponse>(value);
            if (!answer) {
                engine::Log::Error("{} answered what is no purchase answer: {}", kPurchaseItem,
                                   answer.error());
                return;
            }
            if (!answer->success) {
                PlayfabManager::ShowPopup(answer->message);
                return;
            }
            // An item without a database record is still shown, with a sprite looked up by its id
            // and the id as its name.
            const auto record = PlayerInventory::GetItemDataBase(offer.itemId);
            RewardController::Open(std::make_shared<RewardQueue>(
                RewardQueue{RewardModel{record ? GameManager::GameSprite(record->itemSprite)
                                               : GameManager::IconOrGameSprite(offer.itemId),
                                        record ? record->weaponName : offer.itemId, 1, true}}));
            if (PlayfabManager* refresh = PlayfabManager::Instance())
                refresh->UpdatePlayerInventory(
                    [afterRefresh](const platform::backend::GetUserInventoryResult&) {
                        // Calling an empty std::function throws, so a caller with nothing to do
                        // afterwards may pass an empty one.
                        if (afterRefresh)
                            afterRefresh();
                    },
                    {}, true);
        },
        {}, true);
}

} // namespace game
