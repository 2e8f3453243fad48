/*
 * Fills and builds one lobby row for a room. Build creates the two texts and wires the button to
 * Join, and Setup later supplies the room's data and the action. Join passes the stored id and
 * name to that action, or does nothing while none is set.
 */
#include "community/RoomView.h"

#include "engine/Object.h"
#include "engine/UiBuild.h"

#include <fmt/format.h>

namespace game {

void RoomView::Setup(const protocol::RoomData& roomData, ApplyAction action) {
    roomName = roomData.playerName.value_or("");
    if (engine::Text* name = playerName.Get())
        name->text = roomName;
    // The capacity is fixed in the text: one player reads "1/2".
    if (engine::Text* count = numberOfPlayers.Get())
        count->text = fmt::format("{}/2", roomData.numberOfPlayers);
    playerId = roomData.playerId.value_or("");
    onApply = std::move(action);
}

void RoomView::Join() {
    if (onApply)
        onApply(playerId, roomName);
}

RoomView& RoomView::Build(engine::Object& root) {
    auto& row = root.AddComponent<RoomView>();
    row.playerName = engine::Handle<engine::Text>(&engine::MakeText(root, "PlayerName", ""));
    row.numberOfPlayers = engine::Handle<engine::Text>(&engine::MakeText(root, "NumberOfPlayers", ""));
    engine::MakeButton(root, "SelectButton", "Select")
        .onClick.AddPersistentListener(engine::Wire(&row, &RoomView::Join));
    return row;
}

} // namespace game
