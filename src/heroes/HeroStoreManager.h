#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/SingleInstance.h"
#include "heroes/HeroRecords.h"
#include "platform/backend/BackendTypes.h"
#include "protocol/Enumerations.h"
#include "protocol/UnitDetails.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class Object;
class Scene;
class Text;
} // namespace engine

namespace game {

class HeroViewHandler;
class InventoryViewHandler;

// The widgets of the hero panel's own area: the hero's splash, name, level and statistics, and the buy
// and upgrade area.
struct HeroStoreView {
    engine::Handle<engine::Object> equipmentInfoPanel;
    engine::Handle<engine::Text> gemCost, goldCost, runeCost;
    engine::Handle<engine::Text> upgradeGoldCost, upgradeRuneCost;
    std::array<engine::Handle<engine::Button>, 2> buyButtons; // [0] gems, [1] gold and runes
    engine::Handle<engine::Button> upgradeButton;
    engine::Handle<engine::Object> levelUnlock; // for a hero the store does not sell
    engine::Handle<engine::Object> upgradeVFX;
    engine::Handle<engine::Image> previewHeroIcon;
    engine::Handle<engine::Text> heroNameText, heroLevel, attackText, defenseText, healthText;
};

// The hero panel, the added scene "HeroPanel": one hero at a time with its statistics, its model and
// gear, and the player's items it could wear; from it the player buys a hero (with gems, or with gold and
// runes), upgrades an owned one, equips and unequips gear and opens the formation. The panel changes
// nothing itself: buying and upgrading go through CharactersDataManager, gear through CharactersInventory.
// One controller per open panel: a second one destroys its own object.
class HeroStoreManager : public engine::Behaviour, public engine::SingleInstance<HeroStoreManager> {
public:
    using CatalogItem = platform::backend::CatalogItem;

    static constexpr const char* kPanelName = "HeroPanel";
    static constexpr const char* kFormationAction = "OpenFormation";
    static constexpr const char* kBuyHero = "BuyHero";
    static constexpr const char* kUpgradeHero = "UpgradeHero";
    static constexpr const char* kUpgradeToken = "UpgradeToken";
    static constexpr int kHeroClassCount = 19;

    engine::Handle<HeroViewHandler> heroViewHandler;
    engine::Handle<InventoryViewHandler> inventoryViewHandler;
    HeroStoreView view;
    std::vector<HeroItem> heroesItems;
    // The two buy prices of the selected hero, rewritten at every redraw.
    std::optional<CatalogItem> gemItem;
    std::optional<CatalogItem> goldAndRuneItem;
    protocol::HeroClass selectedHero = protocol::HeroClass::Tamberlow;
    protocol::InventoryItemCategory inventoryItemCategory = protocol::InventoryItemCategory::None;
    // Splash records by hero: the first load decides while the panel is open (none: no record).
    std::map<protocol::HeroClass, std::optional<protocol::UnitDetails>> unitDetailsDic;

    static HeroStoreManager* Instance() { return SingleInstance::Instance(); }
    // The hero deal each hero's purchase unlocks.
    static const std::map<protocol::HeroClass, std::string>& heroPackages();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void SelectHero(int heroIndex);
    void SelectCategory(protocol::InventoryItemCategory category);
    // Browse the heroes from Tamberlow to Wukong, round; Alderis only through its list entry.
    void NextHero();
    void PreivousHero();
    void BuyWithGems();
    void BuyWithGoldAndRunes();
    void PurchaseToken(const std::string& tokenName);
    void Upgrade();
    void UpgradeHero();
    void UpdateStorePanel();
    void UpdatePurchaseOptions();
    void SetOptionsState(bool state, bool levelUnlockState);
    void UpdateUpgradeCost();
    void EnablePurchase();
    void OpenFormation();
    void CloseStorePanel();

    // The panel scene.
    static void BuildPanel(engine::Scene& scene);

private:
    void Redraw();
    void ShowSplash(protocol::HeroClass hero);
    void AfterPurchase(protocol::HeroClass hero);
    void AfterUpgrade(protocol::HeroClass hero);

    engine::EventToken currencyToken;
    engine::EventToken itemsToken;
    bool listening = false;
};

} // namespace game
