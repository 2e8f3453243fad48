/*
 * Forwards each call to the current engine's resource loader and keeps no copy here.
 */
#include "core/EnemieDatabase.h"

#include "engine/Engine.h"
#include "engine/Resources.h"

namespace game {

engine::Result<EnemieDatabase> EnemieDatabase::Load() {
    return engine::Engine::Current().resources().Load<EnemieDatabase>(kAssetPath);
}

} // namespace game
