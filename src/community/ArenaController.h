#pragma once

#include "engine/Behaviour.h"
#include "engine/SingleInstance.h"

namespace game {

// The arena panel's service. Instance is set only while the panel exists. For now it offers the chest
// cooldown hook that the inventory refresh calls for a cooldown item; the panel itself comes with the
// arena area.
class ArenaController : public engine::Behaviour, public engine::SingleInstance<ArenaController> {
public:
    static constexpr const char* kDecreaseChestCooldown = "DecreaseChestCooldown";

    void Awake() override { ClaimInstance(engine::InstancePolicy::KeepFirst, false); }
    void OnDestroy() override { ReleaseInstance(); }

    // Asks the backend to shorten the chest cooldown (hosted function, under the loading overlay).
    void DecreaseChestCooldown();
};

} // namespace game
