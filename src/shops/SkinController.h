#pragma once

#include "core/AssetsManager.h"
#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/Json.h"
#include "engine/SingleInstance.h"
#include "engine/Transform.h"
#include "missions/RewardModel.h"
#include "platform/backend/BackendTypes.h"
#include "protocol/InventoryItem.h"

#include <array>
#include <cstdint>
#include <functional>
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

class BackGroundAdjuster;
class UnitSkin;

// The custom data of a skin bundle of the catalogue "Skin".
struct SkinCustomData {
    std::string skinId;
    std::int32_t price = 0; // whole US dollars
    std::string skinName;
    std::string skinLore; // a localisation term
    std::string packageIcon;
    std::vector<std::string> backgrounds;
};
RECORD_JSON(SkinCustomData, skinId, price, skinName, skinLore, packageIcon, backgrounds)

// One skin the shop lists.
struct SkinPrice {
    std::string packageId; // the bundle's item id, also the store's product id
    std::string skinId;    // its stock document, its game sprite and its model "Units/<skinId>"
    std::string skinName;
    std::string skinLore;
    AssetsManager::Sprite skinIcon;
    AssetsManager::Sprite packageIcon;
    std::array<AssetsManager::Sprite, 2> backgrounds;
    std::int32_t price = 0;
};

struct SkinData {
    std::vector<protocol::InventoryItem> OwnedInventoryItems;
    std::vector<SkinPrice> SkinPrices;
};

// One tile of the list.
class SkinView : public engine::Behaviour {
public:
    engine::Handle<engine::Text> skinName;
    engine::Handle<engine::Button> viewSkinButton;
    engine::Handle<engine::Image> skinImage;

    void Setup(const std::string& name, const AssetsManager::Sprite& skinSprite,
               std::function<void()> onClick);
};

// The skin shop's widgets, the chosen skin's preview and the models made for it.
struct SkinPanelView {
    using BuyAction = std::function<void(const SkinPrice& skin, SharedRewardQueue rewards)>;

    engine::Handle<engine::Object> previewCamera;
    std::string skinView; // the tile template
    engine::Handle<engine::Object> skinViewsParent;
    engine::Handle<engine::Object> skinPreview;
    engine::Handle<engine::Object> skinPreviewBanner;
    engine::Handle<engine::Text> gemPrices;
    engine::Handle<engine::Button> buyButton;
    engine::Handle<engine::Text> skinName;
    engine::Handle<engine::Text> skinLore;
    engine::Handle<BackGroundAdjuster> backGroundAdjuster;
    BuyAction onBuy;
    std::map<std::string, engine::Handle<UnitSkin>> unitSkins;

    void Setup(const std::vector<SkinPrice>& skinPrices, BuyAction buy);
    void ClickSkin(const SkinPrice& skinPrice);
    void BuySkin(const SkinPrice& skinPrice);
};

// The skin shop, the panel scene "SkinPanel": the limited skins in stock, each previewed on its own
// background and bought with real money through IAPManager, which has the backend grant the skin.
class SkinController : public engine::Behaviour, public engine::SingleInstance<SkinController> {
public:
    static constexpr const char* kSceneName = "SkinPanel";
    static constexpr const char* kCatalog = "Skin";
    static constexpr const char* kTileTemplate = "Shops/SkinView";
    static constexpr const char* kStockEmpty = "Stock Empty";
    // Listed and sold while more than this many are left.
    static constexpr std::int32_t kStockFloor = 5;
    static constexpr engine::Vector3 kPosition{0, -0.37f, 30};

    SkinPanelView skinPanelView;
    SkinData skinData;
    std::function<void()> onUpdate;

    static SkinController* Instance() { return SingleInstance::Instance(); }

    void OnEnable() override;
    void OnDestroy() override;

    // Lists the catalogue reply's skins in stock that the player does not own yet.
    void Setup(const std::optional<std::vector<platform::backend::CatalogItem>>& result,
               std::function<void()> update);
    void BuySkin(const SkinPrice& skinPrice, SharedRewardQueue rewards);
    void Close();

    // The skins of a catalogue reply with 6 or more left, in catalogue order.
    static std::vector<SkinPrice> ListedSkins(const std::vector<platform::backend::CatalogItem>& items);
    // The stock of the skin as the last "ItemsDropRate" snapshot has it; none without a document.
    static std::optional<std::int32_t> Stock(const std::string& skinId);

    static void BuildScene(engine::Scene& scene);
    static void BuildTile(engine::Object& root);
};

} // namespace game
