#include "heroes/PlayerInventory.h"

#include "engine/Statics.h"

namespace game {

namespace {
engine::Static<std::vector<protocol::Icon>> playerProfilePictures;
engine::Static<std::vector<platform::backend::ItemInstance>> playerProfileFrames;
} // namespace

const std::vector<protocol::Icon>& PlayerInventory::PlayerProfilePictures() {
    return *playerProfilePictures;
}

const std::vector<platform::backend::ItemInstance>& PlayerInventory::PlayerProfileFrames() {
    return *playerProfileFrames;
}

} // namespace game
