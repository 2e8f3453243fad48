#include "world/LevelSelectionLogic.h"

#include "engine/Statics.h"

namespace game {

namespace {
engine::Static<std::int32_t> selectedTheme;
} // namespace

std::int32_t& LevelSelectionLogic::SelectedTheme() {
    return *selectedTheme;
}

} // namespace game
