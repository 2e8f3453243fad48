#include "world/LevelPanel.h"

#include "engine/UiBuild.h"

namespace game {

void LevelPanel::OpenSelectedLevelPanel(std::int32_t level, bool hardMode, bool finished) {
    selectedLevel = level;
    hardModeAvailable = hardMode;
    isFinished = finished;
    engine::Show(panel, true);
}

} // namespace game
