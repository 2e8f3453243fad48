/*
 * Builds the chat panel, its row template and its moderation panel, and fills chat rows from
 * RowData. The three public add methods choose a list and a label and meet in AddRow, which
 * instantiates the template and wires its avatar button and translate toggle. Widgets inside a row
 * are found by child position, so BuildRow, AddRow and the static row accessors must agree on the
 * order. Build returns the view by value and SetupView ties listeners to its address, so SetupView
 * belongs after the view has reached its final place.
 */
#include "community/ChatView.h"

#include "core/GameManager.h"
#include "core/RemoteImageLoader.h"
#include "engine/AnimatedImage.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Resources.h"
#include "engine/ScrollRect.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace game {

namespace {

using engine::Handle;
using engine::Object;

constexpr engine::Color kGreen{0, 1, 0, 1};
constexpr engine::Color kYellow{1, 0.92156863f, 0.015686275f, 1};
// Kept as hex digits because it is put straight into a <color=#...> tag, unlike the two colours
// above, which are set on widgets.
constexpr const char* kRed = "FF0000";

// Turns a colour channel of 0..1 into 0..255, so two hex digits are enough: 0.5 gives 127.5,
// rounded to 128, or 80 in hex. NaN is replaced first because clamp would let it through and
// lround has no defined result for it.
int Channel255(float value) {
    const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    return static_cast<int>(std::lround(clamped * 255.0f));
}

// Gives null past the end, so a template with fewer children loses a widget instead of being read
// out of range.
Object* ChildAt(Object& object, std::size_t index) {
    return index < object.childCount() ? &object.child(index) : nullptr;
}

engine::Text* TextAt(Object* object) {
    return object ? object->GetComponent<engine::Text>() : nullptr;
}

// Returns the inner content, where rows are added. The scrolling view itself is its parent, which
// is what must be hidden to hide the list.
Object& ScrolledList(Object& parent, const char* name) {
    Object& view = parent.AddChild(name);
    auto& scroll = view.AddComponent<engine::ScrollRect>();
    scroll.vertical = true;
    scroll.horizontal = false;
    Object& content = view.AddChild("Content");
    scroll.content = &content;
    return content;
}

} // namespace

// Name "Ann", title "Knight" and colour (1, 0.5, 0) give "Ann <color=#FF8000>[Knight]:</color>".
// Alpha is not used.
std::string ChatView::NameLineOf(const std::string& name, const std::string& title, engine::Color color) {
    if (title.empty())
        return name;
    return fmt::format("{} <color=#{:02X}{:02X}{:02X}>[{}]:</color>", name, Channel255(color.r),
                       Channel255(color.g), Channel255(color.b), title);
}

// Old listeners are removed before new ones are added, so calling this again does not stack them.
// The input listener captures this, so the view must not be moved or destroyed while the input can
// still fire.
void ChatView::SetupView(MuteAction mute) {
    mutePlayer = std::move(mute);
    if (engine::InputField* input = inputFieldSendMessage.Get()) {
        input->onValueChanged.RemoveAllListeners();
        input->onValueChanged.AddListener([this](const std::string& message) { UpdateSendButton(message); });
        // Sets the button's state for the text already in the input, for which no change event
        // will come.
        UpdateSendButton(input->text());
    }
    if (engine::Button* send = sendButton.Get()) {
        send->onClick.RemoveAllListeners();
        send->onClick.AddListener([input = inputFieldSendMessage] {
            if (engine::InputField* field = input.Get())
                field->SetText("");
        });
    }
}

void ChatView::UpdateSendButton(const std::string& message) {
    if (engine::Button* send = sendButton.Get())
        send->interactable = !message.empty();
}

void ChatView::DisplayChatBG(bool active) {
    engine::Show(chatBG, active);
}

// The label is yellow for any type but "World", so world messages look the same in this list as in
// their own.
Object* ChatView::AddChatMessage(const RowData& data, const std::string& chatType) {
    return AddRow(List::All, data, "[" + chatType + "]", chatType != "World");
}

Object* ChatView::AddWorldChatMessage(const RowData& data) {
    return AddRow(List::World, data, "[World]", false);
}

Object* ChatView::AddGuildChatMessage(const RowData& data, const std::string& guildName) {
    return AddRow(List::Guild, data, "[" + guildName + "]", true);
}

// Shared by the three public methods. It returns null when the list's parent is gone or the
// template cannot be instantiated; a widget absent from the row is skipped and the rest is still
// filled in.
Object* ChatView::AddRow(List list, const RowData& data, const std::string& roomLabel, bool yellowLabel) {
    const Handle<Object>& parent = list == List::All     ? allChatParent
                                   : list == List::World ? worldChatParent
                                                         : guildChatParent;
    Object* under = parent.Get();
    if (!under)
        return nullptr;
    Object* row = engine::Engine::Current().resources().Instantiate(chatElement, under);
    if (!row)
        return nullptr;
    // These positions are the ones BuildRow creates: the avatar holder is child 0 of the group,
    // with the still picture at 0 and the animated slot at 1.
    Object* avatarGroup = ChildAt(*row, 0);
    Object* avatarHolder = avatarGroup ? ChildAt(*avatarGroup, 0) : nullptr;
    Object* still = avatarHolder ? ChildAt(*avatarHolder, 0) : nullptr;
    Object* animated = avatarHolder ? ChildAt(*avatarHolder, 1) : nullptr;
    auto* stillImage = still ? still->GetComponent<engine::Image>() : nullptr;
    auto* animatedSlot = animated ? animated->GetComponent<engine::AnimatedImage>() : nullptr;

    // The picture: a sprite of the game by that name, else an address another player chose.
    const std::string sprite = data.icon.empty() ? std::string() : GameManager::GameSprite(data.icon);
    // An empty sprite name means the icon is not one of the game's, and it is then used as an
    // address. With no icon at all the template's picture stays.
    if (!sprite.empty()) {
        if (stillImage)
            stillImage->sprite = sprite;
    } else if (!data.icon.empty()) {
        // Animation is played in the guild list alone; elsewhere the same address is loaded as a
        // still picture. The match may be anywhere in the address, so "a.gif?s=64" counts too.
        if (list == List::Guild && data.icon.find(".gif") != std::string::npos) {
            // The still picture becomes a plain background for the animation playing in the other
            // slot.
            if (stillImage)
                stillImage->sprite = gifBG;
            if (animatedSlot)
                RemoteImageLoader::Play(Handle<engine::AnimatedImage>(animatedSlot), data.icon);
        } else {
            if (stillImage)
                RemoteImageLoader::Load(Handle<engine::Image>(stillImage), data.icon, false);
            // The animated slot gets the empty texture, since the still picture carries the image
            // here.
            if (list == List::Guild && animatedSlot)
                animatedSlot->texture = emptyBG;
        }
    }

    // The avatar becomes clickable when data.mod is set and the row is not marked isPlayerChat.
    // The listener copies the id and name, because data belongs to the caller and may be gone by
    // the click, but it holds this, so the view must outlive the row.
    if (data.mod && !data.isPlayerChat && avatarGroup) {
        auto& button = avatarGroup->AddComponent<engine::Button>();
        button.onClick.AddListener([this, playerId = data.playerId, name = data.name, mod = data.mod] {
            OpenModPanel(playerId, name, mod);
        });
    }

    Object* lines = ChildAt(*row, 1);
    if (engine::Text* name = TextAt(lines ? ChildAt(*lines, 0) : nullptr))
        name->text = NameLineOf(data.name, data.title, data.color);
    if (Object* frame = avatarGroup ? ChildAt(*avatarGroup, 1) : nullptr)
        if (auto* image = frame->GetComponent<engine::Image>()) {
            // A frame that is empty or has no sprite of the game falls back to kDefaultFrame.
            const std::string frameSprite =
                data.frame.empty() ? std::string() : GameManager::GameSprite(data.frame);
            image->sprite = frameSprite.empty() ? kDefaultFrame : frameSprite;
        }
    // Kept in a variable because the toggle below writes to the same widget.
    engine::Text* text = TextAt(lines ? ChildAt(*lines, 1) : nullptr);
    if (text) {
        text->text = data.message;
        // Other rows keep the template's colour.
        if (data.isPlayerChat)
            text->color = kGreen;
    }
    if (engine::Text* level = TextAt(ChildAt(*row, 4)))
        level->text = "[Lvl " + data.level + "]";
    if (engine::Text* room = TextAt(ChildAt(*row, 5))) {
        room->text = roomLabel;
        if (yellowLabel)
            room->color = kYellow;
    }
    if (Object* toggleObject = ChildAt(*row, 2))
        if (auto* toggle = toggleObject->GetComponent<engine::Toggle>()) {
            // The template's listeners are dropped first. The new one holds its own copy of the
            // message, so switching off restores the original without a request, and a handle to
            // the text, so a change after the widget is gone does nothing.
            toggle->onValueChanged.RemoveAllListeners();
            toggle->onValueChanged.AddListener([translate = data.translateMessage, message = data.message,
                                                output = Handle<engine::Text>(text)](bool on) {
                if (on) {
                    if (translate)
                        translate(message, output);
                } else if (engine::Text* shown = output.Get()) {
                    shown->text = message;
                }
            });
        }
    return row;
}

void ChatView::ClearMessage(Object& chatMessage) {
    engine::Destroy(chatMessage);
}

void ChatView::UpdateChatTime(Object& chatMessage, const std::string& time) {
    if (engine::Text* age = AgeText(chatMessage))
        age->text = time;
}

// The order is the row's index among its siblings, so 0 puts it first in its list.
void ChatView::ForceSortAllChat(Object& chatMessage, std::size_t order) {
    chatMessage.SetSiblingIndex(order);
}

// Shows the panel for one player. The same panel serves whichever player was clicked, so text and
// button listeners are rewritten on each opening by a moderator.
void ChatView::OpenModPanel(const std::string& playerId, const std::string& playerName, bool mod) {
    Object* panel = modPanel.Get();
    if (!panel)
        return;
    panel->SetActive(true);
    engine::Write(modPanelText,
                  fmt::format("You are about to take action against player <color=#{}>[{}]</color> "
                              "with ID of <color=#{}>[{}]</color> \nReminder: With great power "
                              "comes great responsibility",
                              kRed, playerName, kRed, playerId));
    if (!mod)
        return;
    // The mute buttons are the panel's second child, after the text; Build must keep them there.
    Object* buttons = ChildAt(*panel, 1);
    if (!buttons)
        return;
    buttons->SetActive(true);
    // The reason is put together on opening, so the six listeners share one text; without
    // ownPlayerId it ends after the fixed part.
    const std::string reason = kMuteReason + (ownPlayerId ? ownPlayerId() : std::string());
    // Button i gets kMuteHours[i], so the third one mutes for 6 hours. The loop stops at the
    // shorter of the two, which guards a panel with fewer buttons.
    for (std::size_t i = 0; i < std::size(kMuteHours) && i < buttons->childCount(); ++i) {
        auto* button = buttons->child(i).GetComponent<engine::Button>();
        if (!button)
            continue;
        // Without this a click would also run the listeners of players the panel was opened for
        // earlier, and mute them too.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([this, playerId, hours = kMuteHours[i], reason] {
            if (mutePlayer)
                mutePlayer(playerId, hours, reason);
        });
    }
}

engine::Text* ChatView::NameLine(Object& row) {
    Object* lines = ChildAt(row, 1);
    return TextAt(lines ? ChildAt(*lines, 0) : nullptr);
}

engine::Text* ChatView::MessageText(Object& row) {
    Object* lines = ChildAt(row, 1);
    return TextAt(lines ? ChildAt(*lines, 1) : nullptr);
}

engine::Text* ChatView::AgeText(Object& row) {
    return TextAt(ChildAt(row, 3));
}

engine::Text* ChatView::RoomLabel(Object& row) {
    return TextAt(ChildAt(row, 5));
}

void ChatView::BuildRow(Object& root) {
    Object& avatarGroup = root.AddChild("AvatarGroup");
    Object& avatar = avatarGroup.AddChild("Avatar");
    engine::Image& still = engine::MakeImage(avatar, "Picture", "");
    still.described = true;
    auto& animated = avatar.AddChild("AnimatedPicture").AddComponent<engine::AnimatedImage>();
    animated.texture = "";
    engine::MakeImage(avatarGroup, "Frame", kDefaultFrame);
    Object& lines = root.AddChild("Lines");
    engine::MakeText(lines, "Name", "");
    engine::MakeText(lines, "Message", "");
    engine::MakeToggle(root, "Translate", "Translate", false);
    engine::MakeText(root, "Ago", "");
    engine::MakeText(root, "Level", "");
    engine::MakeText(root, "Room", "");
}

// The listeners added here capture handles, not the local view, because that object is returned by
// value and its address does not last.
ChatView ChatView::Build(Object& root) {
    ChatView view;
    Object& panel = engine::MakePanel(root, "ChatPanel");
    engine::MakeText(panel, "Title", "Chat");
    view.chatBG = Handle<Object>(&panel);
    Object& tabs = panel.AddChild("Tabs");
    auto& group = tabs.AddComponent<engine::ToggleGroup>();
    for (const char* tab : {"All", "World", "Guild"}) {
        // "All" starts switched on, matching the one list left visible below.
        engine::Toggle& toggle = engine::MakeToggle(tabs, tab, tab, std::string_view(tab) == "All");
        toggle.SetGroup(&group);
    }
    view.allChatParent = Handle<Object>(&ScrolledList(panel, "AllChat"));
    view.worldChatParent = Handle<Object>(&ScrolledList(panel, "WorldChat"));
    view.guildChatParent = Handle<Object>(&ScrolledList(panel, "GuildChat"));
    // The handle points at the content, so its parent, the scrolling view, is what gets hidden.
    view.worldChatParent->parent()->SetActive(false);
    view.guildChatParent->parent()->SetActive(false);
    view.inputFieldSendMessage =
        Handle<engine::InputField>(&engine::MakeInput(panel, "Message", "Write a message"));
    view.sendButton = Handle<engine::Button>(&engine::MakeButton(panel, "Send", "Send"));
    // The input starts empty; UpdateSendButton enables the button once there is text.
    view.sendButton->interactable = false;
    engine::MakeButton(panel, "Close", "Close").onClick.AddPersistentListener([chat = view.chatBG] {
        engine::Show(chat, false);
    });
    panel.SetActive(false);

    Object& mod = engine::MakePanel(root, "ModPanel");
    view.modPanel = Handle<Object>(&mod);
    view.modPanelText = Handle<engine::Text>(&engine::MakeText(mod, "Text", ""));
    // Must be added right after the text, since OpenModPanel looks for it at index 1. It stays
    // hidden until the panel is opened with mod set.
    Object& buttons = mod.AddChild("MuteButtons");
    // Buttons follow the order of kMuteHours, which OpenModPanel relies on when it pairs them by
    // index.
    for (std::int32_t hours : kMuteHours)
        engine::MakeButton(buttons, fmt::format("Mute{}", hours), fmt::format("Mute {} h", hours));
    buttons.SetActive(false);
    engine::MakeButton(mod, "Close", "Close").onClick.AddPersistentListener([panel = view.modPanel] {
        engine::Show(panel, false);
    });
    mod.SetActive(false);
    return view;
}

} // namespace game
