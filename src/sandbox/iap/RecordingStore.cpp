/*
 * Plays the app store's part with answers queued in answers_, which the engine's poller hands out
 * on later frames. Initialize has to succeed before a purchase can go through; it fills products_,
 * which InitiatePurchase then looks up. A purchase passes a chain of refusals, then waits out its
 * delay or a hold, and Complete offers it to the sink before raising an event. The flag
 * purchasing_ spans that wait and keeps a second purchase out. Calls are recorded when made,
 * including the ones refused.
 */
#include "sandbox/iap/RecordingStore.h"

#include "engine/Engine.h"
#include "engine/Journal.h"

#include <fmt/format.h>

#include <set>
#include <utility>

namespace sandbox {

using platform::iap::InitializationFailureReason;
using platform::iap::Product;
using platform::iap::ProductDefinition;
using platform::iap::PurchaseFailureReason;

namespace {

void Record(const char* type, engine::Json fields = engine::Json::object()) {
    engine::Json line = {{"type", type}};
    line.update(fields);
    engine::Journal::Write("iap", line);
}

} // namespace

RecordingStore::RecordingStore(engine::Engine& engine) : engine_(engine), answers_(engine.clock()) {
    poller_ = engine_.pollers.Add([this] { answers_.Poll(); });
}

RecordingStore::~RecordingStore() {
    engine_.pollers.Remove(poller_);
    if (platform::iap::CurrentInAppPurchase() == this)
        platform::iap::SetCurrentInAppPurchase(nullptr);
}

std::optional<std::pair<InitializationFailureReason, std::string>>
RecordingStore::CheckConfiguration(const std::vector<ProductDefinition>& products) const {
    // initializing_ covers the wait for the answer, so a second call is refused even before the
    // first one has succeeded.
    if (initialized_ || initializing_)
        return std::pair{InitializationFailureReason::PurchasingUnavailable,
                         std::string("The store is initialised already")};
    if (products.empty())
        return std::pair{InitializationFailureReason::NoProductsAvailable, std::string("No products")};
    std::set<std::string> seen;
    for (const ProductDefinition& product : products) {
        if (product.id.empty())
            return std::pair{InitializationFailureReason::NoProductsAvailable,
                             std::string("A product has no id")};
        if (!seen.insert(product.id).second)
            return std::pair{InitializationFailureReason::NoProductsAvailable,
                             fmt::format("The product {} is registered twice", product.id)};
    }
    return std::nullopt;
}

void RecordingStore::Initialize(std::vector<ProductDefinition> products, InitializedCallback onInitialized,
                                InitializeFailedCallback onFailed) {
    engine::Json ids = engine::Json::array();
    for (const ProductDefinition& product : products)
        ids.push_back(product.id);
    Record("initialize", {{"products", ids}});
    initializeCalls_.push_back(InitializeCall{products, engine_.clock().realtimeSinceStartup()});
    auto refusal = CheckConfiguration(products);
    // The scripted failure is spent only on a configuration that would pass: an empty product list
    // is refused on its own account and leaves it for the next call.
    if (!refusal && failNextInitialize_)
        refusal =
            std::pair{*std::exchange(failNextInitialize_, std::nullopt), std::string("Scripted failure")};
    if (refusal) {
        Schedule(latency_, [refusal = *refusal, onFailed = std::move(onFailed)] {
            Record("initializeFailed",
                   {{"reason", std::string(NameOf(refusal.first))}, {"message", refusal.second}});
            if (onFailed)
                onFailed(refusal.first, refusal.second);
        });
        return;
    }
    initializing_ = true;
    Schedule(latency_, [this, products = std::move(products), onInitialized = std::move(onInitialized)] {
        initializing_ = false;
        initialized_ = true;
        products_.clear();
        for (const ProductDefinition& definition : products)
            products_.push_back(Product{definition.id, "sandbox." + definition.id, definition.type, {}});
        Record("initialized", {{"products", products_.size()}});
        if (onInitialized)
            onInitialized();
    });
}

const Product* RecordingStore::Find(const std::string& productId) const {
    for (const Product& product : products_)
        if (product.id == productId)
            return &product;
    return nullptr;
}

void RecordingStore::InitiatePurchase(const std::string& productId) {
    purchaseCalls_.push_back(PurchaseCall{productId, engine_.clock().realtimeSinceStartup()});
    Record("purchase", {{"productId", productId}});
    const Product* known = Find(productId);
    // An unknown id still gets a Product built from the bare id, so the failure event can say what
    // was asked for.
    Product product = known ? *known : Product{productId, productId, {}, {}};
    // The order of the checks decides the reason: an unregistered id asked for during another
    // purchase fails with ProductUnavailable, not ExistingPurchasePending.
    if (!initialized_)
        return Fail(std::move(product), PurchaseFailureReason::PurchasingUnavailable);
    if (!known)
        return Fail(std::move(product), PurchaseFailureReason::ProductUnavailable);
    if (purchasing_)
        return Fail(std::move(product), PurchaseFailureReason::ExistingPurchasePending);
    if (declineEvery_)
        return Fail(std::move(product), *declineEvery_);
    // Scripted reasons are used up one per purchase that gets this far. With two queued, a
    // purchase refused above leaves both in place, and the following two that reach here take them
    // in order.
    if (!failNextPurchases_.empty()) {
        const PurchaseFailureReason reason = failNextPurchases_.front();
        failNextPurchases_.pop_front();
        return Fail(std::move(product), reason);
    }
    purchasing_ = true;
    // The calendar keeps ids apart across runs that share one sandbox; the count within a run.
    product.transactionId = fmt::format(
        "sandbox-{}-{}", engine_.clock().system().UtcNow().time_since_epoch().count(), nextTransaction_++);
    // hold_ is read when the purchase starts: lifting the hold later does not release it, and
    // purchasing_ stays set until CompletePending's answer runs.
    if (hold_) {
        held_ = std::move(product);
        return;
    }
    Schedule(purchaseDelay_,
             [this, product = std::move(product)]() mutable { Complete(std::move(product)); });
}

bool RecordingStore::CompletePending() {
    if (!held_)
        return false;
    // A held purchase skips the purchase delay, though a delay of 0 still means a later frame.
    Schedule(0, [this, product = std::move(*held_)]() mutable { Complete(std::move(product)); });
    held_.reset();
    return true;
}

void RecordingStore::Complete(Product product) {
    // Cleared before the sink and the events, so a listener can start the next purchase from its
    // handler.
    purchasing_ = false;
    if (sink_)
        if (const auto refusal = sink_(product)) {
            Record("purchaseRefused", {{"productId", product.id}, {"message", *refusal}});
            Record("purchaseFailed", {{"productId", product.id}, {"reason", "Unknown"}});
            purchaseFailed.Raise(product, PurchaseFailureReason::Unknown);
            return;
        }
    completed_.push_back(product.transactionId);
    Record("purchased", {{"productId", product.id}, {"transactionId", product.transactionId}});
    purchaseCompleted.Raise(product);
}

// Walks the enumerators from 0 to Unknown, which relies on their values being consecutive and
// Unknown being the last.
std::optional<PurchaseFailureReason> RecordingStore::ReasonNamed(std::string_view name) {
    for (int i = 0; i <= static_cast<int>(PurchaseFailureReason::Unknown); ++i) {
        const auto reason = static_cast<PurchaseFailureReason>(i);
        if (NameOf(reason) == name)
            return reason;
    }
    return std::nullopt;
}

void RecordingStore::Fail(Product product, PurchaseFailureReason reason) {
    // purchasing_ is left alone here: a purchase refused because another is under way must not end
    // that other one.
    Schedule(0, [this, product = std::move(product), reason] {
        Record("purchaseFailed", {{"productId", product.id}, {"reason", std::string(NameOf(reason))}});
        purchaseFailed.Raise(product, reason);
    });
}

void RecordingStore::Schedule(double delay, std::function<void()> deliver) {
    answers_.Schedule(delay, std::move(deliver));
}

} // namespace sandbox
