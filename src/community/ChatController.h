#pragma once

#include "community/ChatView.h"
#include "engine/Behaviour.h"
#include "engine/DateText.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/SingleInstance.h"
#include "platform/chat/ChatClient.h"
#include "protocol/ProfileData.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Scene;
}

namespace game {

// The settings of one connection attempt.
struct ChatData {
    std::string scheme = "http";
    std::string host;
    std::int32_t port = 7350;
    std::string serverKey;
    std::string roomName = "World";
    // "" until a guild room is joined; then the guild's name.
    std::string guildRoomName;
};

// One message of a room, read from its content: who wrote it and what.
struct ChatMessage {
    protocol::ProfileData profile;
    std::string text;
};

// A shown row and when its message was written.
struct ChatRow {
    engine::Handle<engine::Object> row;
    engine::UtcSeconds time;
};

// The chat service: one instance kept across scenes (later copies destroy themselves). It holds the
// connection to the chat server, joins the world room on every connection and the guild room when asked,
// sends after a mute check, turns received messages into rows of its view, refreshes their ages and
// translates them.
//
// Every socket event reaches it on the main thread (the chat seam hands them over), so its queues and
// flags need no lock. Peers are untrusted: a content that does not read, or whose profile claims another
// player than the server's sender id, is logged and dropped whole.
class ChatController : public engine::Behaviour, public engine::SingleInstance<ChatController> {
public:
    static constexpr const char* kWorldRoom = "World";
    static constexpr int kHistoryLimit = 30;
    static constexpr double kRefreshSeconds = 5;
    static constexpr double kGuildWaitSeconds = 0.025;
    // The wait before a reconnection: doubled at each failure up to the most, reset once connected.
    static constexpr double kFirstReconnectSeconds = 1;
    static constexpr double kMostReconnectSeconds = 30;
    // The characters taken out of every message sent.
    static constexpr std::string_view messageFilterPattern = "@&'()<>#*;`\"";

    ChatView chatView;
    ChatData chatData;
    std::vector<platform::chat::Channel> activeChannels;
    std::size_t activeChannelIndex = 0;
    bool isConnected = false;
    bool isGuildConnected = false;
    engine::Event<const std::string&> onMessageUpdateEvent;
    std::deque<ChatMessage> queueWorldChatMessages;
    std::deque<ChatMessage> queueGuildChatMessages;
    std::deque<engine::UtcSeconds> queueWorldTimer;
    std::deque<engine::UtcSeconds> queueGuildTimer;
    std::vector<ChatRow> worldMessages;
    std::vector<ChatRow> guildMessages;
    std::vector<ChatRow> allMessages;
    // By target language, then by text.
    std::map<std::pair<std::string, std::string>, std::string> knowenTranslation;

    void Awake() override;
    void OnDestroy() override;

    void StartConnection();
    void StartGuildChatConnection(const std::string& guildRoomName);
    void LeaveGuildChat();
    void SendMessage(const std::string& message);
    void SetWorldActiveChannel(bool active);
    void SetGuildActiveChannel(bool active);
    engine::EventToken AddOnMessageUpdate(std::function<void(const std::string&)> listener);
    void RemoveOnMessageUpdate(engine::EventToken token);
    void DisplayChat();
    void MutePlayer(const std::string& playerId, std::int32_t hours, const std::string& reason);
    void TranslateMessage(const std::string& message, engine::Handle<engine::Text> outputText);
    void Process(const std::string& sourceLang, const std::string& targetLang, const std::string& sourceText,
                 engine::Handle<engine::Text> outputText);

    // The receive handler: reads one room message into the queues of its room.
    void ReceiveMessage(const platform::chat::ChannelMessage& message);
    // One pass of the age refresh (the routine runs it every kRefreshSeconds).
    void RefreshChatTimes();
    // "N days ago", "N hours ago" or "N mins ago".
    static std::string AgoText(engine::UtcSeconds written, engine::UtcSeconds now);
    // The text with every character of messageFilterPattern taken out.
    static std::string FilterMessage(const std::string& message);
    // The profile a message is sent under: the player's, with the title and colour of the highest rank.
    static protocol::ProfileData SenderProfile();
    // The one-member content: {text: the profile as JSON text}.
    static std::string ContentOf(const std::string& text, const protocol::ProfileData& profile);
    // Reads a content into its messages; an error when it is not an object of profile texts, or when a
    // profile is not the sender's.
    static engine::Result<std::vector<ChatMessage>> ReadContent(const std::string& content,
                                                                const std::string& senderId);

    double reconnectDelay() const { return reconnectDelay_; }
    bool connecting() const { return connecting_; }

    // The service and its panel, as the town holds them.
    static ChatController& Build(engine::Scene& scene);

private:
    void Authenticate(std::function<void(const platform::chat::Session&)> onSession);
    void OnSocketConnected();
    void OnSocketClosed(const std::string& reason);
    void AttemptFailed();
    void ScheduleReconnect();
    void JoinRoom(const std::string& room, bool guild);
    void Replay(const platform::chat::Channel& channel);
    void Write(const std::string& text);
    void DisplayMessage(const ChatMessage& message, engine::UtcSeconds time, bool guild);
    void ShowList(int list);
    engine::Routine DisplayLoop(bool guild);
    engine::Routine RefreshLoop();
    engine::Routine WaitAndJoinGuild(std::string guildRoomName);
    engine::Routine Reconnect(double delay);
    static std::string PlayerId();

    bool instance_ = false;
    bool connecting_ = false;
    bool guildJoining_ = false;
    bool reconnecting_ = false;
    double reconnectDelay_ = kFirstReconnectSeconds;
    std::unique_ptr<platform::chat::ChatClient> client_;
    std::unique_ptr<platform::chat::ChatSocket> socket_;
    // A socket replaced while its own event runs is kept until the next connection.
    std::unique_ptr<platform::chat::ChatSocket> retired_;
    platform::chat::Session session_;
    engine::EventToken quitToken_;
};

} // namespace game
