#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "missions/BattlePassViewObject.h"
#include "world/SanctumRecords.h"

#include <functional>
#include <vector>

namespace engine {
class Button;
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// One tier of the sanctum pass: the entries it needs, its reward cell, its bar and its claim button.
class BattlePassItemSOMView : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "World/BattlePassItemSOM";

    engine::Handle<engine::Text> tier;
    BattlePassViewObject battlePassViewObject;
    engine::Handle<engine::Image> expFill;
    engine::Handle<engine::Image> emptyBar;
    std::vector<BattlePassBars> battlePassBars;
    engine::Handle<engine::Button> claimButton;

    void Setup(float tierValue, bool currentTier, bool claimed, float amountOfEntry, bool endPoint,
               const BattlePassSOMItem& battlePassSOMItem, std::function<void()> onClaim);
    // After a refused or failed claim: the tier can be claimed again.
    void RestoreClaim();

    static void BuildTemplate(engine::Object& root);
};

} // namespace game
