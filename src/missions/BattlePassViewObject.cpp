/*
 * Fills the scene references of one pass-track cell and switches its looks. Build creates the
 * widgets under a parent and returns the holder by value; IsClaimed later works through those
 * handles and passes over a background that is gone. Apply stands apart from the cell: it picks a
 * bar style from a list and puts its two sprites on images handed in by the caller.
 */
#include "missions/BattlePassViewObject.h"

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

#include <algorithm>

namespace game {

void BattlePassViewObject::IsClaimed(bool claimed) const {
    if (engine::Image* image = background.Get()) {
        image->gameObject().SetActive(true);
        // An unclaimed call leaves the sprite alone, so the background keeps whatever picture it
        // had before.
        if (claimed)
            image->sprite = claimedSprite;
    }
    engine::Show(claimedMark, claimed);
}

void BattlePassBars::Apply(const std::vector<BattlePassBars>& sets, bool end,
                           const engine::Handle<engine::Image>& empty,
                           const engine::Handle<engine::Image>& fill) {
    const auto found = std::find_if(sets.begin(), sets.end(),
                                    [end](const BattlePassBars& set) { return set.endPoint == end; });
    if (found == sets.end())
        return;
    engine::Picture(empty, found->emptyBar);
    engine::Picture(fill, found->fillBar);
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
    // Hidden from the start, so a new cell looks unclaimed until IsClaimed(true) runs.
    mark.SetActive(false);
    cell.claimedMark = &mark;
    cell.claimedSprite = "PassCellClaimed";
    return cell;
}

} // namespace game
