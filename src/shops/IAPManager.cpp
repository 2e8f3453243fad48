/*
 * Takes a real-money purchase from the catalogues to the reward. RefreshIAPItems walks the
 * catalogues through ReadCatalog, which ends in InitializePurchasing; once the store reports
 * success, OnInitialized sets the run-wide storeController, and only then does
 * BuyGooglePlayProduct start anything. A started purchase leaves its context in pendingPurchases
 * under the product id, and the store's two events bring control back to ProcessPurchase or
 * OnPurchaseFailed, which take that context out again and run its action.
 */
#include "shops/IAPManager.h"

#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "core/PopupHandler.h"
#include "engine/DateText.h"
#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Statics.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/backend/BackendClient.h"
#include "shops/ShopRecords.h"

#include <iterator>

namespace game {

using engine::Log;
using platform::iap::InAppPurchaseClient;

namespace {

// Kept for the whole run of the app, so a second login does not initialise the store again.
engine::Static<InAppPurchaseClient*> storeController{nullptr};

} // namespace

InAppPurchaseClient* IAPManager::StoreController() {
    return *storeController;
}

void IAPManager::Awake() {
    ClaimInstance(engine::InstancePolicy::KeepFirstIgnoreOthers, true);
}

void IAPManager::OnDestroy() {
    // The store's listeners hold a bare pointer to this object, so they have to be removed before
    // it goes.
    StopListening();
    ReleaseInstance();
}

void IAPManager::RefreshIAPItems() {
    ReadCatalog(0);
}

// Reads one catalogue per call and goes on from the reply, so Catalog fills in the order of
// kCatalogs. With five names, indexes 0 to 4 each send a request, and index 5 equals the size and
// starts the store instead. The next step runs only from a successful reply, and nothing here
// repeats a failed one.
void IAPManager::ReadCatalog(std::size_t index) {
    if (index == std::size(kCatalogs)) {
        InitializePurchasing();
        return;
    }
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    // The reply may come after this object is destroyed; the handle then gives null and the chain
    // ends there.
    engine::Handle<IAPManager> self(this);
    backend->GetCatalogItems(
        kCatalogs[index],
        [self, index](const std::vector<platform::backend::CatalogItem>& items) {
            IAPManager* manager = self.Get();
            if (!manager)
                return;
            manager->Catalog.insert(manager->Catalog.end(), items.begin(), items.end());
            manager->ReadCatalog(index + 1);
        },
        [index](const platform::backend::BackendError& error) {
            Log::Error("The catalogue {} could not be read ({}): {}", kCatalogs[index], error.name,
                       error.message);
        });
}

bool IAPManager::IsInitialized() const {
    return StoreController() != nullptr;
}

void IAPManager::InitializePurchasing() {
    // Once the store is initialised, catalogue items read later are not registered: the store
    // keeps the products of the first successful start.
    if (IsInitialized())
        return;
    InAppPurchaseClient* store = platform::iap::CurrentInAppPurchase();
    if (!store) {
        Log::Failure("No app store is set up: real-money purchases are unavailable");
        return;
    }
    std::vector<platform::iap::ProductDefinition> products;
    products.reserve(Catalog.size());
    for (const auto& item : Catalog)
        products.push_back({item.ItemId, platform::iap::ProductType::Consumable});
    // Listening starts before Initialize, so a purchase the store reports while it is starting up
    // already finds its listeners.
    Listen(*store);
    engine::Handle<IAPManager> self(this);
    store->Initialize(
        std::move(products),
        [self, store] {
            if (IAPManager* manager = self.Get())
                manager->OnInitialized(*store);
        },
        [self](platform::iap::InitializationFailureReason reason, const std::string& message) {
            if (IAPManager* manager = self.Get())
                manager->OnInitializeFailed(reason, message);
        });
}

// InitializePurchasing can come here again after a failed start. The same store is then left as it
// is, because a second pair of listeners would handle each purchase twice.
void IAPManager::Listen(InAppPurchaseClient& store) {
    if (listened == &store)
        return;
    StopListening();
    listened = &store;
    // Both listeners capture this directly and not through a handle, which is why StopListening
    // must run before the object's end.
    completedToken = store.purchaseCompleted.Add(
        [this](const platform::iap::Product& product) { ProcessPurchase(product); });
    failedToken = store.purchaseFailed.Add(
        [this](const platform::iap::Product& product, platform::iap::PurchaseFailureReason reason) {
            OnPurchaseFailed(product, reason);
        });
}

void IAPManager::StopListening() {
    // A store that is no longer the run's may be gone already.
    if (listened && listened == platform::iap::CurrentInAppPurchase()) {
        listened->purchaseCompleted.Remove(completedToken);
        listened->purchaseFailed.Remove(failedToken);
    }
    // Cleared even when the listeners were not removed, so that a later Listen attaches afresh and
    // does not take an old address for the current store.
    listened = nullptr;
}

void IAPManager::OnInitialized(InAppPurchaseClient& controller) {
    *storeController = &controller;
}

// Leaves storeController null, so purchases stay refused and a later RefreshIAPItems may try to
// start the store again.
void IAPManager::OnInitializeFailed(platform::iap::InitializationFailureReason error,
                                    const std::string& message) {
    Log::Message("OnInitializeFailed InitializationFailureReason:{}", platform::iap::NameOf(error));
    if (!message.empty())
        Log::Error("{}", message);
}

// The result tells the caller who reports a failure. On false neither action has run nor will run,
// so the caller has to tell the player itself; on true the outcome comes through onSuccess or
// onFail.
bool IAPManager::BuyGooglePlayProduct(const std::string& productId, const std::string& catalogversion,
                                      bool grantExtraJsonItems, bool isSkinBuy, SuccessAction onSuccess,
                                      FailAction onFail) {
    InAppPurchaseClient* store = StoreController();
    if (!store) {
        Log::Error("{}", kNotInitialized);
        return false;
    }
    // The product id is the key, so one product has at most one pending purchase while different
    // products may be pending side by side.
    if (pendingPurchases.count(productId)) {
        const std::string reason(NameOf(platform::iap::PurchaseFailureReason::ExistingPurchasePending));
        Log::Message("OnPurchaseFailed: FAIL. Product: '{}', PurchaseFailureReason: {}", productId, reason);
        if (onFail)
            onFail(reason);
        // True although nothing new was started: onFail has already had the reason, and false
        // would make a caller such as PackagesController::BuyPackage report a second failure.
        return true;
    }
    // Stored before the store is asked, so the context is found even if the answer comes from
    // within InitiatePurchase.
    pendingPurchases[productId] = PurchaseContext{
        catalogversion, productId, grantExtraJsonItems, isSkinBuy, std::move(onSuccess), std::move(onFail)};
    store->InitiatePurchase(productId);
    return true;
}

// The pointer leads into pendingPurchases and holds only until the store's answer erases that
// entry; adding other purchases does not disturb it.
const IAPManager::PurchaseContext* IAPManager::PendingPurchase(const std::string& productId) const {
    const auto found = pendingPurchases.find(productId);
    return found == pendingPurchases.end() ? nullptr : &found->second;
}

void IAPManager::OnPurchaseFailed(const platform::iap::Product& product,
                                  platform::iap::PurchaseFailureReason failureReason) {
    const std::string reason(platform::iap::NameOf(failureReason));
    Log::Message("OnPurchaseFailed: FAIL. Product: '{}', PurchaseFailureReason: {}", product.storeSpecificId,
                 reason);
    // The map is keyed by the id given to BuyGooglePlayProduct, hence product.id here and not the
    // storeSpecificId used in the log line.
    const auto found = pendingPurchases.find(product.id);
    if (found == pendingPurchases.end())
        return;
    // The action is moved out and the entry erased before the action runs, so it may start the
    // same product again without meeting its own old entry as still pending.
    FailAction onFail = std::move(found->second.onPurchaseFail);
    pendingPurchases.erase(found);
    if (onFail)
        onFail(reason);
}

void IAPManager::ProcessPurchase(const platform::iap::Product& product) {
    // Keeps its defaults when no entry is found: both flags false and both actions empty. No grant
    // is then chosen below, and the method ends after the inventory refresh.
    PurchaseContext context;
    if (const auto found = pendingPurchases.find(product.id); found != pendingPurchases.end()) {
        context = std::move(found->second);
        pendingPurchases.erase(found);
    } else {
        // Nothing of this run asked for it (a purchase the store finished late): the bundle is the
        // backend's to grant, so the inventory is read again and nothing more.
        Log::Warning("A purchase of {} completed that no screen of this run started", product.id);
    }
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        Log::Failure("No request layer to fulfil the purchase of {}", product.id);
        return;
    }
    playfab->UpdatePlayerInventory({}, {}, true);
    // At most one grant function runs, and grantExtraJsonItems wins if both flags are set. A
    // package bought with true and false gets kGrantExtraJsonItems; with both false there is
    // nothing more to grant.
    const char* grant = context.grantExtraJsonItems ? kGrantExtraJsonItems
                        : context.isSkinBuy         ? kBuyMythicSkin
                                                    : nullptr;
    // Without a grant the success action runs at once; with one it waits for the backend's reply.
    if (!grant) {
        if (context.onPurchaseSuccess)
            context.onPurchaseSuccess();
        return;
    }
    playfab->ExecuteCloudFunction(
        grant, engine::WriteRecord(BuyRequest{context.PurchasedId, context.PurchasedCatalog, 0}),
        [onSuccess = std::move(context.onPurchaseSuccess)](const engine::Json& result) {
            // A refusal shows its message; the purchase itself went through, so the screen goes on.
            (void)PlayfabManager::ReadResponse(result);
            if (onSuccess)
                onSuccess();
        },
        [] {}, true);
}

// Works without a request layer or a pop-up handler: each is used only if present, and the error
// log gets the reason in any case.
void IAPManager::ShowPurchaseFailure(const std::string& reason) {
    if (PlayfabManager* playfab = PlayfabManager::Instance())
        playfab->DisplayLoading(false);
    if (PopupHandler* popup = PopupHandler::Instance())
        popup->DisplayPopup(kPurchaseFailed + reason);
    Log::Error("Purchase Failed {}", reason);
}

// A price of 10 gives 10 x 0.85f = 8.5; the system's culture decides how that number is written.
std::string IAPManager::RevenueText(std::int32_t price) {
    const float revenue = static_cast<float>(price) * kRevenueShare;
    const auto& system = engine::Engine::Current().clock().system();
    return engine::FormatNumber(revenue, engine::FindCulture(system.Culture()));
}

void IAPManager::ReportRealMoneyPurchase(std::int32_t price, const std::string& itemId,
                                         const std::string& itemType, const std::string& cartType) {
    ReportRealMoneyPurchase(price, itemId, itemType, cartType, itemId, false);
}

// The business event carries the full price, the other two the revenue: for a price of 20 that is
// 20 against 17. The two tests of businessFirst exclude each other, so the business event goes out
// exactly once, either before or after the other two.
void IAPManager::ReportRealMoneyPurchase(std::int32_t price, const std::string& itemId,
                                         const std::string& itemType, const std::string& cartType,
                                         const std::string& businessItemId, bool businessFirst) {
    auto* analytics = platform::analytics::CurrentAnalytics();
    if (!analytics) {
        Log::Warning("No analytics service to report the purchase of {}", itemId);
        return;
    }
    const platform::analytics::BusinessEvent business{kPurchaseCurrency, price, itemType, businessItemId,
                                                      cartType};
    if (businessFirst)
        analytics->TrackBusiness(business);
    const float revenue = static_cast<float>(price) * kRevenueShare;
    // Without a login manager the event is still sent, with an empty PlayerId.
    const LoginManager* login = LoginManager::Instance();
    analytics->TrackProductAnalytics(kPurchaseEventName,
                                     {{"Currency", kPurchaseCurrency},
                                      {"PlayerId", login ? login->GetPlayerID() : std::string()},
                                      {"REVENUE", RevenueText(price)},
                                      {"ItemId", itemId},
                                      {"Amount", "1"}});
    analytics->TrackRevenue(kPurchaseEventToken, revenue, kPurchaseCurrency);
    if (!businessFirst)
        analytics->TrackBusiness(business);
}

IAPManager& IAPManager::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("IAPManager");
    return root.AddComponent<IAPManager>();
}

} // namespace game
