#include "missions/BattlePassViewObject.h"

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

namespace game {

void BattlePassViewObject::IsClaimed(bool claimed) const {
    if (engine::Image* image = background.Get()) {
        image->gameObject().SetActive(true);
        if (claimed)
            image->sprite = claimedSprite;
    }
    engine::Show(claimedMark, claimed);
}

BattlePassViewObject BattlePassViewObject::Build(engine::Object& parent, std::string name) {
    engine::Object& root = parent.AddChild(std::move(name));
    BattlePassViewObject cell;
    cell.background = &engine::MakeImage(root, "Background", "PassCell");
    cell.icon = &engine::MakeImage(root, "Icon", "");
    cell.icon.Get()->described = true;
    cell.amount = &engine::MakeText(root, "Amount", "");
    cell.button = &engine::MakeButton(root, "Button", "Show");
    engine::Object& mark = root.AddChild("ClaimedMark");
    engine::MakeText(mark, "Label", "Claimed");
    mark.SetActive(false);
    cell.claimedMark = &mark;
    cell.claimedSprite = "PassCellClaimed";
    return cell;
}

} // namespace game
