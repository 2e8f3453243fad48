#pragma once

#include "engine/Event.h"
#include "platform/iap/InAppPurchaseClient.h"
#include "sandbox/support/LaterAnswers.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace sandbox {

// The app store's stand-in: it records what the client asks, journals it ("iap" lines) and answers on
// the engine clock, from the engine's per-frame poller, never inside the call:
//
// - Initialize answers at the first frame after the call once the latency (default 0: the next frame)
//   has passed on the real clock. It refuses an empty product list (NoProductsAvailable) and a product
//   id registered twice or empty (a message naming it), as the store refuses a bad configuration; a
//   second initialisation after a successful one is refused (PurchasingUnavailable).
// - InitiatePurchase completes the purchase once the purchase delay (default kPurchaseDelay) has passed
//   on the real clock, with a transaction id of its own. Before the client hears of it, the store hands
//   the product with its transaction id to the purchase sink (the composition root's: the sandbox
//   backend grants the item and keeps a receipt for the signed-in player); a sink that refuses makes the
//   purchase fail (Unknown), so the player is never charged for nothing. Before the store is
//   initialised a purchase fails with PurchasingUnavailable, for an id that was not registered with
//   ProductUnavailable, and while another purchase is under way with ExistingPurchasePending.
//
// Tests can script the next initialisation to fail, the next purchases to fail with a reason (the
// player cancelling, the payment declined), every purchase to decline (the run's setting too), and hold
// purchases pending until they complete them.
//
// Holds a reference to the engine, which must outlive it. Destroying it drops pending answers, removes
// its poller and, when it is the current store, clears that.
class RecordingStore final : public platform::iap::InAppPurchaseClient {
public:
    struct InitializeCall {
        std::vector<platform::iap::ProductDefinition> products;
        double at = 0; // real time of the call
    };
    struct PurchaseCall {
        std::string productId;
        double at = 0;
    };
    // Takes a completed purchase before the client hears of it; answers why it refuses it, or none.
    using PurchaseSink = std::function<std::optional<std::string>(const platform::iap::Product& product)>;

    static constexpr double kPurchaseDelay = 0.5;

    explicit RecordingStore(engine::Engine& engine);
    ~RecordingStore() override;
    RecordingStore(const RecordingStore&) = delete;
    RecordingStore& operator=(const RecordingStore&) = delete;

    // ---- Test controls ----
    void SetLatency(double seconds) { latency_ = seconds > 0 ? seconds : 0; }
    void FailNextInitialize(platform::iap::InitializationFailureReason reason) {
        failNextInitialize_ = reason;
    }
    // The next purchases fail with reason, in the order scripted.
    void FailNextPurchase(platform::iap::PurchaseFailureReason reason) {
        failNextPurchases_.push_back(reason);
    }
    // Every purchase fails with reason while it is set.
    void DeclineEveryPurchase(std::optional<platform::iap::PurchaseFailureReason> reason) {
        declineEvery_ = reason;
    }
    void SetPurchaseDelay(double seconds) { purchaseDelay_ = seconds > 0 ? seconds : 0; }
    void SetPurchaseSink(PurchaseSink sink) { sink_ = std::move(sink); }
    // While held, a started purchase stays pending until CompletePending.
    void HoldPurchases(bool hold) { hold_ = hold; }
    // Completes the held purchase (on the next frame); false when none is held.
    bool CompletePending();
    bool HasPendingPurchase() const { return purchasing_; }

    // The reason named (as NameOf writes it), or none.
    static std::optional<platform::iap::PurchaseFailureReason> ReasonNamed(std::string_view name);

    // ---- What was asked ----
    const std::vector<InitializeCall>& initializeCalls() const { return initializeCalls_; }
    const std::vector<PurchaseCall>& purchaseCalls() const { return purchaseCalls_; }
    // Transaction ids of the purchases completed, in order.
    const std::vector<std::string>& completedTransactions() const { return completed_; }

    // ---- platform::iap::InAppPurchaseClient ----
    void Initialize(std::vector<platform::iap::ProductDefinition> products, InitializedCallback onInitialized,
                    InitializeFailedCallback onFailed) override;
    bool IsInitialized() const override { return initialized_; }
    const std::vector<platform::iap::Product>& Products() const override { return products_; }
    void InitiatePurchase(const std::string& productId) override;

private:
    // The refusal of a configuration, or none.
    std::optional<std::pair<platform::iap::InitializationFailureReason, std::string>>
    CheckConfiguration(const std::vector<platform::iap::ProductDefinition>& products) const;
    const platform::iap::Product* Find(const std::string& productId) const;
    void Fail(platform::iap::Product product, platform::iap::PurchaseFailureReason reason);
    void Schedule(double delay, std::function<void()> deliver);
    void Complete(platform::iap::Product product);

    engine::Engine& engine_;
    engine::EventToken poller_;
    double latency_ = 0;
    std::optional<platform::iap::InitializationFailureReason> failNextInitialize_;
    std::deque<platform::iap::PurchaseFailureReason> failNextPurchases_;
    std::optional<platform::iap::PurchaseFailureReason> declineEvery_;
    double purchaseDelay_ = kPurchaseDelay;
    PurchaseSink sink_;
    bool hold_ = false;
    std::optional<platform::iap::Product> held_;
    bool initializing_ = false;
    bool initialized_ = false;
    bool purchasing_ = false;
    std::uint64_t nextTransaction_ = 1;
    std::vector<platform::iap::Product> products_;
    std::vector<InitializeCall> initializeCalls_;
    std::vector<PurchaseCall> purchaseCalls_;
    std::vector<std::string> completed_;
    LaterAnswers answers_;
};

} // namespace sandbox
