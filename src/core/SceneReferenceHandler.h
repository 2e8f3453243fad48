#pragma once

#include "engine/Behaviour.h"
#include "engine/SingleInstance.h"

#include <functional>
#include <string>
#include <vector>

namespace game {

// A named list of actions wired on a scene.
struct SceneActionModel {
    std::string actionName;
    std::vector<std::function<void()>> action;
};

// Lets code trigger what a scene wired under a name ("OpenFormation", "OpenArenaLeaderboard") without
// knowing the scene's objects. The one created last is the instance.
class SceneReferenceHandler : public engine::Behaviour, public engine::SingleInstance<SceneReferenceHandler> {
public:
    std::vector<SceneActionModel> referenceObjects;

    void Awake() override { ClaimInstance(engine::InstancePolicy::KeepLast, false); }
    void OnDestroy() override { ReleaseInstance(); }

    // Runs the actions of the first entry named name; an unknown name does nothing. An action that
    // throws is logged and ends the run of that list.
    void ActiveObject(const std::string& name);
};

} // namespace game
