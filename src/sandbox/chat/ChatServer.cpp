/*
 * Runs the chat rooms inside the game process, with their history in one SQLite table. LocalClient
 * and LocalChatSocket forward calls through a shared handle that turns null when the server dies.
 * A call is journaled, checked against planned refusals and then against its own rules; state
 * changes at once, while the answer waits in answers_ until Poll runs it. The expected order is
 * sign in, which yields a token, then connect a socket with that token, join a room, and write to
 * or leave it. Messages reach sockets through Deliver, whether written here or found in the file
 * by PollOtherWriters.
 */
#include "sandbox/chat/ChatServer.h"

#include "engine/Engine.h"
#include "engine/Journal.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "protocol/MuteRecord.h"
#include "sandbox/backend/AccountFunctions.h"
#include "sandbox/backend/Database.h"
#include "sandbox/backend/GuildGroups.h"
#include "sandbox/backend/SandboxBackend.h"
#include "sandbox/backend/SandboxStore.h"

#include <algorithm>
#include <thread>

namespace sandbox {

using engine::Json;
using platform::chat::Channel;
using platform::chat::ChannelMessage;
using platform::chat::ChatError;
using platform::chat::OnError;
using platform::chat::Session;

// The socket of an in-process client: every call goes to the server, every answer and event comes back
// through the seam's main-thread hand-over.
class LocalChatSocket final : public platform::chat::ChatSocket {
public:
    // The socket registers itself, so the server can find it by id for answers, deliveries and
    // closing. If the server is already gone, the socket stays unregistered with id 0, a value Add
    // does not hand out because its count starts at 1.
    LocalChatSocket(engine::Engine& engine, std::shared_ptr<ChatServer*> server)
        : ChatSocket(engine.mainThreadQueue()), server_(std::move(server)) {
        if (ChatServer* live = *server_)
            live->Add(*this);
    }
    ~LocalChatSocket() override {
        // The server's map holds a bare pointer to this socket, so the entry must go before the
        // object does; answers still waiting for its id are then dropped.
        if (ChatServer* live = *server_)
            live->Forget(*this);
    }

    void Connect(const Session& session, const platform::chat::ConnectOptions&, std::function<void()> onDone,
                 OnError onError) override {
        if (ChatServer* server = Server(onError))
            server->Connect(*this, session, std::move(onDone), std::move(onError));
    }
    void JoinChat(const std::string& roomName, const platform::chat::JoinOptions&,
                  std::function<void(const Channel&)> onDone, OnError onError) override {
        if (ChatServer* server = Server(onError))
            server->Join(*this, roomName, std::move(onDone), std::move(onError));
    }
    void LeaveChat(const Channel& channel, std::function<void()> onDone, OnError onError) override {
        if (ChatServer* server = Server(onError))
            server->Leave(*this, channel, std::move(onDone), std::move(onError));
    }
    void WriteChatMessage(const Channel& channel, const std::string& content, std::function<void()> onDone,
                          OnError onError) override {
        if (ChatServer* server = Server(onError))
            server->Write(*this, channel, content, std::move(onDone), std::move(onError));
    }
    void Close() override {
        // Without a server there is nothing to close, and this call has no callback through which
        // to say so.
        if (ChatServer* server = *server_)
            server->Close(*this, "closed by the client");
    }
    // Reads the server's view, which Connect sets before its answer is due: this can be true while
    // onDone is still waiting.
    bool IsConnected() const override { return connectedFlag; }

    // The server's side: answers and events, always through the main-thread hand-over.
    void Answer(std::function<void()> action) { Post(std::move(action)); }
    void Connected() { PostConnected(); }
    void Closed(std::string reason) { PostClosed(std::move(reason)); }
    void Received(ChannelMessage message) { PostReceived(std::move(message)); }

    std::uint64_t id = 0;
    std::string customId;
    bool connectedFlag = false;
    std::set<std::string> rooms;

private:
    // Gives the calls above their server, or null after reporting the loss. The error is posted
    // rather than called here, so the caller does not get its callback in the middle of its own
    // call.
    ChatServer* Server(const OnError& onError) {
        ChatServer* server = *server_;
        if (!server && onError)
            Answer([onError] { onError(ChatError{"the chat server is gone"}); });
        return server;
    }

    // Points to a pointer shared with the server, which sets the inner one to null in its
    // destructor. Holding it does not keep the server alive, so it is read afresh for each call.
    std::shared_ptr<ChatServer*> server_;
};

namespace {

// AUTOINCREMENT keeps ids growing without reuse, which the poll for rows above lastSeenRow_ relies
// on. The index has the filter and sort order of List's queries: one room, by time, then by id
// within the same second.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS chat_messages ("
                                " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                " room TEXT NOT NULL,"
                                " created_s INTEGER NOT NULL,"
                                " sender TEXT NOT NULL,"
                                " content TEXT NOT NULL);"
                                "CREATE INDEX IF NOT EXISTS chat_messages_by_room_time"
                                " ON chat_messages (room, created_s, id);";

// A room named "abc" has the channel id "room.abc". Live messages and rows read back both use
// this, so their ids agree.
std::string ChannelIdOf(const std::string& room) {
    return "room." + room;
}

// Holds the same handle as its sockets, so a client may outlive the server. The engine is held by
// plain reference and must outlive both.
class LocalClient final : public platform::chat::ChatClient {
public:
    LocalClient(engine::Engine& engine, std::shared_ptr<ChatServer*> server,
                platform::chat::ClientConfig config)
        : engine_(engine), server_(std::move(server)), config_(std::move(config)) {}

    void AuthenticateCustom(const std::string& customId, const std::string& sessionTicket, bool create,
                            std::function<void(const Session&)> onDone, OnError onError) override {
        if (ChatServer* server = *server_)
            server->SignIn(config_, customId, sessionTicket, create, std::move(onDone), std::move(onError));
    }
    std::unique_ptr<platform::chat::ChatSocket> NewSocket() override {
        return std::make_unique<LocalChatSocket>(engine_, server_);
    }
    void ListChannelMessages(const Session& session, const Channel& channel, int limit, bool forward,
                             const std::string&,
                             std::function<void(const std::vector<ChannelMessage>&)> onDone,
                             OnError onError) override {
        if (ChatServer* server = *server_)
            server->List(session, channel, limit, forward, std::move(onDone), std::move(onError));
    }

private:
    engine::Engine& engine_;
    std::shared_ptr<ChatServer*> server_;
    platform::chat::ClientConfig config_;
};

// Reads columns by position: id, room, created_s, sender, content. The queries in List and
// PollOtherWriters must select them in this order.
ChannelMessage MessageOfRow(const Database::Statement& row) {
    ChannelMessage message;
    message.messageId = std::to_string(row.Int(0));
    message.roomName = row.Text(1);
    message.channelId = ChannelIdOf(message.roomName);
    // The column holds whole seconds since the clock's epoch, as Store writes them; the text form
    // is made here, just as for live messages.
    message.createTime = engine::ToInvariantSecondsText(engine::UtcSeconds{std::chrono::seconds{row.Int(2)}});
    message.senderId = row.Text(3);
    message.content = row.Text(4);
    return message;
}

} // namespace

// Opens the history and joins the engine's per-frame pollers. A database failure does not stop
// construction: the server runs on with db_ null.
ChatServer::ChatServer(engine::Engine& engine, SandboxBackend& backend, ChatServerOptions options)
    : engine_(engine), backend_(backend), options_(std::move(options)), answers_(engine.clock()),
      handle_(std::make_shared<ChatServer*>(this)) {
    try {
        db_ = std::make_unique<Database>(options_.path);
        db_->Exec(kSchema);
        // Rows already in the file count as seen, so old history is not delivered as new messages
        // at start; List still returns it. An empty table gives 0, so the first row, id 1, lies
        // above the mark.
        auto last = db_->Query("SELECT COALESCE(MAX(id), 0) FROM chat_messages");
        if (last.Step())
            lastSeenRow_ = last.Int(0);
    } catch (const StoreError& error) {
        engine::Log::Failure("The sandbox chat server cannot keep its history ({}): every write is refused",
                             error.what());
        // A null db_ is the mark of a lost history: Store throws, List refuses and
        // PollOtherWriters returns at once. This also discards a database that opened but failed
        // on the schema.
        db_.reset();
    }
    nextPoll_ = engine_.clock().realtimeSinceStartup() + kPollSeconds;
    poller_ = engine_.pollers.Add([this] { Poll(); });
}

ChatServer::~ChatServer() {
    // The poller's function holds this server's address, so it is removed first. Nulling the
    // handle then cuts off clients and sockets that live longer.
    engine_.pollers.Remove(poller_);
    *handle_ = nullptr;
    // Cleared only if it still names this server; a service set in its place since then stays
    // current.
    if (platform::chat::CurrentChat() == this)
        platform::chat::SetCurrentChat(nullptr);
}

std::unique_ptr<platform::chat::ChatClient>
ChatServer::CreateClient(const platform::chat::ClientConfig& config) {
    return std::make_unique<LocalClient>(engine_, handle_, config);
}

// --- Test hooks ---

void ChatServer::RefuseNext(Step step, std::string message) {
    // One refusal is kept per step: a second request before the first is used replaces its message
    // instead of queueing another.
    refusals_[step] = std::move(message);
}

void ChatServer::DelayNextDelivery(double seconds) {
    // Faults queue up and Deliver takes one per receiving socket, not one per message. With one
    // fault and two sockets in the room, the socket with the lower id is delayed and the other
    // gets the message on time.
    deliveryFaults_.push_back({seconds, false});
}

void ChatServer::DropNextDelivery() {
    deliveryFaults_.push_back({0, true});
}

void ChatServer::CloseSockets(const std::string& customId) {
    // The sockets are gathered first, so nothing that Close sets off can disturb the walk through
    // the map.
    std::vector<LocalChatSocket*> closing;
    for (auto& [id, socket] : sockets_)
        if (socket->connectedFlag && (customId.empty() || socket->customId == customId))
            closing.push_back(socket);
    for (LocalChatSocket* socket : closing)
        Close(*socket, "closed by the server");
}

// Skips the writer's checks that Write makes, on membership, mute and JSON, but Deliver still
// filters the receivers. A StoreError from Store goes on to the caller here.
void ChatServer::Inject(const std::string& room, const std::string& senderId, const std::string& content) {
    const engine::UtcSeconds now = Now();
    const std::int64_t row = Store(room, senderId, content, now);
    ChannelMessage message{
        std::to_string(row), ChannelIdOf(room), room, senderId, engine::ToInvariantSecondsText(now), content};
    Deliver(message);
}

void ChatServer::Seed(const std::string& room, const std::string& senderId, const std::string& content,
                      engine::UtcSeconds created) {
    // In a file database Store marks the row as this server's own, so its poll will not deliver it
    // later either.
    Store(room, senderId, content, created);
}

void ChatServer::InjectFromWorkerThread(const std::string& room, const std::string& senderId,
                                        const std::string& content) {
    // This message is not stored and has no row id, and it goes out without the latency or the
    // delivery faults.
    ChannelMessage message{"worker", ChannelIdOf(room), room, senderId, engine::ToInvariantSecondsText(Now()),
                           content};
    std::vector<LocalChatSocket*> targets;
    for (auto& [id, socket] : sockets_)
        if (socket->connectedFlag && socket->rooms.contains(room))
            targets.push_back(socket);
    // The receivers were chosen on the calling thread, so the worker does not touch the server's
    // maps. It uses the locals by reference, which holds because join waits for it before they go
    // out of scope.
    std::thread worker([&] {
        for (LocalChatSocket* socket : targets)
            socket->Received(message);
    });
    worker.join();
}

std::size_t ChatServer::OpenSockets() const {
    // The map also holds sockets that have not connected or have been closed, so its size would
    // count too many.
    return static_cast<std::size_t>(std::count_if(
        sockets_.begin(), sockets_.end(), [](const auto& entry) { return entry.second->connectedFlag; }));
}

// --- Calls ---

void ChatServer::SignIn(const platform::chat::ClientConfig& config, const std::string& customId,
                        const std::string& ticket, bool create, std::function<void(const Session&)> onDone,
                        OnError onError) {
    engine::Journal::Write(
        "chat.call", {{"call", "signIn"}, {"customId", customId}, {"ticket", engine::Journal::kSecret}});
    // Comes before the other checks in each call, as it also counts the call; a planned refusal
    // therefore wins over any other reason.
    if (Refused(Step::SignIn, onError))
        return;
    if (config.serverKey != options_.serverKey)
        return Refuse("signIn", "the server key is not this server's", onError);
    // The backend says whose ticket this is. The claimed customId must equal that player, so a
    // valid ticket of one player does not sign in another.
    const std::optional<std::string> player = backend_.PlayerOfSession(ticket);
    if (customId.empty() || !player || *player != customId)
        return Refuse("signIn", "the session ticket is not this player's", onError);
    // Accounts live in memory for this server's lifetime. Asking to create one that exists simply
    // signs it in; create matters only for an unknown id.
    if (!users_.contains(customId)) {
        if (!create)
            return Refuse("signIn", "there is no account of that id", onError);
        users_.insert(customId);
    }
    // The first sign-in, for "p1", gives the token "chat-session-1" and "user.p1". The number
    // rises each time, so a second sign-in adds a token and the earlier one stays valid.
    Session session{"chat-session-" + std::to_string(++nextToken_), "user." + customId, customId};
    sessions_[session.token] = customId;
    Later([onDone = std::move(onDone), session] {
        if (onDone)
            onDone(session);
    });
}

void ChatServer::List(const Session& session, const Channel& channel, int limit, bool forward,
                      std::function<void(const std::vector<ChannelMessage>&)> onDone, OnError onError) {
    engine::Journal::Write("chat.call", {{"call", "list"}, {"room", channel.roomName}, {"limit", limit}});
    if (Refused(Step::List, onError))
        return;
    // The player is taken from the server's own token table, not from the session's customId,
    // which the caller fills in.
    const auto reader = PlayerOfToken(session.token);
    if (!reader)
        return Refuse("list", "the session is not signed in", onError);
    if (!MayUseRoom(*reader, channel.roomName))
        return Refuse("list", "only the guild's members read its room", onError);
    if (!db_)
        return Refuse("list", "the history cannot be read", onError);
    std::vector<ChannelMessage> messages;
    try {
        // Forward reads from the oldest row, otherwise from the newest: with rows 1, 2, 3 in time
        // order and a limit of 2, that gives 1, 2 or 3, 2. The id settles the order within one
        // second. A limit of 500 becomes 100, and -1 becomes 0, since SQLite takes a negative
        // LIMIT as no limit.
        auto rows = db_->Query(forward ? "SELECT id, room, created_s, sender, content FROM chat_messages "
                                         "WHERE room = ?1 ORDER BY created_s, id LIMIT ?2"
                                       : "SELECT id, room, created_s, sender, content FROM chat_messages "
                                         "WHERE room = ?1 ORDER BY created_s DESC, id DESC LIMIT ?2",
                               channel.roomName, std::clamp(limit, 0, 100));
        while (rows.Step())
            messages.push_back(MessageOfRow(rows));
    } catch (const StoreError& error) {
        return Refuse("list", error.what(), onError);
    }
    Later([onDone = std::move(onDone), messages = std::move(messages)] {
        if (onDone)
            onDone(messages);
    });
}

void ChatServer::Connect(LocalChatSocket& socket, const Session& session, std::function<void()> onDone,
                         OnError onError) {
    engine::Journal::Write("chat.call", {{"call", "connect"}, {"customId", session.customId}});
    if (Refused(Step::Connect, onError))
        return;
    const auto player = PlayerOfToken(session.token);
    if (!player)
        return Refuse("connect", "the session is not signed in", onError);
    // The id behind the token is kept on the socket, and later membership checks, mutes and sender
    // stamps use it.
    socket.customId = *player;
    // Set before the answer is due, so a Join made right after Connect is accepted without waiting
    // for onDone.
    socket.connectedFlag = true;
    // The connected event is posted ahead of onDone. Both are dropped if the socket is destroyed
    // during the latency.
    LaterTo(socket, [onDone = std::move(onDone)](LocalChatSocket& live) {
        live.Connected();
        if (onDone)
            live.Answer(onDone);
    });
}

bool ChatServer::MayUseRoom(const std::string& customId, const std::string& room) {
    // The world room passes without a database query. Any other name is looked up as a guild on
    // each check, so leaving a guild takes effect at the next check, even for a room already
    // joined.
    return room == GuildGroups::kWorldRoom ||
           GuildGroups::IsMemberOfGuild(backend_.store().database(), customId, room);
}

void ChatServer::Join(LocalChatSocket& socket, const std::string& room,
                      std::function<void(const Channel&)> onDone, OnError onError) {
    engine::Journal::Write("chat.call", {{"call", "join"}, {"room", room}});
    if (Refused(Step::Join, onError))
        return;
    if (!socket.connectedFlag)
        return Refuse("join", "the socket is not connected", onError);
    if (room.empty())
        return Refuse("join", "a room needs a name", onError);
    if (!MayUseRoom(socket.customId, room))
        return Refuse("join", "only the guild's members join its room", onError);
    // The rooms are a set, so joining twice leaves one entry and is answered like the first time.
    // Messages written from now on are addressed to this socket, even before the join is answered.
    socket.rooms.insert(room);
    const Channel channel{ChannelIdOf(room), room};
    LaterTo(socket, [onDone = std::move(onDone), channel](LocalChatSocket& live) {
        if (onDone)
            live.Answer([onDone, channel] { onDone(channel); });
    });
}

void ChatServer::Leave(LocalChatSocket& socket, const Channel& channel, std::function<void()> onDone,
                       OnError onError) {
    engine::Journal::Write("chat.call", {{"call", "leave"}, {"room", channel.roomName}});
    if (Refused(Step::Leave, onError))
        return;
    // The erase doubles as the test: it returns 0 when the room was not joined. A closed socket is
    // refused before it is tried.
    if (!socket.connectedFlag || !socket.rooms.erase(channel.roomName))
        return Refuse("leave", "the socket is not in that room", onError);
    LaterTo(socket, [onDone = std::move(onDone)](LocalChatSocket& live) {
        if (onDone)
            live.Answer(onDone);
    });
}

void ChatServer::Write(LocalChatSocket& socket, const Channel& channel, const std::string& content,
                       std::function<void()> onDone, OnError onError) {
    engine::Journal::Write("chat.call",
                           {{"call", "write"}, {"room", channel.roomName}, {"content", content}});
    if (Refused(Step::Write, onError))
        return;
    if (!socket.connectedFlag || !socket.rooms.contains(channel.roomName))
        return Refuse("write", "the socket is not in that room", onError);
    // Asked again although Join checked it, because the player may have left the guild since.
    if (!MayUseRoom(socket.customId, channel.roomName))
        return Refuse("write", "only the guild's members write to its room", onError);
    // Parsed only as a test: {"a":1} passes, while [1] or broken text is refused. The original
    // text is what gets stored and delivered.
    auto parsed = engine::ParseJson(content);
    if (!parsed || !parsed->is_object())
        return Refuse("write", "the content is not a JSON object", onError);
    if (MutedNow(socket.customId))
        return Refuse("write", "the writer is muted", onError);
    // One reading of the clock serves both the row and the live message, so history and delivery
    // show the same time.
    const engine::UtcSeconds now = Now();
    std::int64_t row = 0;
    try {
        // Storing comes before the answer and the delivery: a failed write is refused and reaches
        // no socket, and the row id is needed as the message id.
        row = Store(channel.roomName, socket.customId, content, now);
    } catch (const StoreError& error) {
        return Refuse("write", error.what(), onError);
    }
    // Scheduled ahead of the deliveries, which include the writer's own copy.
    LaterTo(socket, [onDone = std::move(onDone)](LocalChatSocket& live) {
        if (onDone)
            live.Answer(onDone);
    });
    Deliver(ChannelMessage{std::to_string(row), ChannelIdOf(channel.roomName), channel.roomName,
                           socket.customId, engine::ToInvariantSecondsText(now), content});
}

void ChatServer::Close(LocalChatSocket& socket, const std::string& reason) {
    // Closing twice does nothing the second time: no journal entry and no second closed event.
    if (!socket.connectedFlag)
        return;
    socket.connectedFlag = false;
    // A socket that connects again starts in no room and must join anew. Its customId stays, as
    // the journal entry below needs it.
    socket.rooms.clear();
    engine::Journal::Write("chat.close", {{"customId", socket.customId}, {"reason", reason}});
    socket.Closed(reason);
}

void ChatServer::Add(LocalChatSocket& socket) {
    // Ids count up and are not reused, so an answer waiting for a destroyed socket cannot reach a
    // newer one, even at the same address.
    socket.id = ++nextSocket_;
    sockets_[socket.id] = &socket;
}

void ChatServer::Forget(LocalChatSocket& socket) {
    sockets_.erase(socket.id);
}

// --- Inside ---

void ChatServer::Poll() {
    // Due answers are looked at on every poller run, while the file is read only once per period.
    answers_.Poll();
    if (engine_.clock().realtimeSinceStartup() + engine::kTimeEpsilon >= nextPoll_) {
        // Counted from now, not from the missed time, so a long frame causes one read and no
        // burst: due at 10.0 but run at 10.2, the next is at 10.7.
        nextPoll_ = engine_.clock().realtimeSinceStartup() + kPollSeconds;
        PollOtherWriters();
    }
}

void ChatServer::PollOtherWriters() {
    if (!db_ || db_->inMemory())
        return;
    // Messages are collected while reading and delivered after the query has ended, as Deliver may
    // query a database itself for the membership check.
    std::vector<ChannelMessage> arrived;
    try {
        auto rows = db_->Query("SELECT id, room, created_s, sender, content FROM chat_messages WHERE id > ?1 "
                               "ORDER BY id",
                               lastSeenRow_);
        while (rows.Step()) {
            const std::int64_t id = rows.Int(0);
            lastSeenRow_ = std::max(lastSeenRow_, id);
            // A successful erase means this server wrote the row, so it is skipped and its mark,
            // no longer needed, is dropped. With the last seen row at 10, own row 11 and another
            // process's row 12, only 12 is delivered and the mark moves to 12.
            if (!ownRows_.erase(id))
                arrived.push_back(MessageOfRow(rows));
        }
    } catch (const StoreError& error) {
        engine::Log::Warning("The sandbox chat server could not read the rooms' new rows: {}", error.what());
        return;
    }
    for (const ChannelMessage& message : arrived)
        Deliver(message);
}

void ChatServer::Later(std::function<void()> answer) {
    answers_.Schedule(options_.latency, std::move(answer));
}

void ChatServer::LaterTo(const LocalChatSocket& socket, std::function<void(LocalChatSocket&)> answer,
                         double extra) {
    // Keeps the id and looks the socket up when due, since a pointer could outlive its object.
    // With a latency of 0.1 and an extra of 2, the answer is due after 2.1 seconds.
    answers_.Schedule(options_.latency + extra, [this, id = socket.id, answer = std::move(answer)] {
        auto found = sockets_.find(id);
        if (found != sockets_.end())
            answer(*found->second);
    });
}

std::size_t ChatServer::Calls(Step step) const {
    auto found = calls_.find(step);
    return found == calls_.end() ? 0 : found->second;
}

bool ChatServer::Refused(Step step, const OnError& onError) {
    ++calls_[step];
    auto found = refusals_.find(step);
    if (found == refusals_.end())
        return false;
    // Copied before the entry is erased, which would destroy the text. The erase makes the refusal
    // a single one: the next call of the step goes through.
    const std::string message = found->second;
    refusals_.erase(found);
    Refuse("test", message, onError);
    return true;
}

void ChatServer::Refuse(const std::string& what, const std::string& message, const OnError& onError) {
    engine::Journal::Write("chat.refusal", {{"call", what}, {"message", message}});
    // Goes through Later, not LaterTo, so the caller hears of a refusal even if its socket is gone
    // by then. The callback and text are copied, as the references end with the call.
    Later([onError, message] {
        if (onError)
            onError(ChatError{message});
    });
}

std::optional<std::string> ChatServer::PlayerOfToken(const std::string& token) const {
    auto found = sessions_.find(token);
    if (found == sessions_.end())
        return std::nullopt;
    return found->second;
}

bool ChatServer::MutedNow(const std::string& customId) {
    std::optional<platform::backend::UserDataRecord> mute;
    try {
        mute = backend_.store().GetValue(customId, DataKind::ReadOnly, kMuteKey);
    } catch (const StoreError& error) {
        // Refused rather than let a mute slip through a store that cannot be read.
        engine::Log::Warning("The sandbox chat server cannot read the mute of {}: {}", customId,
                             error.what());
        return true;
    }
    // No record means no mute.
    if (!mute)
        return false;
    auto until = protocol::MuteEndOf(mute->Value);
    if (!until) {
        engine::Log::Warning("The sandbox chat server cannot read the mute of {} ({}): it does not hold",
                             customId, until.error());
        return false;
    }
    // Strictly later, in whole seconds: a mute until 12:00:00 still holds at 11:59:59.9, which Now
    // gives as 11:59:59, and is over from 12:00:00 on.
    return *until > Now();
}

std::int64_t ChatServer::Store(const std::string& room, const std::string& senderId,
                               const std::string& content, engine::UtcSeconds created) {
    // Thrown in the same type as a database failure, so Write turns both into a refusal with one
    // handler.
    if (!db_)
        throw StoreError("the history cannot be written");
    // RETURNING hands back the new id from the insert itself, with no second query that could pick
    // up another process's row.
    auto insert =
        db_->Query("INSERT INTO chat_messages (room, created_s, sender, content) VALUES (?1, ?2, ?3, ?4) "
                   "RETURNING id",
                   room, static_cast<std::int64_t>(created.time_since_epoch().count()), senderId, content);
    const std::int64_t row = insert.Step() ? insert.Int(0) : 0;
    // This server delivers its own rows itself (or, seeded, not at all): its poll passes over them. In
    // memory no other process writes, and nothing polls.
    if (!db_->inMemory())
        ownRows_.insert(row);
    return row;
}

void ChatServer::Deliver(const ChannelMessage& message) {
    for (auto& [id, socket] : sockets_) {
        // Membership is checked per delivery: a player who left the guild may still have the room
        // in the socket's set but gets nothing more from it.
        if (!socket->connectedFlag || !socket->rooms.contains(message.roomName) ||
            !MayUseRoom(socket->customId, message.roomName))
            continue;
        // Starts as no delay and no drop. A planned fault is taken only for a socket that passed
        // the checks above, so skipped sockets do not use one up.
        Pending fault;
        if (!deliveryFaults_.empty()) {
            fault = deliveryFaults_.front();
            deliveryFaults_.erase(deliveryFaults_.begin());
        }
        // Only this socket misses the message; others still get it, and a stored row remains for
        // List.
        if (fault.drop)
            continue;
        LaterTo(
            *socket, [message](LocalChatSocket& live) { live.Received(message); }, fault.delay);
    }
}

engine::UtcSeconds ChatServer::Now() const {
    // Cut down to the whole seconds the table stores: 12:00:05.9 becomes 12:00:05. This is the
    // system's UTC time, while polling follows the engine's real time since startup.
    return std::chrono::floor<std::chrono::seconds>(engine_.clock().system().UtcNow());
}

} // namespace sandbox
