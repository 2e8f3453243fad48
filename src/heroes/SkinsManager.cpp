/*
 * Fills a tile list from the player's items or the catalogue and keeps one chosen item, which the
 * preview, the name and the action button follow. Start fills the two action tables before it
 * opens a tab, because OnTabClicked looks a tab's work up there. Clicking a tile leads to
 * SetupDetailsScreen, which stores the item, dresses a model and has SetAction pick the button's
 * callback. The choice survives a tab switch, so OffersAction tests it again before the button is
 * shown or a skin is equipped.
 */
#include "heroes/SkinsManager.h"

#include "battle/UnitSkin.h"
#include "core/CurrencyManager.h"
#include "core/GameManager.h"
#include "core/LoadingManager.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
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
#include "heroes/CharactersDataManager.h"
#include "heroes/CharactersInventory.h"
#include "heroes/HeroStoreManager.h"
#include "heroes/ItemDB.h"
#include "heroes/ItemEnumNames.h"
#include "heroes/PlayerInventory.h"

namespace game {

namespace {

using protocol::InventoryItem;
using protocol::InventoryItemCategory;

std::string Term(const char* term) {
    return engine::Engine::Current().localization().Translate(term);
}

// This name serves as the key for the roster lookup, the equipment request and the preview model,
// so the three agree on which hero an item belongs to.
std::string HeroName(const InventoryItem& item) {
    return std::string(ItemEnumNames::Name(item.itemClass));
}

} // namespace

void SkinsManager::Start() {
    // The first text of a pair is both the key SetAction searches for and the caption it writes on
    // the button, so a changed label changes both.
    buttonActions = {{kEquip, [this] { EquipSkin(); }},
                     {kUnEquip, [this] { UnEquipSkin(); }},
                     {kGetHero, [this] { OpenHeroPanel(); }}};
    // The owned tab decides the button's visibility from the item chosen earlier, which may come
    // from the showroom. The showroom hides the button whatever is chosen.
    onTabActive = {{true,
                    [this] {
                        SetupOwnedTab();
                        engine::Show(actionButton, OffersAction());
                    }},
                   {false, [this] {
                        SetupShowroomTab();
                        engine::Show(actionButton, false);
                    }}};
    itemsHistory.clear();
    // Opening the owned tab goes through the same path as a click. With nothing chosen yet,
    // OffersAction is false and the action button starts hidden.
    OnTabClicked(true);
}

void SkinsManager::OnTabClicked(bool owned) {
    SoundManager::PlayEffect("Click");
    // A tile may already be gone by now, so the handle is resolved first and an empty one is
    // skipped.
    for (const engine::Handle<engine::Object>& tile : itemsHistory)
        if (engine::Object* object = tile.Get())
            engine::Destroy(*object);
    itemsHistory.clear();
    // SetAction reads this flag when a tile is chosen later, to know whether it may change the
    // button's visibility.
    showingOwnedTab = owned;
    if (const auto tab = onTabActive.find(owned); tab != onTabActive.end() && tab->second)
        tab->second();
}

void SkinsManager::SetupOwnedTab() {
    const auto items = PlayerInventory::GetOwnedItems();
    // Without an item list the tab stays empty. The old tiles were removed before this call, so
    // none of them linger.
    if (!items)
        return;
    for (const InventoryItem& item : *items)
        if (item.itemCategory == InventoryItemCategory::Skin ||
            item.itemCategory == InventoryItemCategory::Chroma)
            AddInventoryItem(item, false, false);
}

// Goes through the catalogue twice, so the skins are listed ahead of the chromas. The records
// become items without an instance id, and so can be previewed but not equipped.
void SkinsManager::SetupShowroomTab() {
    for (const char* category : {"Skin", "Chroma"})
        for (const ItemDB& record : PlayerInventory::GetItems(category))
            AddInventoryItem(ShowroomItem(record), false, false);
}

void SkinsManager::AddInventoryItem(const InventoryItem& inventoryItem, bool, bool) {
    engine::Object* parent = itemsListParent.Get();
    if (!parent)
        return;
    engine::Object* tile = engine::Engine::Current().resources().Instantiate(itemTemplate, parent);
    auto* handler = tile ? tile->GetComponent<InventoryItemHandler>() : nullptr;
    // A template that loads without the tile component would leave a dead object in the list, so
    // it is destroyed here and not recorded in itemsHistory.
    if (!handler) {
        engine::Log::Error("The skins panel's tile \"{}\" has no item tile", itemTemplate);
        if (tile)
            engine::Destroy(*tile);
        return;
    }
    // The tile's callback holds a handle, not a raw pointer, so a click that arrives after the
    // panel is gone does nothing.
    engine::Handle<SkinsManager> self(this);
    handler->Setup(inventoryItem, [self](const InventoryItem& item) {
        if (SkinsManager* panel = self.Get())
            panel->SetupDetailsScreen(item);
    });
    // The list shows bare icons: no frame behind them. (The engine's toggle draws no check mark.)
    if (engine::Image* background = handler->ItemBackground())
        background->SetEnabled(false);
    // OnTabClicked clears the list through this record; a tile missing from it would stay behind
    // on the next tab.
    itemsHistory.emplace_back(tile);
}

// Takes a tile's item through the whole right-hand side of the panel. The item is stored first
// because SetAction reads selectedItem and not the argument.
void SkinsManager::SetupDetailsScreen(const InventoryItem& inventoryItem) {
    selectedItem = inventoryItem;
    engine::Write(skinName, inventoryItem.itemName.value_or(""));
    // Earlier models stay under the preview for reuse, so they are hidden before the new one is
    // shown; otherwise two heroes would overlap. Children carrying a particle system are left as
    // they are.
    if (engine::Object* preview = previewCamera.Get())
        for (std::size_t i = 0; i < preview->childCount(); ++i)
            if (!preview->child(i).GetComponent<engine::ParticleSystem>())
                preview->child(i).SetActive(false);

    // If no model could be made, the preview stays empty, but the name and the action still follow
    // the chosen item.
    if (UnitSkin* model = PreviewModel(inventoryItem)) {
        model->gameObject().SetActive(true);
        model->gameObject().transform().localPosition = kModelPosition;
    }
    SetAction();
}

UnitSkin* SkinsManager::PreviewModel(const InventoryItem& item) {
    const bool ownModel = item.itemRarity == protocol::InventoryItemRarity::Mystic;
    const std::string itemId = item.itemId.value_or("");
    // Two ordinary skins of one hero share the key, and so one model that is dressed again on each
    // choice. A Mystic item uses its own id, so the model path becomes "Units/" plus that id.
    const std::string key = ownModel ? itemId : HeroName(item);
    UnitSkin* skin = nullptr;
    if (const auto stored = unitSkins.find(key); stored != unitSkins.end())
        skin = stored->second.Get();
    // Covers both a key never seen and a stored handle whose model has since gone. In the second
    // case the new model replaces the old entry under the same key.
    if (!skin) {
        GameManager* game = GameManager::Instance();
        engine::Object* model =
            game ? game->CreateGO("Units/" + key, engine::Vector3{}, engine::Vector3{}, previewCamera.Get())
                 : nullptr;
        skin = model ? model->GetComponent<UnitSkin>() : nullptr;
        // A model without a UnitSkin cannot be dressed. It is destroyed and nothing is stored, so
        // choosing the item again makes a fresh attempt.
        if (!skin) {
            engine::Log::Error("The skins panel has no model \"Units/{}\" to show \"{}\" on", key, itemId);
            if (model)
                engine::Destroy(*model);
            return nullptr;
        }
        unitSkins[key] = engine::Handle<UnitSkin>(skin);
    }
    // A Mystic model already has the right look, so it is returned without being dressed.
    if (ownModel)
        return skin;
    // A chroma is a recoloured skin: worn as a skin its id names no skin, and the preview would fall
    // back to the hero's default look.
    if (item.itemCategory == InventoryItemCategory::Chroma)
        skin->WearChroma(itemId);
    else
        skin->WearSkin(itemId);
    return skin;
}

// Derives the button from the roster and the worn items each time it runs, so it must be called
// again after either changes. EquipSkin and UnEquipSkin do so right after their requests.
void SkinsManager::SetAction() {
    if (!selectedItem)
        return;
    const bool owned = CharactersDataManager::GetCharacter(HeroName(*selectedItem)).has_value();
    const bool worn = CharactersInventory::IsItemEquipped(*selectedItem);
    const std::pair<std::string, Action>* chosen = nullptr;
    // Ownership is tested first. A hero the player lacks gives "Get Hero" even for an owned skin;
    // an owned hero gives "UnEquip" when this item is worn and "Equip" otherwise.
    const char* label = !owned ? kGetHero : worn ? kUnEquip : kEquip;
    for (const auto& action : buttonActions)
        if (action.first == label)
            chosen = &action;
    engine::Button* button = actionButton.Get();
    if (!button || !chosen)
        return;
    // In the showroom the visibility is left alone, so the button stays hidden although its
    // callback and caption are still set below.
    if (showingOwnedTab)
        engine::Show(actionButton, OffersAction());
    // The previous choice's callback must go first, or one click would run both the old action and
    // the new one.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(chosen->second);
    engine::Write(actionText, chosen->first);
}

bool SkinsManager::OffersAction() const {
    // Nothing chosen yet, or a showroom record kept from the other tab: a record is no item of the
    // player's, and equipping its empty instance id would take the hero's skin off instead.
    return selectedItem && selectedItem->uniqueId && !selectedItem->uniqueId->empty();
}

void SkinsManager::EquipSkin() {
    // The button is hidden in this state, but the method is public and can be called without it.
    if (!OffersAction()) {
        engine::Log::Warning("The skins panel has no item of the player's to equip");
        return;
    }
    SoundManager::PlayEffect("Equip");
    CharactersInventory::CallEquipmentRequest(CharactersInventory::kSkinKey,
                                              selectedItem->uniqueId.value_or(""), HeroName(*selectedItem));
    // The hero's record changed at once, so the button offers taking it off straight away.
    SetAction();
}

void SkinsManager::UnEquipSkin() {
    if (!selectedItem)
        return;
    SoundManager::PlayEffect("UnEquip");
    // An empty instance id under the skin key means that the hero wears no skin, so the same
    // request serves for equipping and taking off.
    CharactersInventory::CallEquipmentRequest(CharactersInventory::kSkinKey, "", HeroName(*selectedItem));
    SetAction();
}

void SkinsManager::OpenHeroPanel() {
    if (!selectedItem)
        return;
    SoundManager::PlayEffect("Popup");
    SoundManager::PlayEffect("Click");
    LoadingManager* loading = LoadingManager::Instance();
    if (!loading) {
        engine::Log::Error("No loading service to open the hero panel with");
        return;
    }
    // The callback captures the hero's class by value and nothing of this panel, so it still works
    // if the skins panel closes before the hero panel is ready.
    loading->Open(kHeroPanelScene, [hero = selectedItem->itemClass] {
        if (HeroStoreManager* heroPanel = HeroStoreManager::Instance())
            heroPanel->SelectHero(static_cast<int>(hero));
        else
            engine::Log::Error("The hero panel opened without its screen; {} is not selected",
                               ItemEnumNames::Name(hero));
    });
}

void SkinsManager::Close() {
    SoundManager::PlayEffect("Click");
    // Without the loading service the scene is unloaded directly, so the panel can still be
    // closed.
    if (LoadingManager* loading = LoadingManager::Instance())
        loading->Close(kSceneName);
    else
        engine::Engine::Current().scenes().UnloadSceneAsync(kSceneName);
}

// Leaves uniqueId unset, which is what makes OffersAction refuse the item. Text that does not
// parse falls back to None or Common; with Common, PreviewModel uses the hero's model and not one
// named after the item.
InventoryItem SkinsManager::ShowroomItem(const ItemDB& record) {
    InventoryItem item;
    item.itemName = record.weaponName;
    item.itemCategory = ItemEnumNames::ParseCategory(record.category).value_or(InventoryItemCategory::None);
    item.itemRarity =
        ItemEnumNames::ParseRarity(record.Rarity).value_or(protocol::InventoryItemRarity::Common);
    item.itemClass = ItemEnumNames::ParseHeroClass(record.heroClass).value_or(protocol::HeroClass::None);
    item.attack = record.attack;
    item.defence = record.defence;
    item.health = record.health;
    item.passiveEffect = record.passiveEffect;
    item.desc = record.skillDescription;
    item.skillIcon = record.skillIcon;
    item.iconName = record.itemSprite;
    item.itemId = record.itemID;
    return item;
}

void SkinsManager::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject(kSceneName);
    engine::MakePanel(root, "Background");
    engine::MakeText(root, "Title", Term("Skins/Title"));
    auto& panel = root.AddComponent<SkinsManager>();
    CurrencyManager::Build(root);
    // The tab's flag is captured by value, so each button keeps its own: true for the owned tab,
    // false for the showroom.
    for (const bool owned : {true, false})
        engine::MakeButton(root, owned ? "OwnedTab" : "ShowroomTab",
                           Term(owned ? "Skins/Owned" : "Skins/Showroom"))
            .onClick.AddPersistentListener([self = engine::Handle<SkinsManager>(&panel), owned] {
                if (SkinsManager* skins = self.Get())
                    skins->OnTabClicked(owned);
            });
    panel.itemsListParent = &root.AddChild("Items");
    panel.previewCamera = &root.AddChild("Preview");
    panel.skinName = &engine::MakeText(root, "SkinName", "");
    engine::Button& action = engine::MakeButton(root, "ActionButton", "");
    panel.actionButton = &action;
    // SetAction writes the caption through this component, so the button has to have a child named
    // "Text". The caption is empty until an item is chosen.
    panel.actionText = action.gameObject().Find("Text")->GetComponent<engine::Text>();
    engine::MakeButton(root, "CloseButton", Term("Close"))
        .onClick.AddPersistentListener(engine::Wire(&panel, &SkinsManager::Close));
}

} // namespace game
