#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/Transform.h"
#include "heroes/InventoryItemHandler.h"
#include "protocol/Enumerations.h"
#include "protocol/InventoryItem.h"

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
} // namespace engine

namespace game {

struct ItemDB;
class UnitSkin;

// The skins panel, the panel scene "SkinsPanel": the owned tab lists the player's skins and chromas,
// the showroom every skin and chroma of the catalogue. Choosing a tile dresses its hero's model with
// it; in the owned tab one button then equips it on that hero, takes it off again, or, for a hero the
// player does not own, opens the hero panel on that hero. A skin always goes to the hero of its own
// class. The models made for the preview stay until the panel closes.
class SkinsManager : public engine::Behaviour {
public:
    static constexpr const char* kSceneName = "SkinsPanel";
    static constexpr const char* kHeroPanelScene = "HeroPanel"; // the hero panel's HeroStoreManager
    static constexpr const char* kEquip = "Equip";
    static constexpr const char* kUnEquip = "UnEquip";
    static constexpr const char* kGetHero = "Get Hero";
    static constexpr engine::Vector3 kModelPosition{0, -0.37f, 30};

    using Action = std::function<void()>;

    engine::Handle<engine::Object> itemsListParent;
    std::string itemTemplate = InventoryItemHandler::kTemplate;
    engine::Handle<engine::Text> skinName;
    engine::Handle<engine::Button> actionButton;
    engine::Handle<engine::Text> actionText;
    engine::Handle<engine::Object> previewCamera;

    std::vector<std::pair<std::string, Action>> buttonActions;
    std::map<bool, Action> onTabActive;
    std::vector<engine::Handle<engine::Object>> itemsHistory;
    std::optional<protocol::InventoryItem> selectedItem;
    // The preview models by hero name, or by item id for a Mystic skin, which has a model of its own.
    std::map<std::string, engine::Handle<UnitSkin>> unitSkins;

    void Start() override;

    // Owned tab (true) or showroom (false): the tiles of that tab replace the ones shown.
    void OnTabClicked(bool owned);
    void SetupOwnedTab();
    void SetupShowroomTab();
    // One tile for the item; showCount and showSmeltButton have no use here.
    void AddInventoryItem(const protocol::InventoryItem& inventoryItem, bool showCount, bool showSmeltButton);
    // Shows the chosen skin on its hero's model and sets the action of the owned tab.
    void SetupDetailsScreen(const protocol::InventoryItem& inventoryItem);

    void EquipSkin();
    void UnEquipSkin();
    void OpenHeroPanel();
    void Close();

    // A catalogue record as an item for display only (no instance id).
    static protocol::InventoryItem ShowroomItem(const ItemDB& record);

    // The panel: tabs, the tile list, the preview, the chosen skin's name, the action and Close.
    static void Build(engine::Scene& scene);

private:
    // The model for the item, made on first use; null when the model could not be made.
    UnitSkin* PreviewModel(const protocol::InventoryItem& item);
    // Sets the action button from the chosen item and what the heroes wear now.
    void SetAction();
    // Whether the owned tab's button has something to do: a chosen item that is one of the player's.
    bool OffersAction() const;

    bool showingOwnedTab = true;
};

} // namespace game
