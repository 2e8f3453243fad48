/*
 * Attaches one arrow object to a named control and sends it home when there is none.
 * UpdateArrowTarget moves the arrow under the control, places it and shows its image; ResetArrow
 * hides the image, goes back to defaultParent and clears the stored target. Showing and hiding
 * switch the image's object, not the controller's own.
 */
#include "world/PointingArrowController.h"

#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/UiBuild.h"
#include "world/HighlightHandler.h"

namespace game {

namespace {

constexpr float kArrowOffsetX = 50;
constexpr float kArrowOffsetY = 100;
constexpr float kArrowAngle = 70;

} // namespace

void PointingArrowController::UpdateArrowTarget(const std::string& arrowTarget, bool up) {
    if (arrowTarget.empty()) {
        ResetArrow();
        return;
    }
    engine::Object* target = HighlightHandler::GetSceneTarget(arrowTarget);
    // A name that finds nothing must reset too, or the arrow would stay on the control it pointed
    // at before.
    if (!target) {
        ResetArrow();
        return;
    }
    gameObject().SetParent(target);
    // Beside the control, tilted towards it from below or from above.
    engine::Transform& transform = gameObject().transform();
    // Set after the reparenting because these values are relative to the new parent: up gives (50,
    // 100) at 70 degrees, otherwise (50, -100) at -70.
    transform.localScale = engine::Vector3::One();
    transform.localPosition = {kArrowOffsetX, up ? kArrowOffsetY : -kArrowOffsetY, 0};
    transform.localEulerAngles = {0, 0, up ? kArrowAngle : -kArrowAngle};
    // Its own canvas draws it above the screen it points into.
    if (auto* canvas = gameObject().GetComponent<engine::Canvas>())
        canvas->sortingLayerName = kSortingLayer;
    target_ = arrowTarget;
    up_ = up;
    if (engine::Image* image = arrowImage.Get())
        image->gameObject().SetActive(true);
}

void PointingArrowController::ResetArrow() {
    if (engine::Image* image = arrowImage.Get())
        image->gameObject().SetActive(false);
    if (engine::Object* home = defaultParent.Get())
        gameObject().SetParent(home);
    target_.clear();
    up_ = false;
}

PointingArrowController& PointingArrowController::Build(engine::Object& parent) {
    engine::Object& arrow = parent.AddChild("Arrow");
    arrow.AddComponent<engine::Canvas>();
    auto& controller = arrow.AddComponent<PointingArrowController>();
    controller.arrowImage = &engine::MakeImage(arrow, "ArrowImage", "arrow");
    controller.defaultParent = &parent;
    // Comes last because the reset works through both handles set above.
    controller.ResetArrow();
    return controller;
}

} // namespace game
