/*
 * Lists the skins that can be bought, previews the one tapped and starts its store purchase.
 * Catalogue items pass through ListedSkins, which drops unreadable entries and those short of
 * stock; Setup then removes owned skins and has the panel view make a tile for each one left. A
 * tap runs ClickSkin, which binds the buy button to that skin, and the button's click travels
 * through the view's onBuy to SkinController::BuySkin. Listing and buying share Stock and
 * kStockFloor, so both apply the same limit. SkinController::Setup has to run before the view can
 * sell anything, since it supplies onBuy.
 */
#include "shops/SkinController.h"

#include "backend/PlayfabManager.h"
#include "battle/UnitSkin.h"
#include "core/BackGroundAdjuster.h"
#include "core/FirebaseHandler.h"
#include "core/GameManager.h"
#include "core/LoadingManager.h"
#include "core/PopupHandler.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "heroes/PlayerInventory.h"
#include "missions/RewardController.h"
#include "shops/IAPManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace game {

using engine::Log;
using protocol::InventoryItem;

// ---- SkinView ----

void SkinView::Setup(const std::string& name, const AssetsManager::Sprite& skinSprite,
                     std::function<void()> onClick) {
    // The listener is added to those already there, so Setup is meant to run once per tile; a
    // second call would make one tap run both actions.
    if (engine::Button* button = viewSkinButton.Get())
        button->onClick.AddListener(std::move(onClick));
    engine::Picture(skinImage, skinSprite);
    engine::Write(skinName, name);
}

// ---- SkinPanelView ----

void SkinPanelView::Setup(const std::vector<SkinPrice>& skinPrices, BuyAction buy) {
    // Stored before the early return, so the buy action is in place even when no tiles can be
    // made.
    onBuy = std::move(buy);
    GameManager* game = GameManager::Instance();
    engine::Object* parent = skinViewsParent.Get();
    if (!game || !parent)
        return;
    for (const SkinPrice& skin : skinPrices) {
        engine::Object* tile = game->CreateGO(skinView, SkinController::kPosition, engine::Vector3{}, parent);
        SkinView* view = tile ? tile->GetComponent<SkinView>() : nullptr;
        // A template that cannot be created or lacks a SkinView is logged and costs only its own
        // tile; the loop goes on.
        if (!view) {
            Log::Error("The skin shop's tile template {} has no tile", skinView);
            continue;
        }
        // The skin is captured by copy, so the tile keeps its data even after the list it came
        // from is replaced.
        view->Setup(skin.skinName, skin.packageIcon, [this, skin] { ClickSkin(skin); });
    }
}

// Previews one skin. Models are made on first use and kept in unitSkins, so a later tap on the
// same skin only switches its model on again.
void SkinPanelView::ClickSkin(const SkinPrice& skinPrice) {
    if (engine::Object* camera = previewCamera.Get())
        for (std::size_t i = 0; i < camera->childCount(); ++i) {
            engine::Object& child = camera->child(i);
            // Hides the models of earlier previews. Children with a particle system are passed
            // over, which keeps the glow running behind whichever model is shown.
            if (!child.GetComponent<engine::ParticleSystem>())
                child.SetActive(false);
        }
    UnitSkin* model = nullptr;
    // A stored handle can come back empty if its model is gone. The model is then created again
    // below and the entry overwritten.
    if (const auto stored = unitSkins.find(skinPrice.skinId); stored != unitSkins.end())
        model = stored->second.Get();
    if (model) {
        model->gameObject().SetActive(true);
    } else {
        GameManager* game = GameManager::Instance();
        engine::Object* created = game
                                      ? game->CreateGO("Units/" + skinPrice.skinId, SkinController::kPosition,
                                                       engine::Vector3{}, previewCamera.Get())
                                      : nullptr;
        model = created ? created->GetComponent<UnitSkin>() : nullptr;
        if (model)
            unitSkins[skinPrice.skinId] = engine::Handle<UnitSkin>(model);
        else
            Log::Error("The skin shop has no model \"Units/{}\" to preview", skinPrice.skinId);
    }
    // Applied to new and reused models alike, so each preview starts from the same place.
    if (model)
        model->gameObject().transform().localPosition = SkinController::kPosition;
    // From here on the panel is filled in even when no model could be made, so the skin can still
    // be read about and bought.
    engine::Show(skinPreview, true);
    engine::Write(gemPrices, fmt::format("{}$", skinPrice.price));
    // Both slots exist whatever the custom data held, because the array has a fixed size of two; a
    // missing background is an empty sprite.
    if (BackGroundAdjuster* adjuster = backGroundAdjuster.Get())
        adjuster->AddCorrectBackground(skinPrice.backgrounds[0], skinPrice.backgrounds[1]);
    if (engine::Button* buy = buyButton.Get()) {
        // The one button serves each skin in turn. Without this, a click would also buy the skins
        // previewed before.
        buy->onClick.RemoveAllListeners();
        buy->onClick.AddListener([this, skinPrice] { BuySkin(skinPrice); });
    }
    engine::Write(skinName, skinPrice.skinName);
    engine::Write(skinLore, skinPrice.skinLore);
}

void SkinPanelView::BuySkin(const SkinPrice& skinPrice) {
    // The queue is shared because it is filled now but opened only when the store reports success,
    // after this call has returned.
    auto rewards = std::make_shared<RewardQueue>();
    rewards->push_back(RewardModel{skinPrice.skinIcon, skinPrice.skinName, 1, false});
    if (onBuy)
        onBuy(skinPrice, std::move(rewards));
}

// ---- SkinController ----

void SkinController::OnEnable() {
    ClaimInstance(engine::InstancePolicy::KeepFirstIgnoreOthers, false);
}

void SkinController::OnDestroy() {
    ReleaseInstance();
}

// Keeps two cases apart: no document gives no value, while a document without a readable
// "remainItems" counts as 0 left.
std::optional<std::int32_t> SkinController::Stock(const std::string& skinId) {
    const FirebaseHandler* documents = FirebaseHandler::Instance();
    const auto drop = documents ? documents->GetDropItemData(skinId) : std::nullopt;
    if (!drop)
        return std::nullopt;
    return drop->GetInt("remainItems").value_or(0);
}

std::vector<SkinPrice> SkinController::ListedSkins(const std::vector<platform::backend::CatalogItem>& items) {
    const GameManager* game = GameManager::Instance();
    const auto& localization = engine::Engine::Current().localization();
    const auto sprite = [&](std::optional<AssetsManager::Sprite> found) { return found.value_or(""); };
    std::vector<SkinPrice> listed;
    for (const auto& item : items) {
        // Only bundles carry a skin offer, and without custom data there is no skin id to look up.
        if (!item.Bundle || item.CustomData.empty())
            continue;
        auto data = engine::ReadRecord<SkinCustomData>(std::string_view(item.CustomData));
        // One unreadable entry is logged and skipped, so it does not hide the rest of the
        // catalogue.
        if (!data) {
            Log::Error("The skin {} has custom data that does not read: {}", item.ItemId, data.error());
            continue;
        }
        const auto stock = Stock(data->skinId);
        // With the floor at 5, a stock of 5 is skipped and a stock of 6 is listed. A skin without
        // a stock document is skipped too.
        if (!stock || *stock <= kStockFloor)
            continue;
        SkinPrice skin;
        skin.packageId = item.ItemId;
        skin.skinId = data->skinId;
        skin.skinName = data->skinName;
        skin.skinLore = localization.Translate(data->skinLore);
        skin.price = data->price;
        // Without a game manager the skin is still listed, with its pictures left empty.
        if (game) {
            const AssetsManager& assets = game->assetsManager;
            skin.skinIcon = sprite(assets.GetGameSprite(data->skinId));
            skin.packageIcon = sprite(assets.GetIcon(data->packageIcon));
            // Bounded by both sizes: of three names the first two are used, and with one name the
            // second background stays empty.
            for (std::size_t i = 0; i < skin.backgrounds.size() && i < data->backgrounds.size(); ++i)
                skin.backgrounds[i] = sprite(assets.GetBackground(data->backgrounds[i]));
        }
        listed.push_back(std::move(skin));
    }
    return listed;
}

void SkinController::Setup(const std::optional<std::vector<platform::backend::CatalogItem>>& result,
                           std::function<void()> update) {
    onUpdate = std::move(update);
    SkinData data;
    // If the inventory is not available, nothing counts as owned and every listed skin is offered.
    if (const auto owned = PlayerInventory::GetOwnedItems())
        for (const InventoryItem& item : *owned)
            if (item.itemCategory == protocol::InventoryItemCategory::Skin &&
                item.itemRarity == protocol::InventoryItemRarity::Mystic)
                data.OwnedInventoryItems.push_back(item);
    if (result) {
        // A skin the player owns already is not offered again.
        std::set<std::string> owned;
        for (const InventoryItem& item : data.OwnedInventoryItems)
            owned.insert(item.itemId.value_or(""));
        // The temporary list lives until the loop ends, so its entries can be moved out. Ownership
        // is compared by skin id, not by the bundle's package id.
        for (SkinPrice& skin : ListedSkins(*result))
            if (!owned.count(skin.skinId))
                data.SkinPrices.push_back(std::move(skin));
    }
    skinData = std::move(data);
    // Clears the old tiles first, so a repeated Setup does not add a second set. This also happens
    // without a catalogue reply, which leaves the list empty.
    engine::DestroyChildren(skinPanelView.skinViewsParent);
    // The handle is checked at each click, so the action does nothing once the controller is gone.
    engine::Handle<SkinController> self(this);
    skinPanelView.Setup(skinData.SkinPrices, [self](const SkinPrice& skin, SharedRewardQueue rewards) {
        if (SkinController* controller = self.Get())
            controller->BuySkin(skin, std::move(rewards));
    });
}

void SkinController::BuySkin(const SkinPrice& skinPrice, SharedRewardQueue rewards) {
    // Stock is read again because it may have dropped since the list was made. A missing document
    // ends the purchase silently, while a stock at or below the floor tells the player.
    const auto stock = Stock(skinPrice.skinId);
    if (!stock)
        return;
    if (*stock <= kStockFloor) {
        if (PopupHandler* popup = PopupHandler::Instance())
            popup->DisplayPopup(kStockEmpty);
        return;
    }
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlayVFXSound("Buy", false);
    IAPManager* store = IAPManager::Instance();
    // Captures copies and no controller, so the purchase can finish after the panel has closed. It
    // reports the payment, then asks for the inventory update, then opens the reward.
    auto onSuccess = [skinPrice, rewards] {
        IAPManager::ReportRealMoneyPurchase(skinPrice.price, skinPrice.packageId, kCatalog, "SkinShop");
        if (PlayfabManager* playfab = PlayfabManager::Instance())
            playfab->UpdatePlayerInventory({}, {}, true);
        RewardController::OpenWith(rewards);
    };
    // A missing store and a refused start end in the same message; failures during the purchase go
    // to the callback instead.
    if (!store || !store->BuyGooglePlayProduct(skinPrice.packageId, kCatalog, false, true,
                                               std::move(onSuccess), &IAPManager::ShowPurchaseFailure))
        IAPManager::ShowPurchaseFailure(IAPManager::kNotInitialized);
}

void SkinController::Close() {
    if (SoundManager* sound = SoundManager::Instance())
        sound->PlayVFXSound("Click", false);
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Close(kSceneName);
}

void SkinController::BuildTile(engine::Object& root) {
    auto& tile = root.AddComponent<SkinView>();
    // The button needs a child named "Text" even with an empty label, because that child's text
    // component becomes the skin's name and is taken without a null check.
    engine::Button& button = engine::MakeButton(root, "ViewSkinButton", "");
    tile.viewSkinButton = &button;
    // The skin's name is the button's own label.
    tile.skinName = button.gameObject().Find("Text")->GetComponent<engine::Text>();
    tile.skinImage = &engine::MakeImage(root, "SkinImage", "");
}

void SkinController::BuildScene(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("SkinPanel");
    root.AddComponent<engine::Canvas>();
    engine::MakeText(root, "Title", "Skin Shop");
    auto& controller = root.AddComponent<SkinController>();
    SkinPanelView& view = controller.skinPanelView;
    view.skinView = kTileTemplate;

    auto& adjuster = root.AddComponent<BackGroundAdjuster>();
    adjuster.backgroundImage = &engine::MakeImage(root, "Background", "");
    view.backGroundAdjuster = &adjuster;
    view.skinViewsParent = &root.AddChild("SkinViews");
    view.previewCamera = &root.AddChild("PreviewCamera");
    // The particle system is what marks this child as scenery for ClickSkin, which would otherwise
    // switch it off at the first tap.
    view.previewCamera.Get()->AddChild("Glow").AddComponent<engine::ParticleSystem>();

    engine::Object& preview = root.AddChild("SkinPreview");
    view.skinPreview = &preview;
    view.skinPreviewBanner = &preview.AddChild("Banner");
    view.skinName = &engine::MakeText(preview, "SkinName", "");
    view.skinLore = &engine::MakeText(preview, "SkinLore", "");
    view.gemPrices = &engine::MakeText(preview, "Price", "");
    view.buyButton = &engine::MakeButton(preview, "BuyButton", "Buy");
    // Stays hidden until ClickSkin has a skin to show, so the buy button cannot be reached before
    // it has a listener.
    preview.SetActive(false);

    engine::Handle<SkinController> self(&controller);
    engine::MakeButton(root, "CloseButton", "Close").onClick.AddPersistentListener([self] {
        if (SkinController* live = self.Get())
            live->Close();
    });
}

} // namespace game
