#pragma once

#include "engine/Event.h"

#include <string>

namespace platform::push {

// A push message as the messaging service delivers it.
struct PushMessage {
    std::string from;
    std::string title;
    std::string body;
};

// The push-messaging service: it hands out a registration token and delivers messages, both through
// events raised on the main thread. The implementation used by a run and by tests is sandbox::LocalPush.
class PushClient {
public:
    virtual ~PushClient() = default;

    // Raised when the service hands out (or renews) this device's registration token.
    engine::Event<const std::string&> tokenReceived;
    engine::Event<const PushMessage&> messageReceived;
};

// The push client of the current run (set by the composition root; null when none).
PushClient* CurrentPush();
void SetCurrentPush(PushClient* client);

} // namespace platform::push
