/*
 * Turns a tap on a unit's tile into a selection in the shared ShopManager. Start finds the manager
 * and copies its sprite lists, and a tap then resolves the tile's object name to a unit, shows the
 * rune cost and hands the unit's details to the manager. The rune text and picture are shared by
 * the tiles, so the last tap decides what they show.
 */
#include "shops/ShopUnit.h"

#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "engine/UiBuild.h"
#include "shops/LegacyUnits.h"
#include "shops/ShopManager.h"

namespace game {

namespace {

// Only the z component is set, so the tile rocks within its own plane.
constexpr engine::Vector3 kTileShake{0, 0, 10};

// An index outside the list yields an empty string. With the four type sprites, 3 gives the last
// entry while 4 and -1 give none.
std::string Entry(const std::vector<std::string>& sprites, int index) {
    return index >= 0 && index < static_cast<int>(sprites.size()) ? sprites[static_cast<std::size_t>(index)]
                                                                  : std::string();
}

std::string TextOf(const engine::Handle<engine::Text>& label) {
    const engine::Text* text = label.Get();
    return text ? text->text : std::string();
}

} // namespace

void ShopUnit::Start() {
    const engine::Scene& scene = gameObject().scene();
    // The search stops at the first root that holds a ShopManager.
    for (std::size_t i = 0; i < scene.rootCount() && !theShopManager; ++i)
        theShopManager = scene.root(i).GetComponentInChildren<ShopManager>(true);
    if (const ShopManager* shop = theShopManager.Get()) {
        typSprites = shop->typSprites;
        charSprites = shop->charSprites;
        skillSprites = shop->skillSprites;
    }
    const engine::SceneManager& scenes = engine::Engine::Current().scenes();
    if (engine::Object* button = scenes.FindObject("BuyButton"))
        _buyButton = button->GetComponent<engine::Button>();
    if (engine::Object* text = scenes.FindObject("RuneText"))
        runeText = text->GetComponent<engine::Text>();
    if (engine::Object* image = scenes.FindObject("RuneImage")) {
        runeImage = image->GetComponent<engine::Image>();
        image->SetActive(false);
    }
    magicRune = GameManager::IconSprite(kRuneSprite);
    gem = GameManager::IconSprite(kGemSprite);
}

void ShopUnit::UnitSelcted() {
    const LegacyUnit* unit = FindLegacyUnitByTile(gameObject().name());
    // An unknown tile name shows a cost of "0" and leaves the earlier selection as it was.
    if (!unit) {
        engine::Write(runeText, "0");
        return;
    }
    _unitNumber = unit->unit;
    ShowRuneCost(unit->runes, magicRune);
    ShopManager* shop = theShopManager.Get();
    if (!shop)
        return;
    // The number is stored before UnitSelection and ShowStats run, so both calls find the new
    // selection in place.
    shop->_unitNumber = unit->unit;
    shop->UnitSelection(std::string(unit->shownName), unit->gold, unit->fullView,
                        Entry(typSprites, unit->typeSprite), Entry(skillSprites, unit->skillSprite),
                        TextOf(_skillName), TextOf(_skillDescription),
                        shop->_unitUnlocked[static_cast<std::size_t>(unit->unit)]);
    engine::Tween::ShakeRotation(gameObject(), kTileShake, kShakeSeconds);
    shop->ShowStats(std::string(unit->statsKey));
}

void ShopUnit::ShowRuneCost(int cost, const std::string& runeSprite) {
    if (engine::Image* image = runeImage.Get()) {
        // The picture depends on the sprite alone and the text on the cost alone: a cost of 0
        // blanks the text but does not hide the picture.
        image->gameObject().SetActive(!runeSprite.empty());
        if (!runeSprite.empty())
            image->sprite = runeSprite;
    }
    engine::Write(runeText, cost > 0 ? std::to_string(cost) : std::string());
}

} // namespace game
