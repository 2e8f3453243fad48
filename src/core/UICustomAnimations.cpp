/*
 * Plays tweens that bring an interface object in from a short distance away, or punch the scale of
 * its children. Awake handles the motions that run once and OnEnable those that repeat on each
 * showing, both reading the switches at that moment. One of the repeated motions also starts a
 * routine that hides the object again.
 */
#include "core/UICustomAnimations.h"

#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/UiBuild.h"

namespace game {

void UICustomAnimations::Awake() {
    const engine::Vector3 at = transform().localPosition;
    // An object at y 5 gets 7 as its top start and 3 as its bottom one.
    objectVectorThreeTop = at + engine::Vector3{0, kEntranceDistance, 0};
    objectVectorThreeBottom = at - engine::Vector3{0, kEntranceDistance, 0};
    if (topHud)
        engine::Tween::MoveFrom(gameObject(), objectVectorThreeTop, kEntranceSeconds);
    if (BottomHud)
        engine::Tween::MoveFrom(gameObject(), objectVectorThreeBottom, kEntranceSeconds);
}

void UICustomAnimations::OnEnable() {
    if (Window)
        PunchChildren(0.5f);
    if (missionUI) {
        MoveFromOffset({-kEntranceDistance, 0, 0}, kEntranceSeconds);
        StartRoutine(HideMission());
    }
    if (bottomParticleEffectAnimation)
        PunchChildren(0.3f);
    if (skillGem)
        MoveFromOffset({0, kEntranceDistance, 0}, kEntranceSeconds);
    if (VSBannerArena)
        MoveFromOffset({0, kEntranceDistance, 0}, kArenaBannerSeconds);
}

void UICustomAnimations::MoveFromOffset(engine::Vector3 offset, double seconds) {
    engine::Tween::MoveFrom(gameObject(), transform().localPosition + offset, seconds);
}

void UICustomAnimations::PunchChildren(float amount) {
    engine::Object& object = gameObject();
    for (std::size_t i = 0; i < object.childCount(); ++i)
        engine::Tween::PunchScale(object.child(i), {amount, amount, amount}, kPunchSeconds);
}

// The wait starts with the motion, so the object goes one second after it was shown.
engine::Routine UICustomAnimations::HideMission() {
    co_await engine::WaitForSeconds{kMissionShownSeconds};
    // Deactivating the object also ends this routine, and the next showing starts a fresh wait.
    gameObject().SetActive(false);
}

UICustomAnimations& UICustomAnimations::Build(engine::Object& root) {
    engine::MakeText(root, "Label", "");
    return root.AddComponent<UICustomAnimations>();
}

} // namespace game
