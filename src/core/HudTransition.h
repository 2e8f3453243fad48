#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

#include <vector>

namespace engine {
class Object;
}

namespace game {

// The town header's entrance: it slides down into place while its shields shake, and the shields are
// hidden once the header has settled.
class HudTransition : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Widgets/HudTransition";
    static constexpr float kDrop = -150;
    static constexpr double kDropSeconds = 1.5;
    static constexpr double kShakeSeconds = 1;
    static constexpr double kFadeShildsAfter = 2;

    std::vector<engine::Handle<engine::Object>> shilds;

    void Awake() override;
    void FadeShilds();

    static HudTransition& Build(engine::Object& root);

private:
    engine::Routine HideShildsLater();
};

} // namespace game
