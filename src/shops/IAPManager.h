#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/SingleInstance.h"
#include "platform/backend/BackendTypes.h"
#include "platform/iap/InAppPurchaseClient.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace game {

// The gateway to the app store for purchases paid with real money. It reads the product list from the
// backend's catalogues, registers every item as a consumable product, starts a purchase for the screen
// that asks and, when the store reports the purchase completed, refreshes the player's inventory, has
// the backend grant what the product needs beyond its own bundle and runs the screen's success action.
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

    // Every item of the catalogues read, in reading order; each login appends them again.
    std::vector<platform::backend::CatalogItem> Catalog;

    // The purchase context: the purchase started last. A fulfilment always works on it.
    std::string PurchasedCatalog;
    std::string PurchasedId;
    bool grantExtraJsonItems = false;
    bool isSkinBuy = false;
    SuccessAction onPurchaseSuccess;
    FailAction onPurchaseFail;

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

    // Stores the purchase context and starts the store's purchase of productId. Without an initialised
    // store nothing starts: kNotInitialized goes to the error log and the answer is false.
    bool BuyGooglePlayProduct(const std::string& productId, const std::string& catalogversion,
                              bool grantExtraJsonItems, bool isSkinBuy, SuccessAction onSuccess,
                              FailAction onFail = {});

    // The store's answers.
    void OnInitialized(platform::iap::InAppPurchaseClient& controller);
    void OnInitializeFailed(platform::iap::InitializationFailureReason error, const std::string& message);
    void OnPurchaseFailed(const platform::iap::Product& product,
                          platform::iap::PurchaseFailureReason failureReason);
    // The fulfilment of a completed purchase.
    void ProcessPurchase(const platform::iap::Product& product);

    static IAPManager& Build(engine::Scene& scene);

private:
    void ReadCatalog(std::size_t index);
    void Listen(platform::iap::InAppPurchaseClient& store);
    void StopListening();
    void RunSuccess();

    platform::iap::InAppPurchaseClient* listened = nullptr;
    engine::EventToken completedToken;
    engine::EventToken failedToken;
};

} // namespace game
