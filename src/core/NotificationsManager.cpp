#include "core/NotificationsManager.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "platform/push/PushClient.h"

namespace game {

void NotificationsManager::Start() {
    platform::push::PushClient* push = platform::push::CurrentPush();
    if (!push)
        return;
    push->tokenReceived.Add(this, &NotificationsManager::OnTokenReceived);
    push->messageReceived.Add(this, &NotificationsManager::OnMessageReceived);
}

void NotificationsManager::OnDestroy() {
    // It listens for the rest of the run; a destroyed listener must still never be called.
    if (platform::push::PushClient* push = platform::push::CurrentPush()) {
        push->tokenReceived.Remove(this, &NotificationsManager::OnTokenReceived);
        push->messageReceived.Remove(this, &NotificationsManager::OnMessageReceived);
    }
}

void NotificationsManager::OnTokenReceived(const std::string&) {
    // The token addresses this device: it stays out of a log that is mailed.
    engine::Log::Error("{}", kTokenReceived);
}

void NotificationsManager::OnMessageReceived(const platform::push::PushMessage& message) {
    engine::Log::Error("{}{}", kMessageReceived, message.from);
}

NotificationsManager& NotificationsManager::Build(engine::Scene& scene) {
    return scene.CreateObject("NotificationsManager").AddComponent<NotificationsManager>();
}

} // namespace game
