// The scene of the hero panel: the objects and widgets the editor would hold, and what each button is
// wired to.
#include "core/CurrencyManager.h"
#include "core/LoadingManager.h"
#include "core/SceneReferenceHandler.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"
#include "heroes/HeroStoreManager.h"
#include "heroes/HeroViewHandler.h"
#include "heroes/InventoryItemHandler.h"
#include "heroes/InventoryViewHandler.h"
#include "heroes/ItemEnumNames.h"

#include <string>

namespace game {

namespace {

using engine::Handle;
using engine::MakeButton;
using engine::MakeImage;
using engine::MakeText;
using engine::Object;
using protocol::HeroClass;
using Category = protocol::InventoryItemCategory;

constexpr int kPanelSortingOrder = 20;
constexpr const char* kEmptySlot = "EmptySlot";
constexpr const char* kFormationScene = "Formation";

// The term is looked up once, while the panel is being built, and handed on as finished text.
std::string Term(const char* term) {
    return engine::Engine::Current().localization().Translate(term);
}

// A row "label" followed by its value text.
engine::Text& Row(Object& parent, const std::string& name, const std::string& label) {
    // The value text sits beside its label under a common row object, so a row named Attack holds
    // AttackLabel and Attack. The returned text starts empty and is the part callers keep a handle
    // to, since the label stays as built.
    Object& row = parent.AddChild(name + "Row");
    MakeText(row, name + "Label", label);
    return MakeText(row, name, "");
}

// Returns the image it was given, so the flag can be set in the same expression that creates the
// image and stores its handle.
engine::Image& Described(engine::Image& image) {
    image.described = true;
    return image;
}

// Builds one gear slot and returns handles to it. Child names derive from the slot name, so Ring
// gives RingSlot with RingImage and RingLevel inside. The badge starts hidden and the picture
// starts as the empty one, which matches the state HeroViewHandler::UpdateView resets a slot to
// before it fills in gear.
EquipmentSlotView Slot(Object& parent, const std::string& name) {
    Object& slot = parent.AddChild(name + "Slot");
    EquipmentSlotView view;
    view.image = &Described(MakeImage(slot, name + "Image", kEmptySlot));
    Object& badge = slot.AddChild(name + "Level");
    MakeText(badge, name + "PrestigeLabel", "Prestige");
    view.levelText = &MakeText(badge, name + "LevelText", "0");
    badge.SetActive(false);
    view.level = &badge;
    return view;
}

void BuildHeroList(Object& root, HeroStoreManager& store) {
    Object& list = root.AddChild("HeroList");
    // kHeroClassCount bounds the enum value and is not a tally of entries: at 19 the last hero
    // listed has value 18. The cast needs the values from Tamberlow up to there to be contiguous,
    // and a hero added beyond them gets an entry once the constant is raised.
    for (int value = static_cast<int>(HeroClass::Tamberlow); value < HeroStoreManager::kHeroClassCount;
         ++value) {
        const auto hero = static_cast<HeroClass>(value);
        const std::string name(ItemEnumNames::Name(hero));
        Object& entry = list.AddChild(name);
        engine::Button& button = MakeButton(entry, name + "Button", name);
        // The icon goes on the button's own object, and its sprite name is the hero's name with
        // _Icon added, so the picture has to be stored under exactly that name.
        button.gameObject().AddComponent<engine::Image>().sprite = name + "_Icon";
        // The handler keeps a handle to the store and checks it at each click, so a click after
        // the store is gone does nothing. The value is captured by copy because the loop variable
        // moves on.
        button.onClick.AddPersistentListener([panel = Handle<HeroStoreManager>(&store), value] {
            if (HeroStoreManager* alive = panel.Get())
                alive->SelectHero(value);
        });
        engine::Text& level = MakeText(entry, "Level", "1");
        // Entries are appended in enum order, so a hero's position in heroesItems is its value
        // minus Tamberlow's. Code that indexes this list depends on that order.
        store.heroesItems.push_back(
            {hero, Handle<engine::Button>(&button), Handle<engine::Text>(&level), Handle<Object>(&entry)});
    }
}

// Creates the splash, name and statistics without content and records them in the store's view.
// Whatever fills them later goes through those handles, so a widget added here also needs a field
// in HeroStoreView.
void BuildHeroDetails(Object& root, HeroStoreManager& store) {
    HeroStoreView& view = store.view;
    Object& details = root.AddChild("HeroDetails");
    view.previewHeroIcon = &Described(MakeImage(details, "Splash", ""));
    view.heroNameText = &MakeText(details, "HeroName", "");
    view.heroLevel = &Row(details, "HeroLevel", "Level");
    view.attackText = &Row(details, "Attack", "Attack");
    view.defenseText = &Row(details, "Defense", "Defence");
    view.healthText = &Row(details, "Health", "Health");
    MakeButton(details, "PreviousHero", "Previous hero")
        .onClick.AddPersistentListener(engine::Wire(&store, &HeroStoreManager::PreivousHero));
    MakeButton(details, "NextHero", "Next hero")
        .onClick.AddPersistentListener(engine::Wire(&store, &HeroStoreManager::NextHero));
}

void BuildStoreArea(Object& root, HeroStoreManager& store) {
    HeroStoreView& view = store.view;
    Object& area = root.AddChild("Store");
    // Each price sits with its button, so it shows and hides with it.
    engine::Button& gems = MakeButton(area, "BuyWithGems", "Buy with gems");
    gems.onClick.AddPersistentListener(engine::Wire(&store, &HeroStoreManager::BuyWithGems));
    // The array positions carry the meaning of the buttons: 0 must stay the gem purchase and 1 the
    // gold and rune purchase, matching the methods wired to them.
    view.buyButtons[0] = &gems;
    view.gemCost = &Row(gems.gameObject(), "GemCost", "Gems");
    engine::Button& gold = MakeButton(area, "BuyWithGoldAndRunes", "Buy with gold and runes");
    gold.onClick.AddPersistentListener(engine::Wire(&store, &HeroStoreManager::BuyWithGoldAndRunes));
    view.buyButtons[1] = &gold;
    view.goldCost = &Row(gold.gameObject(), "GoldCost", "Gold");
    view.runeCost = &Row(gold.gameObject(), "RuneCost", "Magic runes");
    Object& unlock = area.AddChild("LevelUnlock");
    MakeText(unlock, "LevelUnlockText", Term("HeroLevelUnlock"));
    // The notice starts inactive, while the buy buttons above are left as MakeButton creates them.
    // Which of them is visible for a given hero is decided later through the handles in the view.
    unlock.SetActive(false);
    view.levelUnlock = &unlock;

    engine::Button& upgrade = MakeButton(area, "UpgradeButton", "Upgrade");
    upgrade.onClick.AddPersistentListener(engine::Wire(&store, &HeroStoreManager::Upgrade));
    view.upgradeButton = &upgrade;
    // Both upgrade costs are children of the upgrade button, so hiding the button hides them too.
    view.upgradeGoldCost = &Row(upgrade.gameObject(), "UpgradeGoldCost", "Gold");
    view.upgradeRuneCost = &Row(upgrade.gameObject(), "UpgradeRuneCost", "Magic runes");
    Object& vfx = area.AddChild("UpgradeVFX");
    // The particle system and the text share one object, so a single SetActive on upgradeVFX shows
    // or hides both. It starts inactive.
    vfx.AddComponent<engine::ParticleSystem>();
    MakeText(vfx, "UpgradeVFXText", Term("HeroUpgraded"));
    vfx.SetActive(false);
    view.upgradeVFX = &vfx;
}

// Builds the model preview, the four gear slots and the skill area, and returns the handler so
// that BuildPanel can store it for the hero panel to use.
HeroViewHandler& BuildHeroView(Object& root) {
    Object& object = root.AddChild("HeroView");
    auto& heroView = object.AddComponent<HeroViewHandler>();
    // This is the same picture name Slot gives a new image, so a slot cleared by UpdateView looks
    // like one that was never filled.
    heroView.defaultView = kEmptySlot;
    // A plain child object that serves as the parent of the hero models.
    // HeroViewHandler::CreateModel makes no model when this handle is empty.
    heroView.previewCamera = &object.AddChild("PreviewCamera");
    heroView.weapon = Slot(object, "Weapon");
    heroView.ring = Slot(object, "Ring");
    heroView.necklace = Slot(object, "Necklace");
    heroView.rune = Slot(object, "Rune");
    Object& skill = object.AddChild("Skill");
    heroView.skillImage = &MakeImage(skill, "SkillImage", "");
    heroView.skillName = &MakeText(skill, "SkillName", "");
    // The button can be wired before the pop-up exists, because ToggleSkillDescription reads the
    // pop-up's handle when it is pressed.
    MakeButton(skill, "SkillButton", "Skill")
        .onClick.AddPersistentListener(engine::Wire(&heroView, &HeroViewHandler::ToggleSkillDescription));
    Object& popup = skill.AddChild("SkillDescriptionPopup");
    heroView.skillDescription = &MakeText(popup, "SkillDescription", "");
    // The button flips the pop-up's active state, so starting inactive is what makes the first
    // press open it.
    popup.SetActive(false);
    heroView.skillDescriptionPopup = &popup;
    return heroView;
}

// Builds the filter bar, the item list and the item information box. Filters call the store, since
// the chosen category is kept there, while the equip and unequip buttons call the inventory
// handler directly.
InventoryViewHandler& BuildInventory(Object& root, HeroStoreManager& store) {
    Object& object = root.AddChild("Inventory");
    auto& inventory = object.AddComponent<InventoryViewHandler>();
    inventory.itemTemplate = InventoryItemHandler::kTemplate;

    // The filters the panel offers, each with its marker at the category's index.
    const std::pair<Category, const char*> filters[] = {{Category::None, "All items"},
                                                        {Category::Weapons, "Weapons"},
                                                        {Category::Rings, "Rings"},
                                                        {Category::Necklaces, "Necklaces"},
                                                        {Category::Runes, "Runes"}};
    Object& bar = object.AddChild("Filters");
    for (const auto& [category, label] : filters) {
        // The category is copied into the handler, as the filters array is local and gone once the
        // panel is built.
        MakeButton(bar, std::string(label) + "Filter", label)
            .onClick.AddPersistentListener([panel = Handle<HeroStoreManager>(&store), category = category] {
                if (HeroStoreManager* alive = panel.Get())
                    alive->SelectCategory(category);
            });
        const auto index = static_cast<std::size_t>(category);
        // The vector grows just far enough for this category's value to be an index. For example,
        // value 5 on an empty vector makes six elements, with 0 to 4 as empty handles until their
        // own categories come round. A category without a filter can leave an empty handle behind,
        // so readers must check before use.
        if (inventory.equipmentToggles.size() <= index)
            inventory.equipmentToggles.resize(index + 1);
        Object& marker = bar.AddChild(std::string(label) + "Marker");
        MakeText(marker, "MarkerText", std::string("Showing: ") + label);
        // The marker for all items starts hidden like the others, so building the panel marks no
        // filter as current.
        marker.SetActive(false);
        inventory.equipmentToggles[index] = &marker;
    }
    Object& list = object.AddChild("ItemList");
    // The group sits on the list object, and a tile joins it when InventoryItemHandler::Setup is
    // given this group.
    auto& group = list.AddComponent<engine::ToggleGroup>();
    // A second tap on the chosen tile opens its information again.
    group.allowSwitchOff = true;
    inventory.toggleGroup = &group;
    inventory.itemListParent = &list;

    ItemInfoView& info = inventory.info;
    Object& box = engine::MakePanel(object, "ItemInfo", false);
    // Most values come in pairs, a Current row for the worn item and a New row for the change, and
    // each pair has to stay matched with its fields in ItemInfoView.
    info.itemNameText = &MakeText(box, "ItemName", "");
    info.currentItemAttack = &Row(box, "CurrentAttack", "Worn attack");
    info.newItemAttack = &Row(box, "NewAttack", "Attack change");
    info.currentItemDefense = &Row(box, "CurrentDefense", "Worn defence");
    info.newItemDefense = &Row(box, "NewDefense", "Defence change");
    info.currentItemHealth = &Row(box, "CurrentHealth", "Worn health");
    info.newItemHealth = &Row(box, "NewHealth", "Health change");
    info.currentItemStar = &Row(box, "CurrentEffect", "Worn effect");
    info.newItemEffect = &Row(box, "NewEffect", "Effect change");
    info.itemDescription = &MakeText(box, "ItemDescription", "");
    info.skillImage = &MakeImage(box, "ItemSkillImage", "");
    engine::Button& equip = MakeButton(box, "EquipButton", "Equip");
    equip.onClick.AddPersistentListener(engine::Wire(&inventory, &InventoryViewHandler::EquipItem));
    info.equipButton = &equip;
    engine::Button& unequip = MakeButton(box, "UnequipButton", "Unequip");
    unequip.onClick.AddPersistentListener(engine::Wire(&inventory, &InventoryViewHandler::UnequipItem));
    info.unequipButton = &unequip;
    // Closing hides the box and does nothing else: this handler leaves the chosen tile and the
    // box's texts as they are.
    MakeButton(box, "CloseInfo", "Close item").onClick.AddPersistentListener([shown = Handle<Object>(&box)] {
        engine::Show(shown, false);
    });
    box.SetActive(false);
    info.infoScreen = &box;
    // The inventory and the store hold handles to the same box, so either can show or hide it, and
    // a change made through one is seen by the other.
    store.view.equipmentInfoPanel = &box;
    return inventory;
}

} // namespace

// Creates the panel's root, then the store, then the areas that depend on it. The store must come
// first because the builders wire buttons to it and write handles into its view. Its view is
// therefore still empty while AddComponent runs, and code executed at that point can't rely on the
// widgets.
void HeroStoreManager::BuildPanel(engine::Scene& scene) {
    Object& root = scene.CreateObject(kPanelName);
    root.AddComponent<engine::Canvas>().sortingOrder = kPanelSortingOrder;
    engine::MakePanel(root, "Background");
    MakeText(root, "Title", "Heroes");
    auto& store = root.AddComponent<HeroStoreManager>();
    CurrencyManager::Build(root);

    auto& references = root.AddChild("SceneReferences").AddComponent<SceneReferenceHandler>();
    // Registers the action under kFormationAction, the name by which it has to be requested. The
    // loading manager is looked up when the action runs, and without one nothing opens.
    references.referenceObjects.push_back({kFormationAction, {[] {
                                               if (LoadingManager* loading = LoadingManager::Instance())
                                                   loading->Open(kFormationScene);
                                           }}});

    BuildHeroList(root, store);
    BuildHeroDetails(root, store);
    BuildStoreArea(root, store);
    // Both handlers live on child objects of the root, and the store reaches them through these
    // handles.
    store.heroViewHandler = &BuildHeroView(root);
    store.inventoryViewHandler = &BuildInventory(root, store);
    MakeButton(root, "FormationButton", "Formation")
        .onClick.AddPersistentListener(engine::Wire(&store, &HeroStoreManager::OpenFormation));
    MakeButton(root, "CloseButton", "Close")
        .onClick.AddPersistentListener(engine::Wire(&store, &HeroStoreManager::CloseStorePanel));
}

} // namespace game
