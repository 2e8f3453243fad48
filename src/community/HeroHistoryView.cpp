/*
 * Fills one hero's panel from a damage record and can build that panel from scratch. Build creates
 * the child objects and stores handles to them; Setup later writes through those handles. The icon
 * and the equipment pictures depend on lookups by unit name and item id, while the numbers come
 * straight from the record.
 */
#include "community/HeroHistoryView.h"

#include "battle/GameController.h"
#include "core/GameManager.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "heroes/PlayerInventory.h"

#include <array>
#include <utility>

namespace game {

void HeroHistoryView::Setup(const protocol::UnitDamage& unitDamage) {
    const protocol::UnitInfoData& unit = unitDamage.unitInfo;
    const auto details = GameController::LoadDetails(unit.unitName);
    // A unit without details gets an empty picture name, and its numbers are still written.
    engine::Picture(unitIcon, details ? details->squareIcon : std::string());
    engine::Write(unitDamageText, std::to_string(unitDamage.damage));
    engine::Write(hp, std::to_string(unit.hp));
    engine::Write(defense, std::to_string(unit.defense));
    engine::Write(attack, std::to_string(unit.attack));
    engine::Object* parent = equipmentParent.Get();
    // The texts are already written at this point, so a missing equipment parent costs just the
    // item pictures.
    if (!parent)
        return;
    const std::array<std::pair<const char*, std::string>, 3> equipment{
        {{"Weapon", unit.weaponId}, {"Necklaces", unit.neckaclesId}, {"Ring", unit.ringId}}};
    // An empty id means an empty slot and is passed over without a log line. Pictures added by an
    // earlier call are not removed here, so Setup is meant for a fresh view.
    for (const auto& [slot, itemId] : equipment) {
        if (itemId.empty())
            continue;
        const auto item = PlayerInventory::GetItemDataBase(itemId);
        if (!item) {
            engine::Log::Warning(
                "Match history: the item {} is not in the item database; its picture is left out", itemId);
            continue;
        }
        engine::MakeImage(*parent, slot, GameManager::GameSprite(item->itemSprite)).described = true;
    }
}

HeroHistoryView& HeroHistoryView::Build(engine::Object& root) {
    auto& view = root.AddComponent<HeroHistoryView>();
    engine::Image& icon = engine::MakeImage(root, "UnitIcon", "");
    icon.described = true;
    view.unitIcon = &icon;
    engine::MakeText(root, "DamageCaption", "Damage:");
    view.unitDamageText = &engine::MakeText(root, "UnitDamage", "0");
    engine::MakeText(root, "HpCaption", "HP:");
    view.hp = &engine::MakeText(root, "Hp", "0");
    engine::MakeText(root, "DefenseCaption", "Defense:");
    view.defense = &engine::MakeText(root, "Defense", "0");
    engine::MakeText(root, "AttackCaption", "Attack:");
    view.attack = &engine::MakeText(root, "Attack", "0");
    // Starts without children; Setup adds a picture per item it finds.
    view.equipmentParent = &root.AddChild("Equipment");
    return view;
}

} // namespace game
