#pragma once

#include "engine/Json.h"
#include "protocol/Enumerations.h"

#include <string>
#include <vector>

namespace game {

// The prototype's skins: what each is, the token that stands for it and the hero class that wears it.
struct SkinDatabase {
    struct SkinData {
        std::string itemID;
        std::string skinName;
        std::string skinDescription;
        std::string tokenID;
        std::string itemSprite; // sprite name
        protocol::HeroClass heroClass = protocol::HeroClass::None;
    };

    std::vector<SkinData> skinData;
};

RECORD_JSON(SkinDatabase::SkinData, itemID, skinName, skinDescription, tokenID, itemSprite, heroClass)
RECORD_JSON(SkinDatabase, skinData)

} // namespace game
