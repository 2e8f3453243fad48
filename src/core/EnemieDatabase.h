#pragma once

#include "engine/Json.h"
#include "engine/Result.h"

#include <string>
#include <vector>

namespace game {

// The base values of the enemies and the multipliers their levels scale them by. Content: the asset
// at kAssetPath.
struct EnemieDatabase {
    static constexpr const char* kAssetPath = "Data/EnemieDatabase.json";

    struct EnemyData {
        std::string enemyName;
        float hpMultiplier = 1;
        float atkMultiplier = 1;
        float defMultiplier = 1;
        float costMultiplier = 1;
        std::string unitIcon; // sprite name
        int baseAtk = 0;
        int baseDef = 0;
        int baseHp = 0;

        int GetBaseHP() const { return baseHp; }
        int GetBaseAtk() const { return baseAtk; }
        int GetBaseDef() const { return baseDef; }
    };

    std::vector<EnemyData> enemiesData;

    // The asset of the current engine's resources; a missing or malformed asset is an error value.
    static engine::Result<EnemieDatabase> Load();
};

RECORD_JSON(EnemieDatabase::EnemyData, enemyName, hpMultiplier, atkMultiplier, defMultiplier, costMultiplier,
            unitIcon, baseAtk, baseDef, baseHp)
RECORD_JSON(EnemieDatabase, enemiesData)

} // namespace game
