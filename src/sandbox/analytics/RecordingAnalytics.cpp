/*
 * Turns each analytics call into one journal line and one entry in events_, written together so
 * that both keep the order of the calls. Calls that carry an attribution token pass AcceptToken
 * first, and a refused one reaches neither place. Enumerations are journalled as words through
 * ToText, while events_ keeps the typed records. Clear empties events_ but leaves the journal as
 * it is.
 */
#include "sandbox/analytics/RecordingAnalytics.h"

#include "engine/Journal.h"
#include "engine/Log.h"

namespace sandbox {

using namespace platform::analytics;

namespace {

// Any value other than Source is written as "sink".
const char* ToText(ResourceFlow flow) {
    return flow == ResourceFlow::Source ? "source" : "sink";
}

const char* ToText(ProgressionStatus status) {
    switch (status) {
    case ProgressionStatus::Start:
        return "start";
    case ProgressionStatus::Complete:
        return "complete";
    case ProgressionStatus::Fail:
        return "fail";
    }
    // Reached only by a value outside the named statuses, which is journalled as a start.
    return "start";
}

} // namespace

RecordingAnalytics::~RecordingAnalytics() {
    // The check leaves a client installed after this one in place.
    if (CurrentAnalytics() == this)
        SetCurrentAnalytics(nullptr);
}

// Filters events_ by the type each variant holds and returns copies, so a later Clear does not
// affect the result. Revenue events are left out, although they carry a token too.
std::vector<RecordingAnalytics::AttributionEvent> RecordingAnalytics::attributionEvents() const {
    std::vector<AttributionEvent> found;
    for (const Event& event : events_)
        if (const auto* attribution = std::get_if<AttributionEvent>(&event))
            found.push_back(*attribution);
    return found;
}

namespace {

// Compares the length in bytes and does not look at the characters: "abc123" passes, "abc12" is
// logged and refused, and an accented letter in UTF-8 counts as two or more.
bool AcceptToken(const std::string& token) {
    if (token.size() == RecordingAnalytics::kTokenLength)
        return true;
    engine::Log::Failure("Analytics: the event token \"{}\" is not {} characters; event dropped", token,
                         RecordingAnalytics::kTokenLength);
    return false;
}

} // namespace

void RecordingAnalytics::TrackEvent(const std::string& token,
                                    const std::map<std::string, std::string>& parameters) {
    if (!AcceptToken(token))
        return;
    // Starts as an object so that an event without parameters is journalled with {} rather than
    // null.
    engine::Json fields = engine::Json::object();
    for (const auto& [name, value] : parameters)
        fields[name] = value;
    // The braces form a JSON object because every inner list is a pair that starts with a text.
    // One entry of another shape would turn the whole line into an array.
    engine::Journal::Write("analytics", {{"type", "event"}, {"token", token}, {"parameters", fields}});
    events_.emplace_back(AttributionEvent{token, parameters});
}

// Has no token to check, so every product is recorded, with its revenue as given.
void RecordingAnalytics::TrackProduct(const ProductEvent& product) {
    engine::Journal::Write("analytics", {{"type", "product"},
                                         {"productId", product.productId},
                                         {"revenue", product.revenue},
                                         {"currency", product.currency},
                                         {"transactionId", product.transactionId}});
    events_.emplace_back(product);
}

// The amount is written unchanged; whether it was gained or spent shows only in the flow field.
void RecordingAnalytics::TrackResource(const ResourceEvent& resource) {
    engine::Journal::Write("analytics", {{"type", "resource"},
                                         {"flow", ToText(resource.flow)},
                                         {"currency", resource.currency},
                                         {"amount", resource.amount},
                                         {"itemType", resource.itemType},
                                         {"itemId", resource.itemId}});
    events_.emplace_back(resource);
}

// All three progression fields and the score are written whatever the status, so these lines have
// one shape for readers of the journal.
void RecordingAnalytics::TrackProgression(const ProgressionEvent& progression) {
    engine::Journal::Write("analytics", {{"type", "progression"},
                                         {"status", ToText(progression.status)},
                                         {"progression01", progression.progression01},
                                         {"progression02", progression.progression02},
                                         {"progression03", progression.progression03},
                                         {"score", progression.score}});
    events_.emplace_back(progression);
}

// The value defaults to 0 in the declaration, so a call through this class that omits it looks the
// same as one that passes 0.
void RecordingAnalytics::TrackDesign(const std::string& eventId, double value) {
    engine::Journal::Write("analytics", {{"type", "design"}, {"eventId", eventId}, {"value", value}});
    events_.emplace_back(DesignEvent{eventId, value});
}

void RecordingAnalytics::TrackProductAnalytics(const std::string& name,
                                               const ProductAnalyticsParameters& parameters) {
    // An array of pairs keeps the order the parameters were sent in.
    engine::Json fields = engine::Json::array();
    // Parameters b then a become [["b", ..], ["a", ..]], and an empty list stays []. Tests that
    // read the journal must expect pairs here, unlike the object TrackEvent writes.
    for (const auto& [key, value] : parameters)
        fields.push_back(engine::Json::array({key, value}));
    engine::Journal::Write("analytics",
                           {{"type", "productAnalytics"}, {"name", name}, {"parameters", fields}});
    events_.emplace_back(ProductAnalyticsEvent{name, parameters});
}

// The token is checked before anything is written, so a refused revenue leaves only the logged
// failure. Accepted amounts, zero or negative included, are kept as given.
void RecordingAnalytics::TrackRevenue(const std::string& token, double revenue, const std::string& currency) {
    if (!AcceptToken(token))
        return;
    engine::Journal::Write(
        "analytics", {{"type", "revenue"}, {"token", token}, {"revenue", revenue}, {"currency", currency}});
    events_.emplace_back(RevenueEvent{token, revenue, currency});
}

// Kept apart from TrackRevenue: there is no token, so nothing is refused, and the amount is passed
// on without conversion.
void RecordingAnalytics::TrackBusiness(const BusinessEvent& business) {
    engine::Journal::Write("analytics", {{"type", "business"},
                                         {"currency", business.currency},
                                         {"amount", business.amount},
                                         {"itemType", business.itemType},
                                         {"itemId", business.itemId},
                                         {"cartType", business.cartType}});
    events_.emplace_back(business);
}

} // namespace sandbox
