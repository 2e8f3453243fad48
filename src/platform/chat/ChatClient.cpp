/*
 * Carries a socket's events to the main thread and holds the run's current chat service. The Post
 * helpers wrap each event in an action that goes through the queue; without a queue it is dropped.
 */
#include "platform/chat/ChatClient.h"

#include "engine/MainThreadQueue.h"
#include "engine/Statics.h"

namespace platform::chat {

namespace {
engine::Static<ChatService*> current{nullptr};
}

ChatSocket::ChatSocket(std::shared_ptr<engine::MainThreadQueue> queue) : queue_(std::move(queue)) {}

ChatSocket::~ChatSocket() {
    *alive_ = false;
}

void ChatSocket::Post(std::function<void()> action) {
    if (!queue_)
        return;
    // The flag is read on the main thread only, where the socket is also destroyed.
    queue_->Post([alive = alive_, action = std::move(action)] {
        // The action holds its own share of the flag, so this test stays valid after the socket's
        // members are gone.
        if (*alive)
            action();
    });
}

void ChatSocket::PostConnected() {
    Post([this] { connected.Raise(); });
}

void ChatSocket::PostClosed(std::string reason) {
    Post([this, reason = std::move(reason)] { closed.Raise(reason); });
}

void ChatSocket::PostReceived(ChannelMessage message) {
    Post([this, message = std::move(message)] { received.Raise(message); });
}

ChatService* CurrentChat() {
    return *current;
}

void SetCurrentChat(ChatService* service) {
    *current = service;
}

} // namespace platform::chat
