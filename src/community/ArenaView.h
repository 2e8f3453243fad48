#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "protocol/ActiveRoomData.h"
#include "protocol/RoomData.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Button;
class InputField;
class Object;
class Text;
} // namespace engine

namespace game {

// The arena's waiting screens inside the battle scene: the matchmaking search panel and the custom-room
// lobby, where the player opens a room with a password, joins another player's open room or watches a
// running one. The battle interface binds its buttons to the game-server commands and hands it the
// server's room lists; the view itself never talks to the server.
class ArenaView : public engine::Behaviour {
public:
    static constexpr const char* kRoomTemplate = "Arena/RoomView";
    static constexpr const char* kActiveRoomTemplate = "Arena/RoomActiveView";
    static constexpr const char* kSelectRoomFirst = "Select room first!";

    engine::Handle<engine::Object> arenaSearchPanel;
    engine::Handle<engine::Button> cancelMatchmaking;
    engine::Handle<engine::Text> tipText; // shows the translation of tipTerm
    engine::Handle<engine::Object> roomPanel;
    std::string roomTemplate = kRoomTemplate;
    std::string activeRoomTemplate = kActiveRoomTemplate;
    engine::Handle<engine::Object> roomsParent;
    engine::Handle<engine::Object> activeRoomsParent;
    engine::Handle<engine::Button> createRoom;
    engine::Handle<engine::Button> joinRoom;
    engine::Handle<engine::Button> spectatingRoom;
    engine::Handle<engine::Button> closeRoom;
    engine::Handle<engine::InputField> joinPasswordInput;
    engine::Handle<engine::InputField> createPasswordInput;
    engine::Handle<engine::Text> playerName;
    engine::Handle<engine::Text> playerId;
    engine::Handle<engine::Text> currentSelectRoom;
    engine::Handle<engine::Object> closeSpectator; // shown while spectating

    void DisplayArenaSearch(bool active);
    // Shows or hides the lobby, with the signed-in player's name and id.
    void DisplayRooms(bool active);
    // Replaces the open-rooms rows, one per room in list order; the selection stays.
    void DisplayRooms(const std::vector<protocol::RoomData>& rooms);
    void DisplayActiveRooms(const std::vector<protocol::ActiveRoomData>& rooms);

    void SetRoomId(const std::string& selectedRoomId, const std::string& roomName);
    void SetRoomGuid(const std::string& selectedRoomGuid);
    const std::string& SelectedRoomId() const { return selectedRoomId; }
    const std::string& SelectedRoomGuid() const { return selectedRoomGuid; }

    void UpdateTipsTerm(const std::string& newTip);
    const std::string& TipTerm() const { return tipTerm; }
    void OverRideCloseButton();

    // Each replaces the button's earlier listeners. Cancel and close run action and then mark the game
    // as ended, so the disconnection that follows offers no reconnection.
    void AssignCancelMatchmaking(std::function<void()> action);
    void AssignCreateRoom(std::function<void(const std::string&)> action);
    void AssignJoinRoom(std::function<void(const std::string&, const std::string&)> action);
    // Needs a running room chosen first; otherwise the pop-up says so and nothing is sent.
    void AssignSpecatingRoom(std::function<void(const std::string&)> action);
    void AssignCloseRoom(std::function<void()> action);

    // The search panel, the lobby and the spectator's close button under parent, all hidden.
    static ArenaView& Build(engine::Object& parent);

private:
    std::string selectedRoomId;
    std::string selectedRoomGuid;
    std::string tipTerm;
};

} // namespace game
