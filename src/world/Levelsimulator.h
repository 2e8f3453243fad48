#pragma once

#include "engine/Behaviour.h"
#include "engine/SingleInstance.h"

namespace game {

// An early debug level counter, kept for completeness: nothing of the game uses it. The copy created
// last is the instance, kept across scene loads; SaveLVL counts a level and stores the count in the
// preference "LVLSave".
class Levelsimulator : public engine::Behaviour, public engine::SingleInstance<Levelsimulator> {
public:
    static constexpr const char* kSaveKey = "LVLSave";
    static constexpr const char* kTemplate = "World/Levelsimulator";

    int levelNumber = 0;

    void Awake() override { ClaimInstance(engine::InstancePolicy::KeepLast, true); }

    // The instance's count; 0, and setting does nothing, without an instance.
    static int LevelNumber();
    static void SetLevelNumber(int level);

    void SaveLVL();

    static void BuildTemplate(engine::Object& root);
};

} // namespace game
