/*
 * Shares one non-owning analytics client pointer, null until set, so callers must check it before
 * sending.
 */
#include "platform/analytics/AnalyticsClient.h"

#include "engine/Statics.h"

namespace platform::analytics {

namespace {
engine::Static<AnalyticsClient*> current{nullptr};
}

AnalyticsClient* CurrentAnalytics() {
    return *current;
}

void SetCurrentAnalytics(AnalyticsClient* client) {
    *current = client;
}

} // namespace platform::analytics
