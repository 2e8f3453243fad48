#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "world/SanctumRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Object;
class Scene;
class Text;
class ToggleGroup;
} // namespace engine

namespace game {

class BattlePassItemSOMView;
class PuzzleButton;
class PuzzleUnlockWindow;
class SOMShopItemView;
struct BuyRequest;

// The underworld screen (the added scene "UnderworldPanel"): the row of underworld levels, cleared,
// bought, for sale or out of reach, their purchase with orbs and their start; and the sanctum of
// mysteries on the same screen: its highest level, the day's entries with the daily and weekly
// countdowns, the week's pass of tiers with their claims, the shop and the sanctum's start.
class UnderworldManager : public engine::Behaviour {
public:
    static constexpr const char* kSceneName = "UnderworldPanel";
    static constexpr const char* kSpiritCoin = "SpiritCoin";
    static constexpr const char* kSanctumKey = "SanctumKey";
    static constexpr const char* kSanctumStatistic = "SOM";
    static constexpr const char* kSOMShopKey = "SOMShop";
    static constexpr const char* kBuySOMShop = "BuySOMShop";
    static constexpr const char* kClaimSOMBattleItem = "ClaimSOMBattleItem";

    // The level part.
    engine::Handle<engine::Button> startLevel;
    engine::Handle<engine::Text> levelNameObject;
    engine::Handle<engine::Text> levelDescriptionObject;
    std::string levelNameTerm;        // the term levelNameObject shows
    std::string levelDescriptionTerm; // the term levelDescriptionObject shows
    std::vector<engine::Handle<engine::Text>> ownedOrbs;
    engine::Handle<engine::Object> puzzleLevelsParent;
    engine::Handle<engine::Object> rewards;
    engine::Handle<engine::Object> clearLoot;
    engine::Handle<engine::Object> clearedIcon;
    engine::Handle<PuzzleUnlockWindow> unlockLevelWindow;
    std::string puzzleButton; // the level button's template
    engine::Handle<engine::ToggleGroup> toggleGroup;
    std::int32_t lastClickedLevel = 0;
    engine::Handle<PuzzleButton> lastClickedButton;

    // The sanctum part.
    engine::Handle<engine::Text> highestLevel;
    std::string sOMShopItemView; // the shop offer's template
    engine::Handle<SOMShopItemView> orbTradeItemView;
    engine::Handle<engine::Object> resourcesShopParent;
    engine::Handle<engine::Object> weaponsShopParent;
    engine::Handle<engine::Text> ownedCoins;
    engine::Handle<engine::Text> ownedKeys;
    engine::Handle<engine::Text> freeEntry;
    engine::Handle<engine::Text> remainTime;
    engine::Handle<engine::Text> remainWeeklyTime;
    engine::Handle<engine::Object> rewardParents;
    std::string battlePassItemSOMView; // the tier's template
    PersonalSOMEntry personalSOMEntry;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void SetLastClick(std::int32_t level, std::int32_t cost, const std::string& levelName,
                      const std::string& levelDesc, bool activeRewards, PuzzleButton* button);
    void UnlockLevel(std::int32_t level, std::int32_t cost, PuzzleButton* button);
    void UpdateOrbs();
    void LoadPuzzleScene();

    void BuyItem(const BuyRequest& buyRequest);
    void OnClaimClicked(std::int32_t index, std::int32_t amount, const std::string& itemName);
    void LoadSanctumOfMysteries();
    void ClosePanel();

    // The tier views of the pass, in tier order.
    const std::vector<engine::Handle<BattlePassItemSOMView>>& tierViews() const { return tierViews_; }
    // What the countdowns write with the present UTC time: the daily "{0}H: {1}M: {2}S" and the weekly
    // one with the days; at zero they reset as the backend will.
    void TickDaily();
    void TickWeekly();

    static void Build(engine::Scene& scene);

private:
    void BuildSanctumShop();
    void LoadSanctumStatistic();
    void LoadSanctumEntry();
    void ApplyEntry(const std::string* stored);
    void BuildPass();
    engine::Routine UpdateTime();
    engine::Routine UpdateWeeklyTime();
    void ShowStartLevel();

    engine::EventToken inventoryToken_{};
    bool listening_ = false;
    bool countdownsRunning_ = false;
    std::vector<engine::Handle<BattlePassItemSOMView>> tierViews_;
};

// The rewards pop-up with one line: the picture of itemId (its game sprite, else its icon), the name
// and the amount. Nothing for an empty item id.
void ShowOneReward(const std::string& itemId, const std::string& name, std::int32_t amount);

} // namespace game
