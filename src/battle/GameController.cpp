#include "battle/GameController.h"

#include "engine/Object.h"
#include "engine/Scene.h"

namespace game {

void GameController::Awake() {
    ClaimInstance(engine::InstancePolicy::KeepLast, false);
}

void GameController::OnDestroy() {
    ReleaseInstance();
}

GameController& GameController::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("GameController");
    auto& controller = root.AddComponent<GameController>();
    controller.grid = engine::Handle<engine::Object>(&root.AddChild("Grid"));
    return controller;
}

} // namespace game
