#pragma once

#include "engine/Behaviour.h"

#include <string>

namespace engine {

// The root of a panel or overlay; sortingOrder orders whole panels (higher is drawn on top).
class Canvas : public Behaviour {
public:
    int sortingOrder = 0;
    // The named layer the panel is drawn in ("UI+" draws above the screens); empty: the default one.
    std::string sortingLayerName;
    // How much larger than its reference layout the panel is drawn (pinch zoom of a whole panel).
    float scaleFactor = 1;
};

} // namespace engine
