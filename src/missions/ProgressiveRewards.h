#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/SingleInstance.h"

namespace engine {
class Object;
} // namespace engine

namespace game {

// The town's day-counter login gifts. So far only its prize panel, which the tutorials wait for while it
// is shown; the gifts themselves come with the dailies. The first one is the instance, a later copy
// removes itself.
class ProgressiveRewards : public engine::Behaviour, public engine::SingleInstance<ProgressiveRewards> {
public:
    static ProgressiveRewards* instance() { return Instance(); }

    engine::Handle<engine::Object> prizePanel;

    // Whether the instance's prize panel is on screen; false without one.
    static bool PrizePanelShown();

    void Awake() override;
    void OnDestroy() override;
};

} // namespace game
