#pragma once

#include "engine/DateText.h"
#include "engine/Event.h"
#include "platform/chat/ChatClient.h"
#include "sandbox/support/LaterAnswers.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace sandbox {

class Database;
class LocalChatSocket;
class SandboxBackend;

struct ChatServerOptions {
    // The SQLite file of the rooms' history; empty keeps it in memory.
    std::string path;
    // The key a client must present; a client made with another is refused at sign-in.
    std::string serverKey;
    // Real time from a write to its delivery, and from a call to its answer.
    double latency = 0;
};

// The chat server stand-in, in process. It signs in a custom id (the game's player id) only with a
// session ticket the sandbox backend issued to that same player, keeps each room's history in SQLite
// (indexed by room and time), stamps every message with its writer's custom id and the time (invariant
// form, UTC), and delivers it to every socket in the room, the writer's too. A writer whose read-only
// "IsMuted" end lies ahead, or whose content is not a JSON object, is refused. Every kPollSeconds of real
// time it delivers the rows another process wrote to the same file, so two clients on one sandbox folder
// talk to each other. A room other than the world's is a guild's: only its members join, read, write
// and receive it. Each answer and delivery comes on a later frame than its call; all of them run on
// the main thread from the engine's per-frame poller, through the sockets' main-thread hand-over.
//
// Journal ("chat"): sign-in (the ticket as "***"), connect, join, list, write, leave, and each refusal.
class ChatServer final : public platform::chat::ChatService {
public:
    static constexpr double kPollSeconds = 0.5;

    enum class Step { SignIn, Connect, Join, List, Write, Leave };

    ChatServer(engine::Engine& engine, SandboxBackend& backend, ChatServerOptions options);
    ~ChatServer() override;
    ChatServer(const ChatServer&) = delete;
    ChatServer& operator=(const ChatServer&) = delete;

    std::unique_ptr<platform::chat::ChatClient>
    CreateClient(const platform::chat::ClientConfig& config) override;

    // --- Test hooks ---
    // The next call of that step is refused with this message.
    void RefuseNext(Step step, std::string message = "refused by the test");
    // The next delivery to a socket comes this much later, or never.
    void DelayNextDelivery(double seconds);
    void DropNextDelivery();
    // Closes every open socket of that player (all of them when empty), as the server does on a fault.
    void CloseSockets(const std::string& customId = {});
    // Stores a message as if senderId had written it now and delivers it; content is taken as it is.
    void Inject(const std::string& room, const std::string& senderId, const std::string& content);
    // Stores a message at that time without delivering it.
    void Seed(const std::string& room, const std::string& senderId, const std::string& content,
              engine::UtcSeconds created);
    // Raises a received event for that message on a thread other than the main one, on every socket of the
    // room, as a real client library would.
    void InjectFromWorkerThread(const std::string& room, const std::string& senderId,
                                const std::string& content);
    // Calls of that step received, refused ones included.
    std::size_t Calls(Step step) const;
    // Sockets now open.
    std::size_t OpenSockets() const;

    // --- What the in-process clients call ---
    void SignIn(const platform::chat::ClientConfig& config, const std::string& customId,
                const std::string& ticket, bool create,
                std::function<void(const platform::chat::Session&)> onDone, platform::chat::OnError onError);
    void List(const platform::chat::Session& session, const platform::chat::Channel& channel, int limit,
              bool forward, std::function<void(const std::vector<platform::chat::ChannelMessage>&)> onDone,
              platform::chat::OnError onError);
    void Connect(LocalChatSocket& socket, const platform::chat::Session& session,
                 std::function<void()> onDone, platform::chat::OnError onError);
    void Join(LocalChatSocket& socket, const std::string& room,
              std::function<void(const platform::chat::Channel&)> onDone, platform::chat::OnError onError);
    void Leave(LocalChatSocket& socket, const platform::chat::Channel& channel, std::function<void()> onDone,
               platform::chat::OnError onError);
    void Write(LocalChatSocket& socket, const platform::chat::Channel& channel, const std::string& content,
               std::function<void()> onDone, platform::chat::OnError onError);
    void Close(LocalChatSocket& socket, const std::string& reason);
    void Add(LocalChatSocket& socket);
    void Forget(LocalChatSocket& socket);

private:
    struct Pending {
        double delay = 0;
        bool drop = false;
    };

    void Poll();
    void PollOtherWriters();
    // Runs answer after the latency, on a later frame.
    void Later(std::function<void()> answer);
    // The same for an answer to a socket, dropped if the socket is gone by then.
    void LaterTo(const LocalChatSocket& socket, std::function<void(LocalChatSocket&)> answer,
                 double extra = 0);
    // True (and refuses through onError) when the test asked this step to fail.
    bool Refused(Step step, const platform::chat::OnError& onError);
    void Refuse(const std::string& what, const std::string& message, const platform::chat::OnError& onError);
    std::optional<std::string> PlayerOfToken(const std::string& token) const;
    // Every player uses the world room; a guild's room is its members' only (the backend's groups say).
    bool MayUseRoom(const std::string& customId, const std::string& room);
    // Whether the writer's mute ends after now; an end that does not read is logged and does not hold.
    bool MutedNow(const std::string& customId);
    std::int64_t Store(const std::string& room, const std::string& senderId, const std::string& content,
                       engine::UtcSeconds created);
    void Deliver(const platform::chat::ChannelMessage& message);
    engine::UtcSeconds Now() const;

    engine::Engine& engine_;
    SandboxBackend& backend_;
    ChatServerOptions options_;
    std::unique_ptr<Database> db_;
    LaterAnswers answers_;
    engine::EventToken poller_;
    double nextPoll_ = 0;
    std::int64_t lastSeenRow_ = 0;
    std::set<std::int64_t> ownRows_;
    std::map<std::string, std::string> sessions_; // token -> custom id
    std::set<std::string> users_;                 // custom ids with an account
    std::map<std::uint64_t, LocalChatSocket*> sockets_;
    std::uint64_t nextSocket_ = 0;
    // What the server's sockets and clients hold of it: null once it is gone.
    std::shared_ptr<ChatServer*> handle_;
    std::map<Step, std::string> refusals_;
    std::map<Step, std::size_t> calls_;
    std::vector<Pending> deliveryFaults_;
    std::uint64_t nextToken_ = 0;
};

} // namespace sandbox
