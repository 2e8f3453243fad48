#pragma once

#include "engine/Event.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::iap {

// How often a product can be bought: any number of times, once, or as a renewing subscription.
enum class ProductType { Consumable, NonConsumable, Subscription };

// One product the game offers, as it registers it with the app store.
struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
};

// A product as the app store knows it after initialisation.
struct Product {
    std::string id;
    std::string storeSpecificId; // the store's own id of the product
    ProductType type = ProductType::Consumable;
    std::string transactionId; // set on the product of a completed purchase
};

// Why the store could not be initialised.
enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };

// Why a purchase did not complete.
enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown,
};

// The reasons' names, as the store reports them ("UserCancelled").
std::string_view NameOf(InitializationFailureReason reason);
std::string_view NameOf(PurchaseFailureReason reason);

// The phone's app store as the client sees it, for purchases paid with real money. Every answer
// (Initialize's callbacks and the two purchase events) comes later, on the main thread, never inside
// the call that caused it. The implementation used by a run and by tests is sandbox::RecordingStore;
// the composition root owns it, and a client destroyed with an answer pending never calls back.
// Listeners are added and removed through the events' tokens; the events hold no listener alive.
//
// The store's own confirmation of a purchase and the acknowledgement it expects back are its business:
// purchaseCompleted is raised once per purchase the player is entitled to.
class InAppPurchaseClient {
public:
    using InitializedCallback = std::function<void()>;
    using InitializeFailedCallback =
        std::function<void(InitializationFailureReason reason, const std::string& message)>;

    virtual ~InAppPurchaseClient() = default;

    // Registers the products and starts the store: onInitialized once the products can be bought, or
    // onFailed with the reason. Either callback may be empty.
    virtual void Initialize(std::vector<ProductDefinition> products, InitializedCallback onInitialized,
                            InitializeFailedCallback onFailed) = 0;
    // Whether an initialisation has succeeded.
    virtual bool IsInitialized() const = 0;
    // The registered products, in registration order (empty before initialisation).
    virtual const std::vector<Product>& Products() const = 0;
    // Starts the purchase of productId (the store shows its own dialog); answered by purchaseCompleted
    // or purchaseFailed.
    virtual void InitiatePurchase(const std::string& productId) = 0;

    engine::Event<const Product&> purchaseCompleted;
    engine::Event<const Product&, PurchaseFailureReason> purchaseFailed;
};

// The app-store client of the current run (set by the composition root; null when none).
InAppPurchaseClient* CurrentInAppPurchase();
void SetCurrentInAppPurchase(InAppPurchaseClient* client);

} // namespace platform::iap
