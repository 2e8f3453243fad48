/*
 * Runs the chat from sign-in to the rows on screen. StartConnection signs the player in, opens a
 * socket and joins the world room, whose answer also starts the rejoin of a remembered guild room.
 * Live and replayed messages both pass through ReceiveMessage into one pair of queues per room,
 * and two DisplayLoop routines turn them into rows, while RefreshLoop keeps the ages current.
 * Sending runs the other way, from SendMessage through a mute lookup to Write. The parts share
 * activeChannels, read as world at 0 and guild at 1, and the connection flags that keep attempts
 * from overlapping.
 */
#include "community/ChatController.h"

#include "backend/LoginManager.h"
#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "core/Settings.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"
#include "missions/MissionTracker.h"
#include "platform/backend/BackendClient.h"
#include "protocol/MuteRecord.h"

#include <fmt/format.h>

#include <algorithm>

namespace game {

namespace {

using engine::Handle;
using engine::Log;
using engine::UtcSeconds;
using platform::chat::Channel;
using platform::chat::ChannelMessage;
using platform::chat::ChatError;
using platform::chat::Session;

constexpr int kChatSortingOrder = 40;

// Cuts the engine clock down to whole seconds, the unit message times are kept in, so that ages
// and mute ends compare like with like.
UtcSeconds UtcNowSeconds() {
    return std::chrono::floor<std::chrono::seconds>(engine::Engine::Current().clock().system().UtcNow());
}

// One rank out of the four is enough. DisplayMessage hands the result to the view with each row,
// and it concerns the player reading, not the one who wrote.
bool AnyModeratorFlag() {
    return Profile::GetIsSuperMod() || Profile::GetIsLeadMod() || Profile::GetIsMod() ||
           Profile::GetIsGuardMod();
}

} // namespace

// --- Life ---

void ChatController::Awake() {
    // A later copy gets false here and leaves before it starts a routine or adds a listener.
    // OnDestroy tests the same flag, so such a copy does not release the claim of the first.
    instance_ = ClaimInstance(engine::InstancePolicy::KeepFirst, true);
    if (!instance_)
        return;
    // One loop per room, so that a long world backlog does not hold up the guild messages.
    StartRoutine(DisplayLoop(false));
    StartRoutine(DisplayLoop(true));
    StartRoutine(RefreshLoop());
    quitToken_ = engine::Engine::Current().application().quitting.Add([this] {
        if (socket_)
            socket_->Close();
    });
}

void ChatController::OnDestroy() {
    if (!instance_)
        return;
    // The quitting listener captures this, so it has to go before the object does.
    engine::Engine::Current().application().quitting.Remove(quitToken_);
    if (socket_)
        socket_->Close();
    ReleaseInstance();
}

// Gives an empty string when the profile has no id, which StartConnection takes as nobody being
// signed in.
std::string ChatController::PlayerId() {
    return Profile::GetProfileData().playerId.value_or("");
}

// --- Connection ---

void ChatController::StartConnection() {
    // Calling again while connected or mid-attempt does nothing, so the town and a pending
    // Reconnect can both call this without opening a second socket.
    if (isConnected || connecting_)
        return;
    platform::chat::ChatService* service = platform::chat::CurrentChat();
    if (!service) {
        Log::Warning("No chat service in this run: the chat stays offline");
        return;
    }
    if (PlayerId().empty() || !LoginManager::Instance() || LoginManager::Instance()->SessionTicket.empty()) {
        Log::Message("The chat waits for a signed-in player");
        return;
    }
    const Settings& settings = Settings::Current();
    // The settings are read afresh for each attempt, but the guild room name is carried over from
    // the old chatData. Without it a reconnection would come back to the world room alone.
    chatData =
        ChatData{"http", settings.chatHost, 7350, settings.chatServerKey, kWorldRoom, chatData.guildRoomName};
    client_ = service->CreateClient({chatData.scheme, chatData.host, chatData.port, chatData.serverKey});
    // Raised before the sign-in because the answer may come much later. It comes down when the
    // socket connects, when it closes, or in AttemptFailed; a new path out of the attempt must
    // lower it too, or later calls to StartConnection return at once.
    connecting_ = true;
    Authenticate([this](const Session& session) {
        retired_ = std::move(socket_);
        socket_ = client_->NewSocket();
        // The listeners are added before Connect, so that no event of the new connection can
        // arrive unheard.
        socket_->connected.Add([this] { OnSocketConnected(); });
        socket_->closed.Add([this](const std::string& reason) { OnSocketClosed(reason); });
        socket_->received.Add([this](const ChannelMessage& message) { ReceiveMessage(message); });
        socket_->Connect(
            session, {false, 30, "en"},
            [self = Handle<ChatController>(this)] {
                // The answer may come after the controller is destroyed, so the handle is looked
                // up again instead of trusting a captured pointer. The other service callbacks
                // here follow the same pattern.
                ChatController* chat = self.Get();
                if (!chat)
                    return;
                chat->connecting_ = false;
                // A new connection starts its channel list anew: the world room at 0, the guild room
                // (when one was joined) at 1, each with its history.
                chat->activeChannels.clear();
                // Lowered along with the cleared channel list: the guild room counts as joined
                // again only once its own join is answered.
                chat->isGuildConnected = false;
                chat->JoinRoom(kWorldRoom, false);
            },
            [self = Handle<ChatController>(this)](const ChatError& error) {
                Log::Error("The chat could not connect: {}", error.message);
                if (ChatController* chat = self.Get())
                    chat->AttemptFailed();
            });
    });
}

// Signs in with the current player id and session ticket, keeps the session for later history
// requests, then runs onSession. Because onSession runs only after the handle proves the
// controller is still there, callers may capture this in it. A failure goes to AttemptFailed and
// onSession is not run.
void ChatController::Authenticate(std::function<void(const Session&)> onSession) {
    if (!client_)
        return;
    const LoginManager* login = LoginManager::Instance();
    client_->AuthenticateCustom(
        PlayerId(), login ? login->SessionTicket : std::string(), true,
        [self = Handle<ChatController>(this), onSession = std::move(onSession)](const Session& session) {
            ChatController* chat = self.Get();
            if (!chat)
                return;
            chat->session_ = session;
            onSession(session);
        },
        [self = Handle<ChatController>(this)](const ChatError& error) {
            Log::Error("The chat could not sign in: {}", error.message);
            if (ChatController* chat = self.Get())
                chat->AttemptFailed();
        });
}

// A connection that holds ends the retry series and puts the wait back to its first value, so the
// next drop starts again from one second.
void ChatController::OnSocketConnected() {
    isConnected = true;
    reconnecting_ = false;
    reconnectDelay_ = kFirstReconnectSeconds;
}

// The flags are lowered before anything is scheduled, since StartConnection refuses to run while
// either isConnected or connecting_ is set. During a quit the method stops there and no
// reconnection is started.
void ChatController::OnSocketClosed(const std::string& reason) {
    isConnected = false;
    isGuildConnected = false;
    connecting_ = false;
    if (engine::Engine::Current().application().quitRequested())
        return;
    Log::Error("Socket was forced closed, will atempt to reconnect ({})", reason);
    ScheduleReconnect();
}

void ChatController::AttemptFailed() {
    connecting_ = false;
    // Only the attempts of a reconnection go on; a first attempt that fails waits for the town.
    if (reconnecting_)
        ScheduleReconnect();
}

void ChatController::ScheduleReconnect() {
    // Each attempt waits, twice as long as the one before up to the most, until a connection holds: a
    // server that keeps refusing is not called again at once, over and over.
    reconnecting_ = true;
    // The routine gets the present delay and the doubling applies to the next one. Failures in a
    // row therefore wait 1, 2, 4, 8, 16 and then 30 seconds, as 32 is cut to the most, and stay at
    // 30.
    StartRoutine(Reconnect(reconnectDelay_));
    reconnectDelay_ = std::min(reconnectDelay_ * 2, kMostReconnectSeconds);
}

// Waits in real time. StartConnection repeats its own checks afterwards, so a connection made in
// the meantime turns this attempt into nothing.
engine::Routine ChatController::Reconnect(double delay) {
    co_await engine::WaitForSecondsRealtime{delay};
    StartConnection();
}

// Channels are appended in the order the joins are answered, while other methods read the list by
// position. This is why the world room's answer, and not the code that asked for it, goes on to
// request the remembered guild room.
void ChatController::JoinRoom(const std::string& room, bool guild) {
    if (!socket_)
        return;
    socket_->JoinChat(
        room, {true, false},
        [self = Handle<ChatController>(this), guild](const Channel& channel) {
            ChatController* chat = self.Get();
            if (!chat)
                return;
            chat->activeChannels.push_back(channel);
            chat->Replay(channel);
            if (guild) {
                chat->isGuildConnected = true;
                chat->guildJoining_ = false;
                return;
            }
            chat->activeChannelIndex = 0;
            // The view gets a mute action that goes through the handle, so a row's button pressed
            // after the controller is gone has no effect.
            chat->chatView.SetupView(
                [self](const std::string& playerId, std::int32_t hours, const std::string& reason) {
                    if (ChatController* live = self.Get())
                        live->MutePlayer(playerId, hours, reason);
                });
            // A guild join already under way (asked for while connecting) is not made twice.
            if (!chat->chatData.guildRoomName.empty() && !chat->guildJoining_)
                chat->JoinRoom(chat->chatData.guildRoomName, true);
        },
        [self = Handle<ChatController>(this), room, guild](const ChatError& error) {
            Log::Error("The chat could not join the room {}: {}", room, error.message);
            if (ChatController* chat = self.Get(); chat && guild)
                chat->guildJoining_ = false;
        });
}

// Feeds a room's recent history through ReceiveMessage, so old messages meet the same checks and
// queues as live ones. The list comes newest first and is walked from its end: m3, m2, m1 is
// queued as m1, m2, m3.
void ChatController::Replay(const Channel& channel) {
    if (!client_)
        return;
    client_->ListChannelMessages(
        session_, channel, kHistoryLimit, false, "",
        [self = Handle<ChatController>(this)](const std::vector<ChannelMessage>& newestFirst) {
            ChatController* chat = self.Get();
            if (!chat)
                return;
            for (auto message = newestFirst.rbegin(); message != newestFirst.rend(); ++message)
                chat->ReceiveMessage(*message);
        },
        [room = channel.roomName](const ChatError& error) {
            Log::Error("The chat could not list the room {}: {}", room, error.message);
        });
}

void ChatController::StartGuildChatConnection(const std::string& guildRoomName) {
    if (isGuildConnected || guildJoining_)
        return;
    // Set before the routine starts, so that a second call, or the world room's join being
    // answered meanwhile, sees the request and does not make it twice.
    guildJoining_ = true;
    StartRoutine(WaitAndJoinGuild(guildRoomName));
}

// The name is taken by value because the routine outlives the call that started it; a reference
// could point to a string already gone by the time the wait ends.
engine::Routine ChatController::WaitAndJoinGuild(std::string guildRoomName) {
    while (!isConnected) {
        Log::Warning("Socked isn't connected yet");
        co_await engine::WaitForSecondsRealtime{kGuildWaitSeconds};
    }
    // The room name is stored only after the sign-in succeeds. From then on it is what
    // reconnections use to join the guild room again.
    Authenticate([this, guildRoomName](const Session&) {
        chatData.guildRoomName = guildRoomName;
        JoinRoom(guildRoomName, true);
    });
}

void ChatController::LeaveGuildChat() {
    if (activeChannels.size() < 2) {
        Log::Message("The chat is in no guild room: nothing to leave");
        return;
    }
    // Copied before the erase, since the leave request is sent from a later callback and still
    // needs the channel.
    const Channel guild = activeChannels[1];
    activeChannels.erase(activeChannels.begin() + 1);
    // An empty name tells the next world join that there is no guild room to return to.
    chatData.guildRoomName.clear();
    for (ChatRow& row : guildMessages)
        if (engine::Object* object = row.row.Get())
            chatView.ClearMessage(*object);
    guildMessages.clear();
    // The two guild queues are emptied together, as their entries belong in pairs. A message still
    // waiting would otherwise be shown after the player has left.
    queueGuildChatMessages.clear();
    queueGuildTimer.clear();
    isGuildConnected = false;
    Authenticate([this, guild](const Session&) {
        if (socket_)
            socket_->LeaveChat(guild, {}, [room = guild.roomName](const ChatError& error) {
                Log::Error("The chat could not leave the room {}: {}", room, error.message);
            });
    });
}

// Being switched off changes nothing: the channel moves only when another one is switched on, so
// there is no moment without a target.
void ChatController::SetWorldActiveChannel(bool active) {
    if (active)
        activeChannelIndex = 0;
}

void ChatController::SetGuildActiveChannel(bool active) {
    if (active)
        activeChannelIndex = 1;
}

engine::EventToken ChatController::AddOnMessageUpdate(std::function<void(const std::string&)> listener) {
    return onMessageUpdateEvent.Add(std::move(listener));
}

void ChatController::RemoveOnMessageUpdate(engine::EventToken token) {
    onMessageUpdateEvent.Remove(token);
}

void ChatController::DisplayChat() {
    chatView.DisplayChatBG(true);
}

void ChatController::MutePlayer(const std::string& playerId, std::int32_t hours, const std::string& reason) {
    if (PlayfabManager* playfab = PlayfabManager::Instance())
        playfab->MutePlayer(playerId, hours, reason);
    else
        Log::Error("No backend service to mute {}", playerId);
}

// --- Sending ---

std::string ChatController::FilterMessage(const std::string& message) {
    // Works byte by byte. The pattern holds only ASCII characters, so the bytes of a multi-byte
    // UTF-8 letter are kept. For example, "it's #1" becomes "its 1".
    std::string filtered;
    filtered.reserve(message.size());
    for (char c : message)
        if (messageFilterPattern.find(c) == std::string_view::npos)
            filtered += c;
    return filtered;
}

protocol::ProfileData ChatController::SenderProfile() {
    protocol::ProfileData profile = Profile::GetProfileData();
    struct Rank {
        bool held;
        const char* title;
        engine::Color color;
    };
    // Ordered from the highest rank down, and the loop stops at the first one held: a player who
    // is both SuperMod and Mod is sent as SGuard in red. Without a rank the profile keeps its own
    // title and colour.
    const Rank ranks[] = {
        {Profile::GetIsSuperMod(), "SGuard", {1, 0, 0, 1}},
        {Profile::GetIsLeadMod(), "LGuard", {128.0f / 255.0f, 0, 128.0f / 255.0f, 1}},
        {Profile::GetIsMod(), "Guard", {0, 1, 1, 1}},
        {Profile::GetIsGuardMod(), "GKnight", {1, 0.92156863f, 0.015686275f, 1}},
    };
    for (const Rank& rank : ranks)
        if (rank.held) {
            profile.title = rank.title;
            profile.color = rank.color;
            break;
        }
    return profile;
}

std::string ChatController::ContentOf(const std::string& text, const protocol::ProfileData& profile) {
    engine::Json content = engine::Json::object();
    // The text is the member's name and the profile its value, so ReadContent finds the text in
    // the key. Changing one side means changing the other.
    content[text] = engine::WriteRecord(profile);
    return engine::DumpJson(content);
}

// The text is filtered at once, but is written only after the backend has answered about the mute.
// No backend or a failed request means nothing is sent; no IsMuted entry means the player may
// write.
void ChatController::SendMessage(const std::string& message) {
    const std::string text = FilterMessage(message);
    platform::backend::BackendClient* backend = PlayfabManager::Backend();
    if (!backend)
        return;
    backend->GetUserReadOnlyData(
        {"IsMuted"},
        [self = Handle<ChatController>(this), text](const platform::backend::UserData& data) {
            ChatController* chat = self.Get();
            if (!chat)
                return;
            if (const std::string* mute = platform::backend::FindValue(data, "IsMuted")) {
                auto until = protocol::MuteEndOf(*mute);
                if (!until) {
                    Log::Error("The player's mute does not read ({}): it is taken as ended", until.error());
                } else if (*until > UtcNowSeconds()) {
                    // Whole hours, rounded down: 5400 seconds left reads as 1 hours, and 1800
                    // seconds left as 0 hours although the message is still refused.
                    const auto hours =
                        std::chrono::floor<std::chrono::hours>(*until - UtcNowSeconds()).count();
                    PlayfabManager::ShowPopup(fmt::format("You are currently muted for {} hours!", hours));
                    return;
                }
            }
            chat->Write(text);
        },
        [](const platform::backend::BackendError& error) {
            Log::Error("You lost your connection due to {}", error.message);
        });
}

// The index may point past the list, for instance at 1 when only the world room is joined. Such a
// message is logged and dropped, not sent to the other room.
void ChatController::Write(const std::string& text) {
    if (!socket_ || activeChannelIndex >= activeChannels.size()) {
        Log::Warning("The chat has no {} room to send to: nothing sent",
                     activeChannelIndex == 0 ? "world" : "guild");
        return;
    }
    socket_->WriteChatMessage(
        activeChannels[activeChannelIndex], ContentOf(text, SenderProfile()), {},
        [](const ChatError& error) { Log::Error("The message was not sent: {}", error.message); });
    // Counted once the message is handed to the socket, without waiting for the server; a message
    // stopped by the mute or by a lacking room does not reach this line.
    MissionTracker(TaskType::Profile).UpdateMission("Chat", "1");
}

// --- Receiving ---

engine::Result<std::vector<ChatMessage>> ChatController::ReadContent(const std::string& content,
                                                                     const std::string& senderId) {
    auto parsed = engine::ParseJson(content);
    if (!parsed)
        return engine::Error{"the content is not JSON: " + parsed.error()};
    if (!parsed->is_object())
        return engine::Error{"the content is not a JSON object"};
    std::vector<ChatMessage> messages;
    // One content may hold several messages, and one bad member rejects them all, including those
    // already read. An empty object passes and yields no messages.
    for (const auto& [text, value] : parsed->items()) {
        if (!value.is_string())
            return engine::Error{"a message's profile is not a JSON text"};
        auto profile = engine::ReadRecord<protocol::ProfileData>(value.get<std::string>());
        if (!profile)
            return engine::Error{"a message's profile does not read: " + profile.error()};
        // The profile is written by the sender's own client, while senderId comes with the channel
        // message. Comparing them keeps a player from posting under another's profile; a profile
        // without an id counts as "".
        if (profile->playerId.value_or("") != senderId)
            return engine::Error{fmt::format("a message's profile names the player '{}', not its sender '{}'",
                                             profile->playerId.value_or(""), senderId)};
        messages.push_back({std::move(profile).value(), text});
    }
    return messages;
}

void ChatController::ReceiveMessage(const ChannelMessage& message) {
    // The time is read first, so a message without a readable one is dropped before it can leave
    // the message and time queues with different lengths.
    auto time = engine::FromInvariantSecondsText(message.createTime);
    if (!time) {
        Log::Error("A chat message of {} was dropped: its time does not read ({})", message.roomName,
                   time.error());
        return;
    }
    auto messages = ReadContent(message.content, message.senderId);
    if (!messages) {
        Log::Error("A chat message of {} was dropped: {}", message.roomName, messages.error());
        return;
    }
    // Whatever is not the world room goes to the guild queues.
    const bool world = message.roomName == kWorldRoom;
    for (ChatMessage& one : messages.value()) {
        (world ? queueWorldChatMessages : queueGuildChatMessages).push_back(std::move(one));
        (world ? queueWorldTimer : queueGuildTimer).push_back(*time);
    }
}

engine::Routine ChatController::DisplayLoop(bool guild) {
    // References to the member queues, held across the waits. They stay valid when LeaveGuildChat
    // clears the queues, but would not survive the controller itself.
    auto& messages = guild ? queueGuildChatMessages : queueWorldChatMessages;
    auto& times = guild ? queueGuildTimer : queueWorldTimer;
    while (true) {
        co_await engine::WaitUntil{[&messages] { return !messages.empty(); }};
        ChatMessage message = std::move(messages.front());
        messages.pop_front();
        // Takes the time pushed together with this message. The current time stands in only if the
        // time queue has run empty.
        const UtcSeconds time = times.empty() ? UtcNowSeconds() : times.front();
        if (!times.empty())
            times.pop_front();
        DisplayMessage(message, time, guild);
        // At most one message per room and frame, which spreads a replayed history of up to 30
        // rows over several frames.
        co_await engine::NextFrame{};
    }
}

// Builds the row data once and adds it to two lists, the common one and that of its room. Each
// list gets its own row object, and both are remembered with the same time so that
// RefreshChatTimes can age them separately.
void ChatController::DisplayMessage(const ChatMessage& message, UtcSeconds time, bool guild) {
    const protocol::ProfileData& profile = message.profile;
    ChatView::RowData data;
    data.icon = profile.image.value_or("");
    data.name = profile.playerName.value_or("");
    data.title = profile.title.value_or("");
    data.frame = profile.frame.value_or("");
    data.level = std::to_string(profile.level);
    data.color = profile.color;
    data.message = message.text;
    data.translateMessage = [self = Handle<ChatController>(this)](const std::string& text,
                                                                  Handle<engine::Text> output) {
        if (ChatController* chat = self.Get())
            chat->TranslateMessage(text, output);
    };
    // Decided by comparing ids, so the player's own messages are recognised in replayed history
    // too.
    data.isPlayerChat = profile.playerId.value_or("") == PlayerId();
    data.playerId = profile.playerId.value_or("");
    data.mod = AnyModeratorFlag();
    const std::string room = guild ? chatData.guildRoomName : kWorldRoom;
    if (engine::Object* row = chatView.AddChatMessage(data, room))
        allMessages.push_back({Handle<engine::Object>(row), time});
    engine::Object* own =
        guild ? chatView.AddGuildChatMessage(data, room) : chatView.AddWorldChatMessage(data);
    if (own)
        (guild ? guildMessages : worldMessages).push_back({Handle<engine::Object>(own), time});
    const UtcSeconds now = UtcNowSeconds();
    // Gives the new rows their age now; otherwise they would go without one until the next
    // refresh, up to five seconds later.
    for (auto* rows : {&allMessages, guild ? &guildMessages : &worldMessages})
        if (!rows->empty())
            if (engine::Object* shown = rows->back().row.Get())
                chatView.UpdateChatTime(*shown, AgoText(time, now));
    // Raised after the rows exist, so a listener that looks at the view finds the message there.
    onMessageUpdateEvent.Raise(message.text);
}

// --- Ages ---

std::string ChatController::AgoText(UtcSeconds written, UtcSeconds now) {
    using namespace std::chrono;
    // A message stamped slightly ahead of the local clock counts as age zero. Below, the largest
    // unit that fits is used and rounded down: 90000 seconds gives 1 days, 5400 seconds 1 hours,
    // 59 seconds 0 mins.
    const seconds age = std::max(now - written, seconds{0});
    if (age >= days{1})
        return fmt::format("{} days ago", floor<days>(age).count());
    if (age >= hours{1})
        return fmt::format("{} hours ago", floor<hours>(age).count());
    return fmt::format("{} mins ago", floor<minutes>(age).count());
}

void ChatController::RefreshChatTimes() {
    const UtcSeconds now = UtcNowSeconds();
    // Entries whose row object is gone are removed first. The loops below dereference the handles
    // without a test and rely on this.
    for (auto* rows : {&worldMessages, &guildMessages, &allMessages})
        std::erase_if(*rows, [](const ChatRow& row) { return !row.row.Get(); });
    for (auto* rows : {&worldMessages, &guildMessages})
        for (const ChatRow& row : *rows)
            chatView.UpdateChatTime(*row.row.Get(), AgoText(row.time, now));
    // The all list runs oldest to newest whatever order the rooms delivered in.
    std::stable_sort(allMessages.begin(), allMessages.end(),
                     [](const ChatRow& a, const ChatRow& b) { return a.time < b.time; });
    for (std::size_t i = 0; i < allMessages.size(); ++i) {
        engine::Object& row = *allMessages[i].row.Get();
        chatView.UpdateChatTime(row, AgoText(allMessages[i].time, now));
        // Moving a row costs the length of the list: only the rows out of place are moved.
        const engine::Object* parent = row.parent();
        // The row is out of place when the parent has fewer children than i + 1 or holds another
        // object at i. The count is tested before the child is read.
        if (!parent || i >= parent->childCount() || &parent->child(i) != &row)
            chatView.ForceSortAllChat(row, i);
    }
}

engine::Routine ChatController::RefreshLoop() {
    while (true) {
        // Waits before the first pass, as DisplayMessage has already given new rows their age.
        co_await engine::WaitForSecondsRealtime{kRefreshSeconds};
        RefreshChatTimes();
    }
}

// --- The panel ---

void ChatController::ShowList(int list) {
    const engine::Handle<engine::Object>* parents[] = {&chatView.allChatParent, &chatView.worldChatParent,
                                                       &chatView.guildChatParent};
    for (int i = 0; i < 3; ++i)
        if (engine::Object* content = parents[i]->Get(); content && content->parent())
            content->parent()->SetActive(i == list);
}

// Builds the view first and moves it into the controller before the listeners are wired, because
// they are attached to the controls that chatView points to.
ChatController& ChatController::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("ChatController");
    root.AddComponent<engine::Canvas>().sortingOrder = kChatSortingOrder;
    ChatView view = ChatView::Build(root);
    auto& chat = root.AddComponent<ChatController>();
    chat.chatView = std::move(view);
    chat.chatView.ownPlayerId = [] { return PlayerId(); };
    if (engine::Button* send = chat.chatView.sendButton.Get())
        send->onClick.AddPersistentListener([self = Handle<ChatController>(&chat)] {
            ChatController* live = self.Get();
            if (!live)
                return;
            if (engine::InputField* input = live->chatView.inputFieldSendMessage.Get())
                live->SendMessage(input->text());
        });
    if (engine::Object* tabs = root.Find("ChatPanel/Tabs"))
        for (int i = 0; i < 3 && i < static_cast<int>(tabs->childCount()); ++i)
            if (auto* toggle = tabs->child(i).GetComponent<engine::Toggle>())
                toggle->onValueChanged.AddPersistentListener(
                    [self = Handle<ChatController>(&chat), i](bool on) {
                        ChatController* live = self.Get();
                        // A change of tab also reports the tab being switched off, which is
                        // ignored here. Choosing tab 0 shows the common list but leaves the
                        // channel alone, so messages still go to the room chosen last.
                        if (!live || !on)
                            return;
                        live->ShowList(i);
                        if (i == 1)
                            live->SetWorldActiveChannel(true);
                        if (i == 2)
                            live->SetGuildActiveChannel(true);
                    });
    return chat;
}

} // namespace game
