#include "missions/DailyMissionMaster.h"

#include "engine/Object.h"
#include "engine/Scene.h"

namespace game {

DailyMissionMaster& DailyMissionMaster::Build(engine::Scene& scene) {
    return scene.CreateObject("DailyMissionMaster").AddComponent<DailyMissionMaster>();
}

} // namespace game
