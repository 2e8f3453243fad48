/*
 * Fills a room row and reports its choice: Build creates the texts and wires the button to Join,
 * Setup stores the room's id and callback, and Join passes that id to the callback.
 */
#include "community/RoomActiveView.h"

#include "engine/Object.h"
#include "engine/UiBuild.h"

#include <fmt/format.h>

namespace game {

void RoomActiveView::Setup(const protocol::ActiveRoomData& roomData, ApplyAction action) {
    if (engine::Text* info = infoData.Get())
        info->text = roomData.playerOneName.value_or("") + " Vs " + roomData.playerTwoName.value_or("");
    // A missing id becomes an empty string, which Join would pass on as it is.
    roomId = roomData.roomGuid.value_or("");
    if (engine::Text* count = numberOfPlayers.Get())
        count->text = fmt::format("{}/2", roomData.numberOfPlayers);
    onApply = std::move(action);
}

// A press before Setup, or with an empty action, does nothing.
void RoomActiveView::Join() {
    if (onApply)
        onApply(roomId);
}

RoomActiveView& RoomActiveView::Build(engine::Object& root) {
    auto& row = root.AddComponent<RoomActiveView>();
    row.infoData = engine::Handle<engine::Text>(&engine::MakeText(root, "InfoData", ""));
    row.numberOfPlayers = engine::Handle<engine::Text>(&engine::MakeText(root, "NumberOfPlayers", ""));
    engine::MakeButton(root, "WatchButton", "Select")
        .onClick.AddPersistentListener(engine::Wire(&row, &RoomActiveView::Join));
    return row;
}

} // namespace game
