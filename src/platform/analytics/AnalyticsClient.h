#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform::analytics {

// Which way a resource moved in a game-analytics resource event.
enum class ResourceFlow { Source, Sink };

// Where a progression stands in a game-analytics progression event.
enum class ProgressionStatus { Start, Complete, Fail };

// A game-analytics resource event, e.g. a sink of currency "GD" for item type "Item Merge".
struct ResourceEvent {
    ResourceFlow flow = ResourceFlow::Sink;
    std::string currency;
    double amount = 0;
    std::string itemType;
    std::string itemId;
    bool operator==(const ResourceEvent&) const = default;
};

// A game-analytics progression event: up to three levels of progression names.
struct ProgressionEvent {
    ProgressionStatus status = ProgressionStatus::Start;
    std::string progression01;
    std::string progression02;
    std::string progression03;
    int score = 0;
    bool operator==(const ProgressionEvent&) const = default;
};

// A purchase with its revenue, for both the attribution and the game-analytics services.
struct ProductEvent {
    std::string productId;
    double revenue = 0;
    std::string currency; // ISO code of the revenue, e.g. "USD"
    std::string transactionId;
    bool operator==(const ProductEvent&) const = default;
};

// A game-analytics business event: a purchase paid with real money, its amount in whole units of the
// currency.
struct BusinessEvent {
    std::string currency; // ISO code, e.g. "USD"
    int amount = 0;
    std::string itemType;
    std::string itemId;
    std::string cartType; // where in the game it was bought, e.g. "SkinShop"
    bool operator==(const BusinessEvent&) const = default;
};

// The parameters of a product-analytics event, in the order sent.
using ProductAnalyticsParameters = std::vector<std::pair<std::string, std::string>>;

// The analytics services as the game sees them: the attribution service's events identified by
// six-character tokens with callback parameters (or with a revenue), the game-analytics service's
// resource, progression, design and business events, and the product-analytics service's named events.
// Sending is fire-and-forget: nothing answers, so nothing calls back. The implementation used by a run and by
// tests is sandbox::RecordingAnalytics.
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;

    // An attribution event; parameters are its callback parameters (e.g. "playerid").
    virtual void TrackEvent(const std::string& token,
                            const std::map<std::string, std::string>& parameters) = 0;
    virtual void TrackProduct(const ProductEvent& product) = 0;
    virtual void TrackResource(const ResourceEvent& resource) = 0;
    virtual void TrackProgression(const ProgressionEvent& progression) = 0;
    // A design event: a colon-separated event id such as "Tutorial:Step3", with an optional value.
    virtual void TrackDesign(const std::string& eventId, double value = 0) = 0;
    // A product-analytics event: a name such as "in_app-purchase" with text parameters, in order.
    virtual void TrackProductAnalytics(const std::string& name,
                                       const ProductAnalyticsParameters& parameters) = 0;
    // An attribution event that carries a revenue in a currency (ISO code).
    virtual void TrackRevenue(const std::string& token, double revenue, const std::string& currency) = 0;
    virtual void TrackBusiness(const BusinessEvent& business) = 0;
};

// The analytics client of the current run (set by the composition root; null when none).
AnalyticsClient* CurrentAnalytics();
void SetCurrentAnalytics(AnalyticsClient* client);

} // namespace platform::analytics
