#include "world/PointingArrowController.h"

#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/UiBuild.h"

namespace game {

namespace {

engine::Object* FindNamed(engine::Object& object, std::string_view name, std::string_view parentName) {
    if (object.name() == name &&
        (parentName.empty() || (object.parent() && object.parent()->name() == parentName)))
        return &object;
    for (std::size_t i = 0; i < object.childCount(); ++i)
        if (engine::Object* found = FindNamed(object.child(i), name, parentName))
            return found;
    return nullptr;
}

// The control of the active scene of that name; with "name/parent", the one whose parent bears the second.
engine::Object* FindSceneTarget(const std::string& target) {
    const std::size_t slash = target.find('/');
    const std::string_view name = std::string_view(target).substr(0, slash);
    const std::string_view parentName =
        slash == std::string::npos ? std::string_view{} : std::string_view(target).substr(slash + 1);
    engine::Scene& scene = engine::Engine::Current().scenes().activeScene();
    for (std::size_t i = 0; i < scene.rootCount(); ++i)
        if (engine::Object* found = FindNamed(scene.root(i), name, parentName))
            return found;
    return nullptr;
}

} // namespace

void PointingArrowController::UpdateArrowTarget(const std::string& arrowTarget, bool up) {
    if (arrowTarget.empty()) {
        ResetArrow();
        return;
    }
    engine::Object* target = FindSceneTarget(arrowTarget);
    if (!target) {
        engine::Log::Error("Tutorial arrow: no control \"{}\" in the scene", arrowTarget);
        ResetArrow();
        return;
    }
    gameObject().SetParent(target);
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
    auto& controller = arrow.AddComponent<PointingArrowController>();
    controller.arrowImage = &engine::MakeImage(arrow, "ArrowImage", "arrow");
    controller.defaultParent = &parent;
    controller.ResetArrow();
    return controller;
}

} // namespace game
