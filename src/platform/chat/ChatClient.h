#pragma once

#include "engine/Event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class MainThreadQueue;
}

namespace platform::chat {

// Where a chat server is and the key of the title at it.
struct ClientConfig {
    std::string scheme = "http";
    std::string host;
    std::int32_t port = 7350;
    std::string serverKey;
};

// A signed-in user of the chat server. The token is a secret: never logged.
struct Session {
    std::string token;
    std::string userId;
    // The custom id it was made from (the game's player id).
    std::string customId;
};

// A joined room.
struct Channel {
    std::string id;
    std::string roomName;
};

// One message of a room as the server stored it. The server sets senderId (the writer's custom id) and
// createTime (invariant "M/d/yyyy h:mm:ss tt", UTC); content is the writer's text, untrusted.
struct ChannelMessage {
    std::string messageId;
    std::string channelId;
    std::string roomName;
    std::string senderId;
    std::string createTime;
    std::string content;
};

struct ChatError {
    std::string message;
};

using OnError = std::function<void(const ChatError&)>;

struct ConnectOptions {
    bool appearOnline = false;
    int timeoutSeconds = 30;
    std::string language = "en";
};

struct JoinOptions {
    bool persistence = true;
    bool hidden = false;
};

// A realtime link to the chat server. Its events and the answers of its calls all run on the main
// thread: whatever thread the link learns of them on, they are posted through the engine's
// MainThreadQueue (see Post), so a listener never needs a lock. Events posted after the socket is
// destroyed are dropped. The game owns the socket.
class ChatSocket {
public:
    explicit ChatSocket(std::shared_ptr<engine::MainThreadQueue> queue);
    virtual ~ChatSocket();
    ChatSocket(const ChatSocket&) = delete;
    ChatSocket& operator=(const ChatSocket&) = delete;

    engine::Event<> connected;
    // The reason the link closed (closed by us, by the server, timed out).
    engine::Event<const std::string&> closed;
    engine::Event<const ChannelMessage&> received;

    virtual void Connect(const Session& session, const ConnectOptions& options, std::function<void()> onDone,
                         OnError onError) = 0;
    virtual void JoinChat(const std::string& roomName, const JoinOptions& options,
                          std::function<void(const Channel&)> onDone, OnError onError) = 0;
    virtual void LeaveChat(const Channel& channel, std::function<void()> onDone, OnError onError) = 0;
    virtual void WriteChatMessage(const Channel& channel, const std::string& content,
                                  std::function<void()> onDone, OnError onError) = 0;
    // Closes the link; the closed event follows, as for any other end.
    virtual void Close() = 0;
    virtual bool IsConnected() const = 0;

protected:
    // Any thread: runs action on the main thread at the next frame, unless this socket is gone by then.
    void Post(std::function<void()> action);
    void PostConnected();
    void PostClosed(std::string reason);
    void PostReceived(ChannelMessage message);

private:
    std::shared_ptr<engine::MainThreadQueue> queue_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A client of one chat server: sign-in, sockets and the history of rooms. Answers run on the main
// thread, never inside the call.
class ChatClient {
public:
    virtual ~ChatClient() = default;

    // Signs in as customId (made when create is set), proving it with the backend's session ticket.
    virtual void AuthenticateCustom(const std::string& customId, const std::string& sessionTicket,
                                    bool create, std::function<void(const Session&)> onDone,
                                    OnError onError) = 0;
    virtual std::unique_ptr<ChatSocket> NewSocket() = 0;
    // At most limit messages of the channel; newest first unless forward.
    virtual void ListChannelMessages(const Session& session, const Channel& channel, int limit, bool forward,
                                     const std::string& cursor,
                                     std::function<void(const std::vector<ChannelMessage>&)> onDone,
                                     OnError onError) = 0;
};

// Makes the clients of a chat service.
class ChatService {
public:
    virtual ~ChatService() = default;
    virtual std::unique_ptr<ChatClient> CreateClient(const ClientConfig& config) = 0;
};

// The chat service of the current run (set by the composition root; null when none).
ChatService* CurrentChat();
void SetCurrentChat(ChatService* service);

} // namespace platform::chat
