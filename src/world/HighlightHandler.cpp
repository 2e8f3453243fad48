/*
 * Finds scene objects by name and points at a town building by scrolling to it and dimming its
 * siblings. HighlightBuilding looks the target up, has CenterOnBuilding start the scroll, then
 * places the dark panel and the target last among their siblings. The lookup is static and needs
 * no handler in the scene, while the highlight relies on the handles the town's builder fills in.
 * A missing target, panel or scroll view is logged and that step is left out.
 */
#include "world/HighlightHandler.h"

#include "core/LoadingManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ScrollRect.h"
#include "engine/Tween.h"
#include "engine/UiBuild.h"

#include <cmath>

namespace game {

namespace {

constexpr const char* kMissingTarget = "Assign a scene target for the object ";

// Depth-first search that tests an object before its children, so the first match in hierarchy
// order wins among duplicates. An empty parentName accepts any parent; otherwise the direct parent
// must match, which a root object cannot satisfy. Whether an object is active is not checked.
engine::Object* FindNamed(engine::Object& object, std::string_view name, std::string_view parentName) {
    if (object.name() == name &&
        (parentName.empty() || (object.parent() && object.parent()->name() == parentName)))
        return &object;
    for (std::size_t i = 0; i < object.childCount(); ++i)
        if (engine::Object* found = FindNamed(object.child(i), name, parentName))
            return found;
    return nullptr;
}

engine::Object* FindInScene(const engine::Scene& scene, std::string_view name, std::string_view parentName) {
    for (std::size_t i = 0; i < scene.rootCount(); ++i)
        if (engine::Object* found = FindNamed(scene.root(i), name, parentName))
            return found;
    return nullptr;
}

// A point in the local space of view (its position and scale; the town does not turn).
engine::Vector2 InViewSpace(const engine::Object& view, engine::Vector3 world) {
    const engine::Vector3 origin = view.transform().position();
    const engine::Vector3 scale = view.transform().lossyScale();
    // An axis scaled to almost nothing is left undivided, which avoids infinite or undefined
    // positions.
    const auto local = [](float value, float by) { return std::fabs(by) > 1e-6f ? value / by : value; };
    return {local(world.x - origin.x, scale.x), local(world.y - origin.y, scale.y)};
}

} // namespace

engine::Object* HighlightHandler::GetSceneTarget(std::string_view refName) {
    // "Button/Arena" splits at index 6 into the name "Button" and the parent "Arena". Without a
    // slash, substr up to npos keeps the whole string as the name. Only the first slash splits.
    const std::size_t slash = refName.find('/');
    const std::string_view name = refName.substr(0, slash);
    const std::string_view parentName =
        slash == std::string_view::npos ? std::string_view{} : refName.substr(slash + 1);
    auto& scenes = engine::Engine::Current().scenes();
    engine::Object* found = FindInScene(scenes.activeScene(), name, parentName);
    // The active scene was searched above, so it is skipped here; the loop stops at the first
    // scene with a match.
    for (std::size_t i = 0; !found && i < scenes.sceneCount(); ++i)
        if (const engine::Scene& panel = scenes.sceneAt(i); &panel != &scenes.activeScene())
            found = FindInScene(panel, name, parentName);
    if (!found)
        engine::Log::Error("{}{}", kMissingTarget, refName);
    return found;
}

// Joins the two parts into the slash form, so both overloads share one search and one error
// message.
engine::Object* HighlightHandler::GetSceneTarget(std::string_view name, std::string_view parentName) {
    if (parentName.empty())
        return GetSceneTarget(name);
    return GetSceneTarget(std::string(name) + "/" + std::string(parentName));
}

void HighlightHandler::HighlightBuilding(const std::string& buildingName) {
    engine::Object* target = GetSceneTarget(buildingName);
    if (!target)
        return;
    // Scrolling comes before the panel check, so a town without a panel still brings the building
    // into view.
    CenterOnBuilding(*target);
    engine::Object* panel = blackPanel.Get();
    if (!panel) {
        engine::Log::Error("The town has no dark panel to highlight {} with", buildingName);
        return;
    }
    // The panel goes among the target's siblings, directly under it: everything drawn before it is dimmed.
    if (target->parent() && panel->parent() != target->parent())
        panel->SetParent(target->parent());
    // Both moves are needed, in this order. Siblings A, target, B, panel become A, B, panel,
    // target: A and B are covered and the target is drawn on top.
    panel->SetAsLastSibling();
    target->SetAsLastSibling();
    panel->SetActive(true);
}

void HighlightHandler::CenterOnBuilding(engine::Object& targetBuilding) {
    engine::Object* content = townContentPanel.Get();
    engine::ScrollRect* scroll = townScrollRect.Get();
    if (!content || !scroll) {
        engine::Log::Error("The town has no scrolled content to bring {} into view", targetBuilding.name());
        return;
    }
    const engine::Object& view = scroll->gameObject();
    engine::Vector2 offset;
    // The loop does not stop at a match, so the last entry for a building counts.
    for (const BuildingsHighlightOffset& entry : buildingsHighlightOffsets)
        if (entry.building.Get() == &targetBuilding)
            offset = entry.offset;
    const engine::Vector2 contentAt = InViewSpace(view, content->transform().position());
    const engine::Vector2 targetAt = InViewSpace(view, targetBuilding.transform().position());
    // Moves the content by the target's distance from the view's origin. With the content at x
    // -100, the target at 540 and no offset, the end is -640; the content shifts by -540 and the
    // target lands on 0. An offset of 60 would land it on -60. The result is used as a local
    // position, so the content has to be a direct child of the view.
    const engine::Vector3 end{contentAt.x - targetAt.x - offset.x, contentAt.y - targetAt.y - offset.y,
                              content->transform().localPosition.z};
    // A scroll still running from an earlier highlight would pull the content towards its own end
    // point.
    engine::Tween::CancelAll(*content);
    engine::Tween::MoveTo(*content, end, kScrollSeconds).SetEase(engine::Ease::Linear);
}

void HighlightHandler::OpenFormationPanel() {
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Open(formationPanel);
    else
        engine::Log::Error("No loading service to open {}", formationPanel);
}

// Hides only the panel; the scroll position and the changed sibling order stay as
// HighlightBuilding left them.
void HighlightHandler::HideHighlight() {
    engine::Show(blackPanel, false);
}

void HighlightHandler::Awake() {
    ClaimInstance(engine::InstancePolicy::KeepFirst, false);
}

void HighlightHandler::OnDestroy() {
    ReleaseInstance();
}

} // namespace game
