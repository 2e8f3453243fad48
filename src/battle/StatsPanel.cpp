#include "battle/StatsPanel.h"

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/UiBuild.h"

namespace game {

void StatsPanel::Start() {
    engine::SceneManager& scenes = engine::Engine::Current().scenes();
    skillPanel = scenes.FindObject(kSkillPanelName);
    statsPanel = scenes.FindObject(kStatsPanelName);
}

// The skill panel goes out 3 units deeper than it comes back, so it ends further along the depth axis
// after each round trip; that is how the scenes that carry it were laid out.
void StatsPanel::HideShowPanel() {
    const float side = isShown ? -1.0f : 1.0f;
    engine::Tween::MoveBy(gameObject(), {side * 3.45f, 0, 0}, 1.4);
    if (engine::Object* stats = statsPanel.Get())
        engine::Tween::MoveBy(*stats, {side * 3.2f, 0, 0}, 1);
    if (engine::Object* skills = skillPanel.Get())
        engine::Tween::MoveBy(*skills, {side * 3.5f, 0, isShown ? 3.0f : 0.0f}, 1.4);
    isShown = !isShown;
}

StatsPanel& StatsPanel::Build(engine::Object& root) {
    engine::MakeText(root, "Title", "Stats");
    return root.AddComponent<StatsPanel>();
}

} // namespace game
