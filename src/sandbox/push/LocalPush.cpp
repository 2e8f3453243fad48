/*
 * Raises a registration token once and passes on delivered messages, both from a poller that runs
 * on the engine's frames. Deliver only queues, so a message reaches listeners at the next Poll.
 */
#include "sandbox/push/LocalPush.h"

#include "engine/Engine.h"

#include <functional>

namespace sandbox {

LocalPush::LocalPush(engine::Engine& engine, std::string deviceId)
    : engine_(engine), token_("push-" + std::to_string(std::hash<std::string>{}(deviceId))),
      tokenDue_(engine.clock().realtimeSinceStartup() + kTokenDelay) {
    poller_ = engine_.pollers.Add([this] { Poll(); });
}

LocalPush::~LocalPush() {
    engine_.pollers.Remove(poller_);
    if (platform::push::CurrentPush() == this)
        platform::push::SetCurrentPush(nullptr);
}

void LocalPush::Deliver(platform::push::PushMessage message) {
    messages_.push_back(std::move(message));
}

void LocalPush::Poll() {
    if (!tokenSent_ && engine_.clock().realtimeSinceStartup() + engine::kTimeEpsilon >= tokenDue_) {
        tokenSent_ = true;
        tokenReceived.Raise(token_);
    }
    // Taken out before raising, so a listener that calls Deliver adds to the next poll instead of
    // changing the list being walked.
    auto messages = std::move(messages_);
    messages_.clear();
    for (const auto& message : messages)
        messageReceived.Raise(message);
}

} // namespace sandbox
