/*
 * Fetches the level-up reward asset through the resource loader and hands its result, failure
 * included, to the caller.
 */
#include "world/LevelUpRewardInfo.h"

#include "engine/Resources.h"

namespace game {

engine::Result<LevelUpRewardInfo> LevelUpRewardInfo::Load(engine::Resources& resources,
                                                          std::string_view path) {
    return resources.Load<LevelUpRewardInfo>(path);
}

} // namespace game
