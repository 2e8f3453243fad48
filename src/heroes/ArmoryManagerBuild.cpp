/*
 * Builds the armory panel in code and fills the handles that ArmoryManager works with. The manager
 * component is added to the root object first, so each part made afterwards can be stored in it at
 * once. Buttons made here only forward taps: the tabs to OnTabClicked, plus and minus to the
 * amount methods, confirm to SmeltItem. Parts that depend on a chosen item start empty or hidden.
 */
#include "core/CurrencyManager.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"
#include "heroes/ArmoryManager.h"
#include "heroes/HeroItemHandler.h"

namespace game {

namespace {

// The term is looked up at the moment of the call, so the language must be set before Build runs.
std::string Term(const char* term) {
    return engine::Engine::Current().localization().Translate(term);
}

// Made without text, because no item is chosen yet while the panel is being built.
engine::Text& Detail(engine::Object& parent, const char* name) {
    return engine::MakeText(parent, name, "");
}

} // namespace

void ArmoryManager::Build(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject(kSceneName);
    auto& armory = root.AddComponent<ArmoryManager>();
    engine::Object& panel = engine::MakePanel(root, "Panel");
    armory.panel = &panel;
    engine::MakeText(panel, "Title", Term("Armory/Title"));
    CurrencyManager::Build(panel);
    // The tab and confirm callbacks keep this handle instead of a pointer, so a tap that comes
    // after the manager is gone finds nothing and does nothing.
    const engine::Handle<ArmoryManager> self(&armory);

    const char* tabs[] = {"Armory/Storage", "Armory/Equipped", "Armory/Showroom"};
    const char* tabNames[] = {"StorageTab", "EquippedTab", "ShowroomTab"};
    // The loop number is the tab index handed to OnTabClicked, so both arrays must keep the order
    // of kStorageTab, kEquippedTab and kShowRoomTab. For example, tab 2 makes "ShowroomTab" and
    // later calls OnTabClicked(2).
    for (int tab = 0; tab < 3; ++tab) {
        engine::Button& button = engine::MakeButton(panel, tabNames[tab], Term(tabs[tab]));
        button.onClick.AddPersistentListener([self, tab] {
            if (ArmoryManager* manager = self.Get())
                manager->OnTabClicked(tab);
        });
        armory.tabButtons.emplace_back(&button);
    }

    engine::Object& list = panel.AddChild("Items");
    auto& group = list.AddComponent<engine::ToggleGroup>();
    // A second tap on the chosen tile shows its details again.
    group.allowSwitchOff = true;
    armory.toggleGroup = &group;
    armory.itemsParent = &list;

    engine::Object& details = panel.AddChild("Details");
    armory.nameText = &Detail(details, "ItemName");
    armory.typeText = &Detail(details, "ItemType");
    armory.rarityText = &Detail(details, "ItemRarity");
    armory.attackText = &Detail(details, "Attack");
    armory.healthText = &Detail(details, "Health");
    armory.defenseText = &Detail(details, "Defense");
    armory.starText = &Detail(details, "Stars");
    armory.skillIcon = &engine::MakeImage(details, "SkillIcon", "");
    armory.itemImage = &engine::MakeImage(details, "ItemImage", "");
    engine::Object& badge = details.AddChild("Prestige");
    armory.prestigeBadge = &badge;
    armory.prestigeText = &Detail(badge, "PrestigeText");
    // The prestige text is a child of the badge, so switching the badge off hides the number as
    // well.
    badge.SetActive(false);
    armory.descriptionText = &Detail(details, "Description");
    engine::Button& smelt = engine::MakeButton(details, "SmeltButton", "");
    armory.smeltButton = &smelt;
    // Relies on MakeButton giving the button a child named "Text"; the result of Find is used
    // without a check.
    armory.smeltButtonText = smelt.gameObject().Find("Text")->GetComponent<engine::Text>();
    smelt.gameObject().SetActive(false);

    engine::Object& heroes = panel.AddChild("EquippedHeroes");
    engine::MakeText(heroes, "Caption", Term("Armory/WornBy"));
    armory.equippedHeroesPanel = &heroes;
    armory.heroesParent = &heroes.AddChild("Rows");
    armory.heroTemplate = HeroItemHandler::kTemplate;
    heroes.SetActive(false);

    engine::MakeButton(panel, "CloseButton", Term("Close"))
        .onClick.AddPersistentListener(engine::Wire(&armory, &ArmoryManager::CloseArmory));

    // Made under the root and not under the panel, so hiding the panel object alone does not hide
    // the pop-up.
    engine::Object& popup = engine::MakePanel(root, "SmeltPopup");
    popup.SetActive(false);
    armory.smeltPopup = &popup;
    const engine::Handle<engine::Object> popupHandle(&popup);
    armory.smeltQuestionText = &Detail(popup, "Question");
    armory.smeltAmountText = &engine::MakeText(popup, "Amount", "1");
    engine::MakeButton(popup, "MinusButton", "-")
        .onClick.AddPersistentListener(engine::Wire(&armory, &ArmoryManager::MinusSmeltAmount));
    engine::MakeButton(popup, "PlusButton", "+")
        .onClick.AddPersistentListener(engine::Wire(&armory, &ArmoryManager::AddSmeltAmount));
    engine::MakeButton(popup, "SmeltConfirm", Term("Armory/Smelt"))
        .onClick.AddPersistentListener([self, popupHandle] {
            // SmeltItem runs before the pop-up is hidden, and the pop-up closes whether or not the
            // manager still exists.
            if (ArmoryManager* manager = self.Get())
                manager->SmeltItem();
            engine::Show(popupHandle, false);
        });
    // Cancelling only hides the pop-up; the chosen item and amount stay as they are.
    engine::MakeButton(popup, "SmeltCancel", Term("Cancel")).onClick.AddPersistentListener([popupHandle] {
        engine::Show(popupHandle, false);
    });
}

} // namespace game
