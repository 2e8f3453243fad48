#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/SingleInstance.h"
#include "engine/Vector.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Object;
class ScrollRect;
} // namespace engine

namespace game {

// A per-building correction of where the town scrolls to when it points at that building.
struct BuildingsHighlightOffset {
    engine::Handle<engine::Object> building;
    engine::Vector2 offset;
};

// The town's way of pointing at a building: the town scrolls to it, a dark panel covers the rest and
// only the building stays above it. It also holds the one lookup of a scene target by name, which the
// tutorials' arrow uses in every scene. One per town scene; a second copy destroys itself.
class HighlightHandler : public engine::Behaviour, public engine::SingleInstance<HighlightHandler> {
public:
    static constexpr double kScrollSeconds = 0.5;

    static HighlightHandler* Instance() { return SingleInstance::Instance(); }

    engine::Handle<engine::Object> blackPanel;
    // The panel scene the tutorials open for the formation.
    std::string formationPanel;
    engine::Handle<engine::ScrollRect> townScrollRect;
    engine::Handle<engine::Object> townContentPanel;
    std::vector<BuildingsHighlightOffset> buildingsHighlightOffsets;

    // The first object of the active scene, then of its panels in load order, named refName; a name of
    // two parts joined by a slash ("Button/Arena") names the object of the first part whose parent bears
    // the second. Null, logged, when there is none.
    static engine::Object* GetSceneTarget(std::string_view refName);
    static engine::Object* GetSceneTarget(std::string_view name, std::string_view parentName);

    // Scrolls the town to the target and dims everything but it; a name without a target is logged and
    // dims nothing.
    void HighlightBuilding(const std::string& buildingName);
    // Scrolls the content, linearly over kScrollSeconds, so that the target comes where the content's
    // origin was, less the building's offset.
    void CenterOnBuilding(engine::Object& targetBuilding);
    void OpenFormationPanel();
    void HideHighlight();

    void Awake() override;
    void OnDestroy() override;
};

} // namespace game
