/*
 * Holds the run's push client as a bare pointer, null until set, without owning it.
 */
#include "platform/push/PushClient.h"

#include "engine/Statics.h"

namespace platform::push {

namespace {
engine::Static<PushClient*> current{nullptr};
}

PushClient* CurrentPush() {
    return *current;
}

void SetCurrentPush(PushClient* client) {
    *current = client;
}

} // namespace platform::push
