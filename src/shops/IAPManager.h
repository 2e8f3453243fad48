#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/SingleInstance.h"
#include "platform/backend/BackendTypes.h"
#include "platform/iap/InAppPurchaseClient.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace game {

// The gateway to the app store for purchases paid with real money. It reads the product list from the
// backend's catalogues, registers every item as a consumable product, starts a purchase for the screen
// that asks and, when the store reports the purchase completed, refreshes the player's inventory, has
// the backend grant what the product needs beyond its own bundle and runs the success action of the call
// that started that purchase: each purchase keeps its own context until the store answers for it.
// Keeps the first instance (later copies are left alone); kept across scenes. Store answers and backend
// replies arrive on the main thread.
class IAPManager : public engine::Behaviour, public engine::SingleInstance<IAPManager> {
public:
    using SuccessAction = std::function<void()>;
    using FailAction = std::function<void(const std::string& reason)>;

    // Read one after another, in this order.
    static constexpr const char* kCatalogs[] = {"IAP Store", "Packages", "Daily Deals", "Hot Deals", "Skin"};
    static constexpr const char* kGrantExtraJsonItems = "GrantExtraJsonItems";
    static constexpr const char* kBuyMythicSkin = "BuyMythicSkin";
    static constexpr const char* kNotInitialized = "IAP Service is not initialized!";
    static constexpr const char* kPurchaseFailed = "Purchase Failed: ";

    // The product-analytics event and the attribution event of a purchase paid with real money; what the
    // backend keeps of the sale is its price less the store's share.
    static constexpr const char* kPurchaseEventName = "in_app-purchase";
    static constexpr const char* kPurchaseEventToken = "a4rzq7";
    static constexpr const char* kPurchaseCurrency = "USD";
    static constexpr float kRevenueShare = 0.85f;

    // What one started purchase needs when the store answers for its product.
    struct PurchaseContext {
        std::string PurchasedCatalog;
        std::string PurchasedId;
        bool grantExtraJsonItems = false;
        bool isSkinBuy = false;
        SuccessAction onPurchaseSuccess;
        FailAction onPurchaseFail;
    };

    // Every item of the catalogues read, in reading order; each login appends them again.
    std::vector<platform::backend::CatalogItem> Catalog;

    static IAPManager* Instance() { return SingleInstance::Instance(); }
    // The store, once it has reported itself initialised in this run; null before.
    static platform::iap::InAppPurchaseClient* StoreController();

    void Awake() override;
    void OnDestroy() override;

    // Reads the five catalogues into Catalog and then registers the products. A failed read is logged and
    // ends the chain: the store is not initialised.
    void RefreshIAPItems();
    // Registers every item of Catalog as a consumable product and starts the store; nothing when the
    // store is initialised already.
    void InitializePurchasing();
    bool IsInitialized() const;

    // Keeps the purchase's own context until the store answers for productId and starts the store's
    // purchase. Without an initialised store nothing starts: kNotInitialized goes to the error log and the
    // answer is false. A product whose purchase is still pending is not started again: onFail runs at once
    // with "ExistingPurchasePending" and the pending purchase keeps its context.
    bool BuyGooglePlayProduct(const std::string& productId, const std::string& catalogversion,
                              bool grantExtraJsonItems, bool isSkinBuy, SuccessAction onSuccess,
                              FailAction onFail = {});

    // The store's answers.
    void OnInitialized(platform::iap::InAppPurchaseClient& controller);
    void OnInitializeFailed(platform::iap::InitializationFailureReason error, const std::string& message);
    void OnPurchaseFailed(const platform::iap::Product& product,
                          platform::iap::PurchaseFailureReason failureReason);
    // The fulfilment of a completed purchase, with the context of the call that started it.
    void ProcessPurchase(const platform::iap::Product& product);

    // The context of the pending purchase of productId; null when none is pending.
    const PurchaseContext* PendingPurchase(const std::string& productId) const;

    // The report every caller sends from its success action, once per purchase: the product-analytics
    // event, the attribution event with the revenue (price x kRevenueShare as a 32-bit float) and the
    // business event. price is in whole US dollars.
    static void ReportRealMoneyPurchase(std::int32_t price, const std::string& itemId,
                                        const std::string& itemType, const std::string& cartType);
    // The same with the business event's own item id, sent first or last as the caller has it.
    static void ReportRealMoneyPurchase(std::int32_t price, const std::string& itemId,
                                        const std::string& itemType, const std::string& cartType,
                                        const std::string& businessItemId, bool businessFirst);
    // What the screens that sell for real money do when a purchase fails or cannot start: the loading
    // overlay goes, the pop-up says kPurchaseFailed with the reason, and the error log has it.
    static void ShowPurchaseFailure(const std::string& reason);
    // The revenue as the product-analytics event writes it, in the device's number form.
    static std::string RevenueText(std::int32_t price);

    static IAPManager& Build(engine::Scene& scene);

private:
    void ReadCatalog(std::size_t index);
    void Listen(platform::iap::InAppPurchaseClient& store);
    void StopListening();

    // The started purchases the store has not answered yet, by product id.
    std::map<std::string, PurchaseContext> pendingPurchases;
    platform::iap::InAppPurchaseClient* listened = nullptr;
    engine::EventToken completedToken;
    engine::EventToken failedToken;
};

} // namespace game
