#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "protocol/Enumerations.h"
#include "protocol/LevelDetails.h"

#include <cstdint>
#include <string>

namespace engine {
class Button;
class Image;
class Object;
class Text;
class Toggle;
} // namespace engine

namespace game {

class LevelSelectionLogic;

// The map's stage panel: the stage number, its enemies with their statistics, the limited supply and the
// extra drop of the stage, the food cost, the hard-mode switch where the map offers it, and the start
// that asks the backend for a Stage battle. The panel checks only the food it can see; the backend takes
// the food and refuses what it does not admit, which the pop-up then says.
class LevelPanel : public engine::Behaviour {
public:
    static constexpr std::int32_t kFoodCost = 5;
    static constexpr std::int32_t kHardFoodCost = 10;
    // Enemies' levels as the preview counts them.
    static constexpr std::int32_t kHardEnemyLevel = 5;
    static constexpr const char* kNotEnoughFood = "You don't have enough food";
    static constexpr const char* kDropFormat = "{0}/{1} Halving: {2}";
    static constexpr const char* kMonster = "Monster";
    static constexpr const char* kEnemyTemplate = "EnemyInfo";

    engine::Handle<engine::Object> panel;
    engine::Handle<engine::Button> closeButton;
    engine::Handle<engine::Text> levelNumber;
    engine::Handle<engine::Object> clearedRewared;
    engine::Handle<engine::Button> startButton;
    engine::Handle<engine::Text> foodCost;
    engine::Handle<engine::Toggle> hardModeToggle;
    engine::Handle<LevelSelectionLogic> levelManager;
    std::string PurpleStars = "PurpleStars";
    std::string oneStarSprite = "OneStar";
    std::string twoStarSprite = "TwoStars";
    std::string threeStarSprite = "ThreeStars";
    engine::Handle<engine::Text> dropData;
    std::string enemyInfo = kEnemyTemplate;
    engine::Handle<engine::Object> enemyParent;
    engine::Handle<engine::Button> nftButton;
    std::string emptySprite = "EmptySlot";
    engine::Handle<engine::Image> extraRewardImage;
    engine::Handle<engine::Button> extraRewardButton;
    engine::Handle<engine::Object> extraShard;
    // The stage shown, counted from 1.
    std::int32_t selectedLevel = 1;
    // How the panel was last opened.
    bool hardModeAvailable = false;
    bool isFinished = false;
    // The mode the start button asks for.
    bool hardMode = false;

    // Opens the panel for stage level (counted from 1).
    void OpenSelectedLevelPanel(std::int32_t level, bool hardModeAvailable, bool isFinished);
    // Switches between normal and hard mode: the enemies, the cost and the start button's action.
    void EnableHardMode(bool hardModeAvailable);
    // The food gate and the battle request, in normal and in hard mode.
    void EatFoodToTravel(std::int32_t level);
    void EatFoodToTravelHardMode(std::int32_t level);
    // The enemy rows of stage level (counted from 1).
    void ShowLevelEnemies(std::int32_t level, protocol::StageType stageType);
    // The drops of stage index k.
    void ShowLevelDrops(std::int32_t index);
    // The unit's attack, defence and hp grown to its level from characterName's base statistics; the
    // rest of the unit kept.
    static protocol::LevelCharacterData
    CalculateCharacterStats(const protocol::LevelCharacterData& currentData,
                            const std::string& characterName);

    void Start() override;

    // The panel under parent, hidden, and the row template it fills.
    static LevelPanel& Build(engine::Object& parent);
    static void BuildEnemyTemplate(engine::Object& root);

private:
    void StartStage(std::int32_t level, protocol::StageType stageType, std::int32_t cost);
    void RefreshFormation();
};

} // namespace game
