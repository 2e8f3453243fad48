#include "shops/IAPManager.h"

#include "backend/PlayfabManager.h"
#include "engine/Handle.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Statics.h"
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
    StopListening();
    ReleaseInstance();
}

void IAPManager::RefreshIAPItems() {
    ReadCatalog(0);
}

void IAPManager::ReadCatalog(std::size_t index) {
    if (index == std::size(kCatalogs)) {
        InitializePurchasing();
        return;
    }
    auto* backend = PlayfabManager::Backend();
    if (!backend)
        return;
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

void IAPManager::Listen(InAppPurchaseClient& store) {
    if (listened == &store)
        return;
    StopListening();
    listened = &store;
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
    listened = nullptr;
}

void IAPManager::OnInitialized(InAppPurchaseClient& controller) {
    *storeController = &controller;
}

void IAPManager::OnInitializeFailed(platform::iap::InitializationFailureReason error,
                                    const std::string& message) {
    Log::Message("OnInitializeFailed InitializationFailureReason:{}", platform::iap::NameOf(error));
    if (!message.empty())
        Log::Error("{}", message);
}

bool IAPManager::BuyGooglePlayProduct(const std::string& productId, const std::string& catalogversion,
                                      bool grantExtraJsonItems_, bool isSkinBuy_, SuccessAction onSuccess,
                                      FailAction onFail) {
    PurchasedCatalog = catalogversion;
    PurchasedId = productId;
    grantExtraJsonItems = grantExtraJsonItems_;
    isSkinBuy = isSkinBuy_;
    onPurchaseSuccess = std::move(onSuccess);
    onPurchaseFail = std::move(onFail);
    InAppPurchaseClient* store = StoreController();
    if (!store) {
        Log::Error("{}", kNotInitialized);
        return false;
    }
    store->InitiatePurchase(productId);
    return true;
}

void IAPManager::OnPurchaseFailed(const platform::iap::Product& product,
                                  platform::iap::PurchaseFailureReason failureReason) {
    const std::string reason(platform::iap::NameOf(failureReason));
    Log::Message("OnPurchaseFailed: FAIL. Product: '{}', PurchaseFailureReason: {}", product.storeSpecificId,
                 reason);
    if (onPurchaseFail)
        onPurchaseFail(reason);
}

void IAPManager::RunSuccess() {
    if (onPurchaseSuccess)
        onPurchaseSuccess();
}

void IAPManager::ProcessPurchase(const platform::iap::Product&) {
    PlayfabManager* playfab = PlayfabManager::Instance();
    if (!playfab) {
        Log::Failure("No request layer to fulfil the purchase of {}", PurchasedId);
        return;
    }
    playfab->UpdatePlayerInventory({}, {}, true);
    const char* grant = grantExtraJsonItems ? kGrantExtraJsonItems : isSkinBuy ? kBuyMythicSkin : nullptr;
    if (!grant) {
        RunSuccess();
        return;
    }
    engine::Handle<IAPManager> self(this);
    playfab->ExecuteCloudFunction(
        grant, engine::WriteRecord(BuyRequest{PurchasedId, PurchasedCatalog, 0}),
        [self](const engine::Json& result) {
            // A refusal shows its message; the purchase itself went through, so the screen goes on.
            (void)PlayfabManager::ReadResponse(result);
            if (IAPManager* manager = self.Get())
                manager->RunSuccess();
        },
        [] {}, true);
}

IAPManager& IAPManager::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("IAPManager");
    return root.AddComponent<IAPManager>();
}

} // namespace game
