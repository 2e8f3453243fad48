#include "world/PuzzleMaster.h"

#include "engine/Object.h"
#include "engine/Scene.h"

namespace game {

PuzzleMaster& PuzzleMaster::Build(engine::Scene& scene) {
    return scene.CreateObject("PuzzleMaster").AddComponent<PuzzleMaster>();
}

} // namespace game
