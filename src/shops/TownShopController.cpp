/*
 * Builds the town shop panel and its price tag template, then switches the panel's sections at run
 * time. BuildPanel creates tabs and sections in one shared order and stores handles to them in the
 * controller, so the index of a name in kTabs picks both the section and its highlight. Tab clicks
 * go through SelectCorrectShopCategory, while OpenShop and CloseShop only toggle the panel object.
 * Many child names are used as lookup keys, so renaming one here also means changing the code that
 * finds it.
 */
#include "shops/TownShopController.h"

#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "shops/TownShop.h"
#include "world/CampaignManager.h"

#include <array>

namespace game {

namespace {

// The position of a name is its section index, so this order must match the section list in
// BuildPanel: "Necklace" at 2 selects the third section pushed there.
constexpr std::array<const char*, 5> kTabs{"Weapon", "Ring", "Necklace", "Enjin", "Boss"};
// Every currency the shop's prices use, by code.
constexpr std::array<const char*, 8> kCurrencyCodes{"GD", "GM", "RN", "NJ", "BT", "RT", "PT", "WC"};

// Each icon is a child named after its currency code and starts inactive, so no currency shows
// beside a price until one icon is switched on.
void CurrencyIcons(engine::Object& parent) {
    for (const char* code : kCurrencyCodes) {
        engine::Image& icon = engine::MakeImage(parent, code, code);
        icon.described = true;
        icon.gameObject().SetActive(false);
    }
}

// The number sits under a child named after its picture, so the path to the attack value is
// AttackImage, then AttackFactor.
engine::Text& Stat(engine::Object& stats, const char* image, const char* factor) {
    engine::Object& holder = stats.AddChild(image);
    return engine::MakeText(holder, factor, "0");
}

// The detail panel: its window (the first child) with the parts the shop fills by name.
engine::Object& BuildSelectedPanel(engine::Object& panel, TownShopController& controller) {
    // The holder is what gets shown and hidden; the window inside it stays active throughout.
    engine::Object& holder = panel.AddChild(TownShop::kSelectedPanel);
    engine::Object& window = engine::MakePanel(holder, "Window");
    engine::MakeText(window, "Name", "");
    engine::MakeText(window, "HeroClass", "");
    engine::Object& description = window.AddChild("DescriptionBack");
    engine::MakeText(description, "Item Description", "");
    engine::MakeImage(description, "ItemEffectImage", "").described = true;
    engine::Object& stats = window.AddChild("WeaponStats");
    engine::MakeText(stats, "Label", "Attack, defence, health, stars");
    Stat(stats, "AttackImage", "AttackFactor");
    Stat(stats, "DefenceImage", "DefenceFactor");
    Stat(stats, "HPImage", "HealthFactor");
    Stat(stats, "Star", "StarText");
    engine::Object& badge = window.AddChild("ItemTypeBadge");
    engine::MakeText(badge, "Text", "");
    badge.SetActive(false);
    controller.itemTypeBadge = &badge;
    engine::MakeText(window, "HalvingDone", "").gameObject().SetActive(false);
    engine::Object& amount = window.AddChild("Amount");
    engine::MakeButton(amount, "Plus", "+");
    engine::MakeButton(amount, "Minus", "-");
    engine::MakeText(amount, "Count", "1");
    // Here the icons hang under the price text itself, unlike the price tag, which groups them
    // under a separate "Icons" child.
    CurrencyIcons(engine::MakeText(window, "Price", "0").gameObject());
    engine::MakeButton(window, "PurchaseButton", "Buy");
    // Capturing holder by reference binds to the scene object, not to a local of this function,
    // and the button is itself a descendant of that object.
    engine::MakeButton(window, "CloseButton", "Close").onClick.AddPersistentListener([&holder] {
        SoundManager::PlayEffect("Click");
        holder.SetActive(false);
    });
    holder.SetActive(false);
    return holder;
}

} // namespace

void TownShopController::OnEnable() {
    CampaignManager::RaiseTaskEnded("Shop", "Open");
}

std::size_t TownShopController::CategoryIndex(const std::string& cat) {
    for (std::size_t i = 0; i < kTabs.size(); ++i)
        if (cat == kTabs[i])
            return i;
    // Falling back to a real tab means an unknown name shows the weapons instead of leaving every
    // section hidden.
    return 0;
}

// Every section is visited on each call, so the previous one is hidden without having to remember
// which it was.
void TownShopController::SelectCorrectShopCategory(const std::string& cat) {
    SoundManager::PlayEffect("Select");
    const std::size_t selected = CategoryIndex(cat);
    for (std::size_t i = 0; i < shopContentParents.size(); ++i) {
        engine::Show(shopContentParents[i], i == selected);
        // The two lists are separate, so a section without a matching highlight is still switched.
        if (i < tabFocusLines.size())
            engine::Show(tabFocusLines[i], i == selected);
    }
}

void TownShopController::OpenShop() {
    engine::Scene& scene = engine::Engine::Current().scenes().activeScene();
    // A root with the canvas name but no shop panel does not end the search; the error is logged
    // only after every root has been tried.
    for (std::size_t i = 0; i < scene.rootCount(); ++i)
        if (scene.root(i).name() == TownShop::kMainCanvas)
            if (engine::Object* panel = scene.root(i).Find(TownShop::kShopPanel)) {
                SoundManager::PlayEffect("Click");
                panel->SetActive(true);
                return;
            }
    engine::Log::Error("The town has no shop panel to open");
}

void TownShopController::CloseShop() {
    SoundManager::PlayEffect("Click");
    // Only the active flag changes, so the tab chosen last is still selected when the panel opens
    // again.
    gameObject().SetActive(false);
}

void TownShopController::BuildPanel(engine::Scene& scene) {
    engine::Object& canvas = scene.CreateObject(TownShop::kMainCanvas);
    // On the town's own layer, above the town (built after it) and below the panels added over it.
    canvas.AddComponent<engine::Canvas>();
    engine::Object& panel = engine::MakePanel(canvas, TownShop::kShopPanel);
    auto& controller = panel.AddComponent<TownShopController>();
    engine::MakeText(panel, "Title", "Town shop");

    engine::Object& tabs = panel.AddChild("Tabs");
    for (const char* tab : kTabs) {
        engine::Button& button = engine::MakeButton(tabs, tab, tab);
        // The tab name is copied into the listener as a string, and CategoryIndex turns it back
        // into an index on each click.
        button.onClick.AddPersistentListener(
            [&controller, name = std::string(tab)] { controller.SelectCorrectShopCategory(name); });
        engine::Image& focus = engine::MakeImage(button.gameObject(), "FocusLine", "TabFocus");
        // This compares pointers, not text, which works because tab is read from the same array as
        // kTabs[0].
        focus.gameObject().SetActive(tab == kTabs[0]);
        controller.tabFocusLines.emplace_back(&focus.gameObject());
    }

    engine::Object& inventory = panel.AddChild("Background").AddChild("InventoryPanel");
    // Weapons, rings and necklaces share this viewport as sibling contents, while the limited and
    // boss items each have a view of their own.
    engine::Object& weapons = inventory.AddChild("WeaponsView").AddChild("Viewport");
    engine::Object& weaponContent = weapons.AddChild("Content");
    // "SkinContent" is not in the section list below, so no tab reveals it.
    weapons.AddChild("SkinContent").SetActive(false);
    engine::Object& rings = weapons.AddChild("RingContent");
    engine::Object& necklaces = weapons.AddChild("NecklaceContent");
    engine::Object& limited = inventory.AddChild("NFTWeaponsView");
    limited.AddChild("Viewport").AddChild("Content");
    engine::Object& boss = inventory.AddChild("FiendWeaponView");
    boss.AddChild("Viewport").AddChild("Content");
    // The push order fixes the section indices and must follow kTabs. For the limited and boss
    // items the whole view is the section, not its inner "Content".
    for (engine::Object* section : {&weaponContent, &rings, &necklaces, &limited, &boss}) {
        controller.shopContentParents.emplace_back(section);
        // Only the weapons start visible, in step with the highlight that starts on the first tab.
        section->SetActive(section == &weaponContent);
    }

    BuildSelectedPanel(panel, controller);
    engine::MakeButton(panel, "CloseShop", "Leave the shop")
        .onClick.AddPersistentListener(engine::Wire(&controller, &TownShopController::CloseShop));
    panel.SetActive(false);
}

void TownShopController::BuildPriceTag(engine::Object& root) {
    CurrencyIcons(root.AddChild("Icons"));
    engine::MakeText(root, "Price", "");
}

} // namespace game
