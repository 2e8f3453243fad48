/*
 * Turns the store's failure reasons into fixed names and holds the run's current app-store client.
 * The names are views of string literals, so they stay valid for the whole run and need no copy.
 */
#include "platform/iap/InAppPurchaseClient.h"

#include "engine/Statics.h"

namespace platform::iap {

namespace {
engine::Static<InAppPurchaseClient*> current{nullptr};
}

std::string_view NameOf(InitializationFailureReason reason) {
    switch (reason) {
    case InitializationFailureReason::PurchasingUnavailable:
        return "PurchasingUnavailable";
    case InitializationFailureReason::NoProductsAvailable:
        return "NoProductsAvailable";
    case InitializationFailureReason::AppNotKnown:
        return "AppNotKnown";
    }
    // The switch has no default, so a compiler can warn when a new reason lacks a case. This line
    // serves values outside the enumerators, which a cast can produce.
    return "Unknown";
}

std::string_view NameOf(PurchaseFailureReason reason) {
    switch (reason) {
    case PurchaseFailureReason::PurchasingUnavailable:
        return "PurchasingUnavailable";
    case PurchaseFailureReason::ExistingPurchasePending:
        return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable:
        return "ProductUnavailable";
    case PurchaseFailureReason::SignatureInvalid:
        return "SignatureInvalid";
    case PurchaseFailureReason::UserCancelled:
        return "UserCancelled";
    case PurchaseFailureReason::PaymentDeclined:
        return "PaymentDeclined";
    case PurchaseFailureReason::DuplicateTransaction:
        return "DuplicateTransaction";
    case PurchaseFailureReason::Unknown:
        return "Unknown";
    }
    // Reached only by a value outside the enumerators; it shares its name with the real Unknown
    // reason, so the two read alike.
    return "Unknown";
}

InAppPurchaseClient* CurrentInAppPurchase() {
    return *current;
}

void SetCurrentInAppPurchase(InAppPurchaseClient* client) {
    *current = client;
}

} // namespace platform::iap
