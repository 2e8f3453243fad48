#pragma once

#include "engine/Event.h"
#include "platform/push/PushClient.h"

#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace sandbox {

// The push-messaging stand-in: it hands out this device's registration token half a second of real
// time after the run starts, as the service does soon after an app opens, and delivers the messages a
// test sends on the next frame. Events are raised from the engine's per-frame poller.
class LocalPush final : public platform::push::PushClient {
public:
    static constexpr double kTokenDelay = 0.5;

    LocalPush(engine::Engine& engine, std::string deviceId);
    ~LocalPush() override;
    LocalPush(const LocalPush&) = delete;
    LocalPush& operator=(const LocalPush&) = delete;

    const std::string& token() const { return token_; }
    void Deliver(platform::push::PushMessage message);

private:
    void Poll();

    engine::Engine& engine_;
    engine::EventToken poller_;
    std::string token_;
    double tokenDue_ = 0;
    bool tokenSent_ = false;
    std::vector<platform::push::PushMessage> messages_;
};

} // namespace sandbox
