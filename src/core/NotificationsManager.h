#pragma once

#include "engine/Behaviour.h"

#include <string>

namespace engine {
class Scene;
}
namespace platform::push {
struct PushMessage;
}

namespace game {

// Writes what the push-messaging service delivers to the log: that a registration token arrived (never
// its value) and who sent a message. Both lines are at error level, so the log reporter keeps them for
// support. Subscribes when its object starts, to the current push client, and stays subscribed.
class NotificationsManager : public engine::Behaviour {
public:
    static constexpr const char* kTokenReceived = "Received Reg Token:";
    static constexpr const char* kMessageReceived = "Received a new Message from:";

    void Start() override;
    void OnDestroy() override;

    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const platform::push::PushMessage& message);

    static NotificationsManager& Build(engine::Scene& scene);
};

} // namespace game
