/*
 * Builds and drives the arena's search panel and its room lobby, without deciding what the buttons
 * do. Build makes the objects and stores their handles; the owner then supplies the actions
 * through the Assign methods, which put them behind the buttons. The lists of rooms are rebuilt on
 * each update, and a row reports its choice through SetRoomId or SetRoomGuid. The join and watch
 * buttons read that stored choice when clicked, so the selection is the state that links rows and
 * buttons.
 */
#include "community/ArenaView.h"

#include "backend/PlayfabManager.h"
#include "backend/Profile.h"
#include "community/RoomActiveView.h"
#include "community/RoomView.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/UiBuild.h"
#include "net/MainNetworkManager.h"

namespace game {

using engine::Handle;
using engine::Object;

using engine::DestroyChildren;
using engine::Show;

namespace {

// Replaces a button's listeners by one.
void Bind(const Handle<engine::Button>& button, std::function<void()> listener) {
    if (engine::Button* target = button.Get()) {
        // Without this, assigning an action a second time would make one click run both the old
        // and the new one. A missing button is skipped, so the Assign methods may be called on a
        // view that lacks it.
        target->onClick.RemoveAllListeners();
        target->onClick.AddListener(std::move(listener));
    }
}

// A missing field reads the same as an empty one, so the actions receive "" as the password in
// both cases.
std::string TextOf(const Handle<engine::InputField>& field) {
    engine::InputField* input = field.Get();
    return input ? input->text() : std::string();
}

// A row of the template under parent, with its component; null (logged) when it cannot be made.
template <class Row> Row* MakeRow(const std::string& path, const Handle<Object>& parent) {
    Object* under = parent.Get();
    if (!under)
        return nullptr;
    Object* object = engine::Engine::Current().resources().Instantiate(path, under);
    // Null also when the template was made but does not carry the Row component; the callers skip
    // that row and go on with the next.
    return object ? object->GetComponent<Row>() : nullptr;
}

} // namespace

void ArenaView::DisplayArenaSearch(bool active) {
    Show(arenaSearchPanel, active);
}

// The name and id are written on hiding as well as on showing, from the profile as it is at that
// moment. A value the profile lacks is shown as an empty text.
void ArenaView::DisplayRooms(bool active) {
    Show(roomPanel, active);
    const protocol::ProfileData profile = Profile::GetProfileData();
    if (engine::Text* name = playerName.Get())
        name->text = profile.playerName.value_or("");
    if (engine::Text* id = playerId.Get())
        id->text = profile.playerId.value_or("");
}

void ArenaView::DisplayRooms(const std::vector<protocol::RoomData>& rooms) {
    // The old rows go first, or each update would add to the list. The selection is left alone, so
    // a room picked before the update stays picked.
    DestroyChildren(roomsParent);
    for (const protocol::RoomData& room : rooms)
        if (RoomView* row = MakeRow<RoomView>(roomTemplate, roomsParent))
            row->Setup(room, engine::Wire(this, &ArenaView::SetRoomId));
}

void ArenaView::DisplayActiveRooms(const std::vector<protocol::ActiveRoomData>& rooms) {
    DestroyChildren(activeRoomsParent);
    for (const protocol::ActiveRoomData& room : rooms)
        if (RoomActiveView* row = MakeRow<RoomActiveView>(activeRoomTemplate, activeRoomsParent))
            row->Setup(room, engine::Wire(this, &ArenaView::SetRoomGuid));
}

// The id is kept for the join button, while the name is only displayed. Setting the id does not
// depend on the text being there.
void ArenaView::SetRoomId(const std::string& id, const std::string& roomName) {
    selectedRoomId = id;
    if (engine::Text* current = currentSelectRoom.Get())
        current->text = roomName;
}

// Nothing on screen changes here. An empty guid counts as no selection, which the watch button
// tests.
void ArenaView::SetRoomGuid(const std::string& guid) {
    selectedRoomGuid = guid;
}

void ArenaView::UpdateTipsTerm(const std::string& newTip) {
    // The term is kept untranslated, and it is kept even when there is no text to show it in.
    tipTerm = newTip;
    if (engine::Text* tip = tipText.Get())
        tip->text = engine::Engine::Current().localization().Translate(newTip);
}

void ArenaView::OverRideCloseButton() {
    Show(closeSpectator, true);
}

void ArenaView::AssignCancelMatchmaking(std::function<void()> action) {
    Bind(cancelMatchmaking, [action] {
        if (action)
            action();
        *MainNetworkManager::gameEnded = true;
    });
}

void ArenaView::AssignCreateRoom(std::function<void(const std::string&)> action) {
    // The password is read at the click, not when the action is assigned, so the player can still
    // type after this call. The listener holds this, so the view has to live as long as the
    // button; Build places both under one root.
    Bind(createRoom, [this, action] {
        if (action)
            action(TextOf(createPasswordInput));
    });
}

void ArenaView::AssignJoinRoom(std::function<void(const std::string&, const std::string&)> action) {
    Bind(joinRoom, [this, action] {
        // Passes on whatever SetRoomId stored last, together with the password typed so far.
        if (action)
            action(selectedRoomId, TextOf(joinPasswordInput));
    });
}

void ArenaView::AssignSpecatingRoom(std::function<void(const std::string&)> action) {
    Bind(spectatingRoom, [this, action] {
        // With no room chosen, the player gets a pop-up and the lobby stays open; the action is
        // not called.
        if (selectedRoomGuid.empty()) {
            PlayfabManager::ShowPopup(kSelectRoomFirst);
            return;
        }
        if (action)
            action(selectedRoomGuid);
        // The action has been given the guid by now. Hiding the lobby also hides its own buttons,
        // so the separate close button is shown to leave the player a way out.
        DisplayRooms(false);
        OverRideCloseButton();
    });
}

void ArenaView::AssignCloseRoom(std::function<void()> action) {
    Bind(closeRoom, [action] {
        if (action)
            action();
        *MainNetworkManager::gameEnded = true;
    });
}

// Makes the view under parent and returns it with its handles set. The buttons have no listeners
// yet: they do nothing until the Assign methods are called. Both panels start hidden and are shown
// by DisplayArenaSearch and DisplayRooms.
ArenaView& ArenaView::Build(Object& parent) {
    Object& root = parent.AddChild("ArenaView");
    auto& view = root.AddComponent<ArenaView>();

    Object& search = engine::MakePanel(root, "ArenaSearchPanel");
    engine::MakeText(search, "Title", "Searching for an opponent...");
    view.tipText = Handle<engine::Text>(&engine::MakeText(search, "TipText", ""));
    view.cancelMatchmaking =
        Handle<engine::Button>(&engine::MakeButton(search, "CancelMatchmaking", "Cancel"));
    search.SetActive(false);
    view.arenaSearchPanel = Handle<Object>(&search);

    Object& rooms = engine::MakePanel(root, "RoomPanel");
    view.playerName = Handle<engine::Text>(&engine::MakeText(rooms, "PlayerName", ""));
    view.playerId = Handle<engine::Text>(&engine::MakeText(rooms, "PlayerId", ""));
    view.createPasswordInput = Handle<engine::InputField>(
        &engine::MakeInput(rooms, "CreatePassword", "Password", engine::InputField::ContentType::Password));
    view.createRoom = Handle<engine::Button>(&engine::MakeButton(rooms, "CreateRoom", "Create room"));
    view.roomsParent = Handle<Object>(&rooms.AddChild("Rooms"));
    view.currentSelectRoom = Handle<engine::Text>(&engine::MakeText(rooms, "CurrentSelectRoom", ""));
    view.joinPasswordInput = Handle<engine::InputField>(
        &engine::MakeInput(rooms, "JoinPassword", "Password", engine::InputField::ContentType::Password));
    view.joinRoom = Handle<engine::Button>(&engine::MakeButton(rooms, "JoinRoom", "Join"));
    view.activeRoomsParent = Handle<Object>(&rooms.AddChild("ActiveRooms"));
    view.spectatingRoom = Handle<engine::Button>(&engine::MakeButton(rooms, "SpectatingRoom", "Watch"));
    view.closeRoom = Handle<engine::Button>(&engine::MakeButton(rooms, "CloseRoom", "Close room"));
    rooms.SetActive(false);
    view.roomPanel = Handle<Object>(&rooms);

    // A child of the root and not of the room panel, because it has to be visible after that panel
    // is hidden. It starts hidden until OverRideCloseButton shows it.
    auto& closeSpectator = engine::MakeButton(root, "CloseSpectator", "Close");
    closeSpectator.gameObject().SetActive(false);
    view.closeSpectator = Handle<Object>(&closeSpectator.gameObject());
    return view;
}

} // namespace game
