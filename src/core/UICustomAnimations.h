#pragma once

#include "engine/Behaviour.h"
#include "engine/Routine.h"
#include "engine/Vector.h"

namespace engine {
class Object;
}

namespace game {

// Entrance motions of interface elements, switched on per object by its scene. Several switches may be
// on together; each adds its own motion. The top and bottom bars move in once, when created; the others
// each time the object is shown.
class UICustomAnimations : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Widgets/UICustomAnimations";
    static constexpr float kEntranceDistance = 2;
    static constexpr double kEntranceSeconds = 1;
    static constexpr double kArenaBannerSeconds = 3;
    static constexpr double kPunchSeconds = 0.5;
    static constexpr double kMissionShownSeconds = 1;

    bool topHud = false;
    bool BottomHud = false;
    bool Window = false;
    bool missionUI = false;
    bool bottomParticleEffectAnimation = false;
    bool skillGem = false;
    bool VSBannerArena = false;

    // Where the bars start from, kept for the scene's own use.
    engine::Vector3 objectVectorThreeTop;
    engine::Vector3 objectVectorThreeBottom;

    void Awake() override;
    void OnEnable() override;

    // A panel with every switch off, for scenes to set.
    static UICustomAnimations& Build(engine::Object& root);

private:
    void MoveFromOffset(engine::Vector3 offset, double seconds);
    void PunchChildren(float amount);
    engine::Routine HideMission();
};

} // namespace game
