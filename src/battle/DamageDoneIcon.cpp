/*
 * Fills one row of a damage summary from the values passed to Setup, skipping any part whose
 * handle is empty.
 */
#include "battle/DamageDoneIcon.h"

#include "engine/Object.h"
#include "engine/UiBuild.h"

namespace game {

void DamageDoneIcon::Setup(const std::string& icon, int damage, bool isMvp) {
    if (engine::Image* image = unitIcon.Get())
        image->sprite = icon;
    // On a fresh row 250 replaces the dash, while 0 keeps it.
    if (engine::Text* text = unitDamageText.Get(); text && damage != 0)
        text->text = std::to_string(damage);
    if (engine::Object* badge = mvpBadge.Get())
        badge->SetActive(isMvp);
}

DamageDoneIcon& DamageDoneIcon::Build(engine::Object& root) {
    auto& row = root.AddComponent<DamageDoneIcon>();
    row.unitIcon = &engine::MakeImage(root, "UnitIcon", "");
    row.unitDamageText = &engine::MakeText(root, "UnitDamage", kNoDamageText);
    engine::Object& badge = root.AddChild("MvpBadge");
    engine::MakeText(badge, "MvpLabel", "MVP");
    // Hidden from the start, so a row shows no badge before Setup.
    badge.SetActive(false);
    row.mvpBadge = &badge;
    return row;
}

} // namespace game
