#pragma once

#include <cstdint>

namespace game {

// The campaign map's controller. For now it holds the chapter the map scrolls to when it opens: a Stage
// battle writes the index of the background it chose, so the next visit shows that chapter. Static state
// that survives scene changes; main thread only.
class LevelSelectionLogic {
public:
    // The chapter index, from 0, that the map scrolls to; -1 when the last Stage battle had no background.
    static std::int32_t& SelectedTheme();
};

} // namespace game
