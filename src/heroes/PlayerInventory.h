#pragma once

#include "platform/backend/BackendTypes.h"
#include "protocol/PlayerRecords.h"

#include <vector>

namespace game {

// The item service: the item catalogue, the player's items and the owned profile pictures, frames and
// emotes. For now it holds only the owned pictures and frames, which the profile store looks up; the
// item model fills them.
class PlayerInventory {
public:
    // The player's owned profile pictures.
    static const std::vector<protocol::Icon>& PlayerProfilePictures();
    // The player's owned profile frame items.
    static const std::vector<platform::backend::ItemInstance>& PlayerProfileFrames();
};

} // namespace game
