#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "protocol/ActiveRoomData.h"

#include <functional>
#include <string>

namespace engine {
class Object;
class Text;
} // namespace engine

namespace game {

// One row of the lobby's running rooms: the two players and the player count; its button chooses the
// room to watch.
class RoomActiveView : public engine::Behaviour {
public:
    using ApplyAction = std::function<void(const std::string& roomGuid)>;

    engine::Handle<engine::Text> infoData;
    engine::Handle<engine::Text> numberOfPlayers;

    void Setup(const protocol::ActiveRoomData& roomData, ApplyAction onApply);
    // The row's button.
    void Join();

    const std::string& RoomId() const { return roomId; }

    // The contents of the template "Arena/RoomActiveView".
    static RoomActiveView& Build(engine::Object& root);

private:
    std::string roomId;
    ApplyAction onApply;
};

} // namespace game
