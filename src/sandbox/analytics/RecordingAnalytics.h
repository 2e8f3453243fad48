#pragma once

#include "platform/analytics/AnalyticsClient.h"

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace sandbox {

// The analytics services' stand-in: it keeps every event in the order sent, for tests to read, and
// writes each to the engine's journal ("analytics" lines). An attribution token that is not six
// characters is refused with a logged failure, as the service drops it, and is neither recorded nor
// journalled. Destroying it clears the current analytics client when it is that.
class RecordingAnalytics final : public platform::analytics::AnalyticsClient {
public:
    struct AttributionEvent {
        std::string token;
        std::map<std::string, std::string> parameters;
        bool operator==(const AttributionEvent&) const = default;
    };
    struct DesignEvent {
        std::string eventId;
        double value = 0;
        bool operator==(const DesignEvent&) const = default;
    };
    struct ProductAnalyticsEvent {
        std::string name;
        platform::analytics::ProductAnalyticsParameters parameters;
        bool operator==(const ProductAnalyticsEvent&) const = default;
    };
    struct RevenueEvent {
        std::string token;
        double revenue = 0;
        std::string currency;
        bool operator==(const RevenueEvent&) const = default;
    };
    using Event =
        std::variant<AttributionEvent, platform::analytics::ProductEvent, platform::analytics::ResourceEvent,
                     platform::analytics::ProgressionEvent, DesignEvent, ProductAnalyticsEvent, RevenueEvent,
                     platform::analytics::BusinessEvent>;

    static constexpr std::size_t kTokenLength = 6;

    RecordingAnalytics() = default;
    ~RecordingAnalytics() override;
    RecordingAnalytics(const RecordingAnalytics&) = delete;
    RecordingAnalytics& operator=(const RecordingAnalytics&) = delete;

    // Every event accepted, in order.
    const std::vector<Event>& events() const { return events_; }
    // The attribution events alone, in order.
    std::vector<AttributionEvent> attributionEvents() const;
    void Clear() { events_.clear(); }

    // ---- platform::analytics::AnalyticsClient ----
    void TrackEvent(const std::string& token, const std::map<std::string, std::string>& parameters) override;
    void TrackProduct(const platform::analytics::ProductEvent& product) override;
    void TrackResource(const platform::analytics::ResourceEvent& resource) override;
    void TrackProgression(const platform::analytics::ProgressionEvent& progression) override;
    void TrackDesign(const std::string& eventId, double value = 0) override;
    void TrackProductAnalytics(const std::string& name,
                               const platform::analytics::ProductAnalyticsParameters& parameters) override;
    // A token that is not six characters is dropped, as for TrackEvent.
    void TrackRevenue(const std::string& token, double revenue, const std::string& currency) override;
    void TrackBusiness(const platform::analytics::BusinessEvent& business) override;

private:
    std::vector<Event> events_;
};

} // namespace sandbox
