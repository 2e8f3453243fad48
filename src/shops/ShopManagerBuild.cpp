// The scene of the legacy unit shop: the panel with its preview, price, statistics and recruit button,
// the eleven tiles, the rune cost and the unlock window.
#include "core/popUpWindow.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "shops/BlockChainDecorator.h"
#include "shops/LegacyUnits.h"
#include "shops/ShopManager.h"
#include "shops/ShopUnit.h"
#include "shops/StatsList.h"

#include <array>
#include <string>

namespace game {

namespace {

// Both members point at string literals, which live for the whole program, so the table can be
// constexpr and nothing has to be freed.
struct TileSkill {
    const char* name;
    const char* description;
};

// By unit, as each tile holds it.
constexpr std::array<TileSkill, 11> kTileSkills{{
    {"Void Bolt", "A bolt of the void that ignores half the target's defence."},
    {"Shield Bash", "Strikes and stuns the target for a turn."},
    {"Silver Guard", "Raises the defence of every ally beside the knight."},
    {"Fireball", "Burns the target and the enemies around it."},
    {"Dark Charge", "Charges in a line and strikes the first enemy met."},
    {"Frost Nova", "Freezes the enemies around the wizard for a turn."},
    {"Holy Light", "Heals the weakest ally."},
    {"Blade Dance", "Strikes every enemy beside the rogue."},
    {"Dragon Breath", "Scorches a cone of cells in front of the dragon."},
    {"Shadow Arrow", "An arrow that strikes from any distance."},
    {"Backstab", "Strikes twice as hard from behind."},
}};

// Makes two sibling texts and returns only the value, the one whose content changes later. With
// the name "Attack" the fixed caption becomes "AttackLabel" and the returned text "Attack".
engine::Text& Labelled(engine::Object& parent, const char* name, const char* label, const char* value) {
    engine::MakeText(parent, std::string(name) + "Label", label);
    return engine::MakeText(parent, name, value);
}

// Builds one tile whose object name is unit.tile. That name is the link back to the unit:
// ShopUnit::UnitSelcted looks the unit up by it when the tile is tapped, so it must stay exactly
// as the table has it.
void Tile(engine::Object& parent, const LegacyUnit& unit) {
    engine::Button& button =
        engine::MakeButton(parent, std::string(unit.tile),
                           std::string(unit.shownName) + ", " + std::to_string(unit.gold) + " gold");
    engine::Object& tile = button.gameObject();
    auto& shopUnit = tile.AddComponent<ShopUnit>();
    // The skill texts sit in a child that stays hidden. They serve as storage: UnitSelcted reads
    // their strings on a tap and passes them to the shop's panel.
    engine::Object& skill = tile.AddChild("SkillInfo");
    // The index is not checked, so unit.unit must lie between 0 and 10, and kTileSkills must keep
    // the order of the unit numbers.
    const TileSkill& texts = kTileSkills[static_cast<std::size_t>(unit.unit)];
    shopUnit._skillName = &engine::MakeText(skill, "SkillName", texts.name);
    shopUnit._skillDescription = &engine::MakeText(skill, "SkillDescription", texts.description);
    skill.SetActive(false);
    button.onClick.AddPersistentListener(engine::Wire(&shopUnit, &ShopUnit::UnitSelcted));
}

} // namespace

// Creates the root and its shop component first, because the later steps store handles to the
// widgets in that component. The tiles need no handle to the shop, as each one searches the
// scene's roots for it in ShopUnit::Start.
void ShopManager::BuildScene(engine::Scene& scene) {
    engine::Object& root = scene.CreateObject("UnitShopCanvas");
    root.AddComponent<engine::Canvas>();
    auto& shop = root.AddComponent<ShopManager>();
    root.AddComponent<StatsList>();
    root.AddComponent<BlockChainDecorator>();
    engine::MakeText(root, "Title", "Recruit units");
    // A unit's typeSprite is an index into this list, so the order matters: 0 gives the melee
    // picture and 3 the ranged one.
    shop.typSprites = {"UnitType_Melee", "UnitType_Magic", "UnitType_Flying", "UnitType_Ranged"};
    // Both lists get one entry per unit in the order of kLegacyUnits. Reordering that table moves
    // the entries that each unit's skillSprite index selects.
    for (const LegacyUnit& unit : kLegacyUnits) {
        shop.charSprites.push_back("Unit_" + std::string(unit.recruitedName));
        shop.skillSprites.push_back("Skill_" + std::string(unit.recruitedName));
    }

    engine::Object& fullViews = root.AddChild("FullViews");
    for (const char* picture : {"FullView_Mage", "FullView_Assassin", "FullView_Priest", "FullView_Archer"}) {
        auto& image = engine::MakeImage(fullViews, picture, picture);
        image.described = true;
        // Every full view starts hidden, and _fullViewPanels keeps the order of the array above,
        // so index 0 is the mage and index 3 the archer.
        image.gameObject().SetActive(false);
        shop._fullViewPanels.emplace_back(&image.gameObject());
    }
    shop.charView = &engine::MakeImage(root, "CharView", "");

    // The panel finds these by their places: type picture, price, (gold icon), name.
    engine::Object& info = root.AddChild("InfoPanel");
    engine::MakeImage(info, "TypeImage", "").described = true;
    engine::MakeText(info, "PriceText", "");
    // No handle is kept to the icon, yet it holds place 2 and so keeps the name at place 3.
    // Removing it would move the name.
    engine::MakeImage(info, "GoldIcon", "GD");
    engine::MakeText(info, "NameText", "Choose a unit");
    shop._infoPanel = &info;

    // Attack, defence and range with their labels; the skill's frame (its icon first) and texts.
    engine::Object& stats = root.AddChild("StatsPanel");
    // Only the value texts are stored, in the fixed order attack, defence, range; the captions
    // never change after this.
    shop.statTexts[0] = &Labelled(stats, "Attack", "Attack", "0");
    shop.statTexts[1] = &Labelled(stats, "Defence", "Defence", "0");
    shop.statTexts[2] = &Labelled(stats, "Range", "Range", "0");
    engine::Object& skillFrame = stats.AddChild("SkillFrame");
    engine::MakeImage(skillFrame, "SkillIcon", "").described = true;
    engine::Object& skillText = stats.AddChild("SkillText");
    engine::MakeText(skillText, "SkillName", "");
    engine::MakeText(skillText, "SkillDescription", "");
    shop._statsPanel = &stats;

    // ShopUnit::Start finds this text, the rune image and the recruit button by their object
    // names. A name changed here alone leaves the tile's handle empty without an error.
    engine::MakeText(root, "RuneText", "");
    engine::MakeImage(root, "RuneImage", "").described = true;
    engine::Button& buy = engine::MakeButton(root, "BuyButton", kRecruit);
    buy.gameObject().AddComponent<engine::Image>();
    buy.onClick.AddPersistentListener(engine::Wire(&shop, &ShopManager::BuyUnit));
    engine::MakeButton(root, "ResetButton", "Delete local preferences")
        .onClick.AddPersistentListener(engine::Wire(&shop, &ShopManager::DeletePlayerPrefs));

    engine::Object& tiles = root.AddChild("Tiles");
    // The tiles come last, and each gets its own ShopUnit, so the number of tiles follows the
    // table without further changes here.
    for (const LegacyUnit& unit : kLegacyUnits)
        Tile(tiles, unit);

    engine::Object& window = root.AddChild("UnlockWindow");
    popUpWindow::Build(window, "");
    engine::MakeText(window, "TitelText", "");
    engine::MakeText(window, "MainText", "");
    shop.popUpWindow = &window;
}

} // namespace game
