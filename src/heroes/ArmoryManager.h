#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "heroes/DropRate.h"
#include "heroes/InventoryItemHandler.h"
#include "protocol/InventoryItem.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Button;
class Object;
class Scene;
class Text;
class Image;
class ToggleGroup;
} // namespace engine

namespace game {

class HeroItemHandler;

// What groups item tiles: tiles with equal keys stand for the same kind of item.
struct InventoryItemKey {
    std::string itemId;
    std::int32_t count = 0;
    std::int32_t prestige = 0;
    std::string skillName;
    std::int32_t power = 0;
    bool operator==(const InventoryItemKey&) const = default;
};

// The armory, the panel scene "ArmoryPanel": the storage tab lists the weapons, rings and necklaces with
// copies no hero wears, the equipped tab those some hero wears (with the heroes), the showroom the
// limited-supply items of title data "ItemsDropRate". Spare copies melt down into magic runes through
// the "SmeltItem" script; copies a hero wears are never offered.
class ArmoryManager : public engine::Behaviour {
public:
    static constexpr const char* kSceneName = "ArmoryPanel";
    static constexpr const char* kSmeltScript = "SmeltItem";
    static constexpr const char* kSmeltQuestion = "Are you sure you want to smelt {0} for {1} magic runes?";
    static constexpr std::int32_t kMaxSmeltAmount = 50;
    static constexpr int kStorageTab = 0, kEquippedTab = 1, kShowRoomTab = 2;

    using Item = protocol::InventoryItem;

    engine::Handle<engine::Object> panel;
    std::vector<engine::Handle<engine::Button>> tabButtons; // storage, equipped, showroom
    engine::Handle<engine::Object> itemsParent;
    std::string itemTemplate = InventoryItemHandler::kTemplate;
    engine::Handle<engine::Object> equippedHeroesPanel;
    engine::Handle<engine::Object> heroesParent;
    std::string heroTemplate;
    engine::Handle<engine::Text> nameText, typeText, rarityText, attackText, healthText, defenseText,
        starText;
    engine::Handle<engine::Image> skillIcon, itemImage;
    engine::Handle<engine::Object> prestigeBadge;
    engine::Handle<engine::Text> prestigeText;
    engine::Handle<engine::Text> descriptionText;
    engine::Handle<engine::ToggleGroup> toggleGroup;
    engine::Handle<engine::Button> smeltButton;
    engine::Handle<engine::Text> smeltButtonText;
    engine::Handle<engine::Object> smeltPopup;
    engine::Handle<engine::Text> smeltQuestionText, smeltAmountText;

    std::map<int, std::function<void()>> onTabActive;
    std::vector<std::pair<std::optional<InventoryItemKey>, engine::Handle<InventoryItemHandler>>>
        itemsHistory;
    std::vector<engine::Handle<HeroItemHandler>> equippedHistory;
    std::vector<DropRate> dropRates;
    std::optional<Item> selectedItem;
    std::optional<Item> selectedItemForSmelt;
    std::int32_t smeltAmount = 1;

    void Start() override;

    void OpenArmory();
    void CloseArmory();
    void OnTabClicked(int tabIndex);
    void SetupStorageTab();
    void SetupEquippedTab();
    void SetupShowRoomTab();
    InventoryItemHandler* AddInventoryItem(const Item& item, bool showCount, bool showSmeltButton,
                                           std::int32_t equippedHeros);
    InventoryItemHandler* AddEquippedInventoryItem(const Item& item);
    // The heroes (with equipment loaded, in name order) whose slots hold the item; true for one or more.
    static bool IsItemEquipped(const Item& item, std::vector<std::string>& heroNames);
    void SetupDetailsScreen(const Item& item);
    void SetupEquippedHero(const std::vector<std::string>& heroes);

    void OpenSmeltPopup(const Item& item);
    void AddSmeltAmount();
    void MinusSmeltAmount();
    void SmeltItem();
    // The most copies of the item one smelt may take: its unworn copies, at most 50; 0 when none is free.
    static std::int32_t SmeltLimit(const Item& item);
    // Whether the item's kind may be melted down at all (not an event item, skin, consumable, wallet or
    // token item, and a prestige the rune table covers).
    static bool CanSmelt(const Item& item);
    static bool FilterItem(const Item& item);

    // The panel with its tabs, list, details, hero rows and smelt pop-up.
    static void Build(engine::Scene& scene);

private:
    InventoryItemHandler* CreateTile(const Item& item, std::function<void(const Item&)> onClicked,
                                     bool showCount, std::int32_t equippedHeros);
    void ShowSmeltButton(const Item& item, bool showSmeltButton);
    void UpdateSmeltTexts();
    void OnSmeltReply(const std::optional<engine::Json>& result);
    void LoadDropRates();
    void ShowItemImage(bool shown);
};

} // namespace game
