#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "protocol/RoomData.h"

#include <functional>
#include <string>

namespace engine {
class Object;
class Text;
} // namespace engine

namespace game {

// One row of the lobby's open rooms: the owner's name and the player count; its button chooses the room.
class RoomView : public engine::Behaviour {
public:
    using ApplyAction = std::function<void(const std::string& playerId, const std::string& roomName)>;

    engine::Handle<engine::Text> playerName;
    engine::Handle<engine::Text> numberOfPlayers;

    void Setup(const protocol::RoomData& roomData, ApplyAction onApply);
    // The row's button.
    void Join();

    const std::string& PlayerId() const { return playerId; }
    const std::string& RoomName() const { return roomName; }

    // The contents of the template "Arena/RoomView".
    static RoomView& Build(engine::Object& root);

private:
    std::string playerId;
    std::string roomName;
    ApplyAction onApply;
};

} // namespace game
