#include "missions/ProgressiveRewards.h"

#include "engine/Object.h"

namespace game {

bool ProgressiveRewards::PrizePanelShown() {
    const ProgressiveRewards* gifts = instance();
    const engine::Object* panel = gifts ? gifts->prizePanel.Get() : nullptr;
    return panel && panel->activeInHierarchy();
}

void ProgressiveRewards::Awake() {
    ClaimInstance(engine::InstancePolicy::KeepFirst, false);
}

void ProgressiveRewards::OnDestroy() {
    ReleaseInstance();
}

} // namespace game
