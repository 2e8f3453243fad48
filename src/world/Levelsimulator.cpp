/*
 * Keeps a debug level count on one instance, which the static accessors look up at each call. Only
 * SaveLVL writes it to the preferences.
 */
#include "world/Levelsimulator.h"

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Prefs.h"

namespace game {

int Levelsimulator::LevelNumber() {
    const Levelsimulator* simulator = Instance();
    return simulator ? simulator->levelNumber : 0;
}

void Levelsimulator::SetLevelNumber(int level) {
    if (Levelsimulator* simulator = Instance())
        simulator->levelNumber = level;
}

void Levelsimulator::SaveLVL() {
    // Counted first, so the preference holds the new level.
    ++levelNumber;
    engine::Engine::Current().prefs().SetInt(kSaveKey, levelNumber);
}

void Levelsimulator::BuildTemplate(engine::Object& root) {
    root.AddComponent<Levelsimulator>();
}

} // namespace game
