#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "protocol/DamageRecords.h"

namespace engine {
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// One hero of the match details: its square icon, damage, hit points, defence and attack, and the
// pictures of its weapon, necklace and ring ("Weapon", "Necklaces", "Ring" under equipmentParent).
class HeroHistoryView : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Arena/HeroHistoryView";

    engine::Handle<engine::Image> unitIcon;
    engine::Handle<engine::Text> unitDamageText;
    engine::Handle<engine::Text> hp;
    engine::Handle<engine::Text> defense;
    engine::Handle<engine::Text> attack;
    engine::Handle<engine::Object> equipmentParent;

    // An item the item database lacks loses its picture (logged).
    void Setup(const protocol::UnitDamage& unitDamage);

    static HeroHistoryView& Build(engine::Object& root);
};

} // namespace game
