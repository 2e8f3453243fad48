#pragma once

#include "engine/Json.h"
#include "engine/Result.h"
#include "protocol/Enumerations.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Resources;
}

namespace game {

// What reaching a player level once gave: a hero, an item, a building.
struct LevelUpRewardData {
    std::int32_t level = 0;
    protocol::HeroClass hero = protocol::HeroClass::None;
    std::string item;
    std::string building;
};
RECORD_JSON(LevelUpRewardData, level, hero, item, building)

// An early asset of level-up rewards, kept for completeness: nothing of the game reads it (the title
// data's "LevelUpRewardInfo", which the login reads, is not used either).
struct LevelUpRewardInfo {
    static constexpr std::string_view kAssetPath = "Data/LevelUpRewardInfo";

    std::vector<LevelUpRewardData> _rewardData;

    static engine::Result<LevelUpRewardInfo> Load(engine::Resources& resources,
                                                  std::string_view path = kAssetPath);
};
RECORD_JSON(LevelUpRewardInfo, _rewardData)

} // namespace game
