#pragma once

#include "engine/Button.h"
#include "engine/Handle.h"
#include "engine/InputField.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/Vector.h"

#include <cstdint>
#include <functional>
#include <string>

namespace game {

// The chat panel's widgets and what it does with them; owned by ChatController, which feeds it rows.
//
// A message row (the template kRowTemplate) has, by position: 0 the avatar group (its child 0 holds the
// still image at 0 and the animated-picture slot at 1; its child 1 is the frame), 1 the name line at 0
// and the text at 1, 2 the translate toggle, 3 the age, 4 the level, 5 the room label.
class ChatView {
public:
    static constexpr const char* kRowTemplate = "Chat/ChatElement";
    static constexpr const char* kDefaultFrame = "DefaultFrame";
    // The mute lengths of the moderation panel's six buttons, in hours (the last is five hundred years).
    static constexpr std::int32_t kMuteHours[] = {1, 3, 6, 12, 24, 4383000};
    static constexpr const char* kMuteReason =
        "Done by the automated system from client side through mod with ID of ";

    using MuteAction =
        std::function<void(const std::string& playerId, std::int32_t hours, const std::string& reason)>;
    // Translates a row's message into its text widget.
    using TranslateAction =
        std::function<void(const std::string& message, engine::Handle<engine::Text> output)>;

    engine::Handle<engine::Button> sendButton;
    engine::Handle<engine::InputField> inputFieldSendMessage;
    engine::Handle<engine::Object> chatBG;
    std::string chatElement = kRowTemplate;
    engine::Handle<engine::Object> allChatParent;
    engine::Handle<engine::Object> worldChatParent;
    engine::Handle<engine::Object> guildChatParent;
    engine::Handle<engine::Object> modPanel;
    engine::Handle<engine::Text> modPanelText;
    std::string gifBG = "GifBG";
    std::string emptyBG = "EmptyBG";
    MuteAction mutePlayer;
    // The signed-in player's id, for the mute reason.
    std::function<std::string()> ownPlayerId;

    // Stores the mute action; the send button is usable only with text in the input, which it empties
    // after its own binding (the send) has run.
    void SetupView(MuteAction mute);
    void UpdateSendButton(const std::string& message);
    void DisplayChatBG(bool active);

    struct RowData {
        std::string icon;
        std::string name;
        std::string title;
        std::string frame;
        std::string level;
        engine::Color color;
        std::string message;
        TranslateAction translateMessage;
        bool isPlayerChat = false;
        std::string playerId;
        bool mod = false;
    };
    // Each adds one row to its list and answers it (null when the template is missing).
    engine::Object* AddChatMessage(const RowData& data, const std::string& chatType);
    engine::Object* AddWorldChatMessage(const RowData& data);
    engine::Object* AddGuildChatMessage(const RowData& data, const std::string& guildName);

    void ClearMessage(engine::Object& chatMessage);
    void UpdateChatTime(engine::Object& chatMessage, const std::string& time);
    void ForceSortAllChat(engine::Object& chatMessage, std::size_t order);
    void OpenModPanel(const std::string& playerId, const std::string& playerName, bool mod);

    // The row's widgets by their positions.
    static engine::Text* NameLine(engine::Object& row);
    static engine::Text* MessageText(engine::Object& row);
    static engine::Text* AgeText(engine::Object& row);
    static engine::Text* RoomLabel(engine::Object& row);

    // "name <color=#RRGGBB>[title]:</color>", or the name alone without a title.
    static std::string NameLineOf(const std::string& name, const std::string& title, engine::Color color);
    // The template of one row.
    static void BuildRow(engine::Object& root);
    // The panel under root, hidden, with its lists, input, tabs and moderation panel.
    static ChatView Build(engine::Object& root);

private:
    enum class List { All, World, Guild };
    engine::Object* AddRow(List list, const RowData& data, const std::string& roomLabel, bool yellowLabel);
};

} // namespace game
