/*
 * Draws one tier of a pass and handles the click that claims it. Setup derives the bar's fill and
 * the claim button's visibility from the entries reached, and can be called again on the same
 * view. A click marks the reward as claimed before onClaim runs, and RestoreClaim takes that back
 * if the claim fails.
 */
#include "world/BattlePassItemSOMView.h"

#include "core/GameManager.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

#include <fmt/format.h>

#include <algorithm>

namespace game {

namespace {

std::string TierText(float value) {
    return fmt::format("{}", value);
}

} // namespace

void BattlePassItemSOMView::Setup(float tierValue, bool currentTier, bool claimed, float amountOfEntry,
                                  bool endPoint, const BattlePassSOMItem& item,
                                  std::function<void()> onClaim) {
    engine::Write(tier, TierText(tierValue));
    // Tier 1 gets the start art even when it is also the end point. Tiers in between keep the art
    // already on the bars.
    if (tierValue == 1)
        BattlePassBars::Apply(battlePassBars, false, emptyBar, expFill);
    else if (endPoint)
        BattlePassBars::Apply(battlePassBars, true, emptyBar, expFill);
    // A tier of no entries is reached from the start: full, never a division by zero.
    float fill = tierValue <= 0 ? 1.0f : std::min(amountOfEntry / tierValue, 1.0f);
    // Partial progress shows only on the current tier: 4 entries of 10 fill it to 0.4, but leave
    // another tier at 0. With 12 of 10 the fill is capped at 1.
    if (amountOfEntry < tierValue && !currentTier)
        fill = 0;
    engine::Fill(expFill, fill);
    if (!item.itemId.empty()) {
        engine::Picture(battlePassViewObject.icon, GameManager::IconOrGameSprite(item.itemId));
        engine::Write(battlePassViewObject.amount, fmt::format("x{0}", item.amount));
        battlePassViewObject.IsClaimed(claimed);
    }
    engine::Button* claim = claimButton.Get();
    if (!claim)
        return;
    claim->gameObject().SetActive(amountOfEntry >= tierValue && !claimed);
    // Without this, a second Setup would leave the earlier listener in place and one click would
    // claim twice.
    claim->onClick.RemoveAllListeners();
    const engine::Handle<BattlePassItemSOMView> self(this);
    claim->onClick.AddListener([self, onClaim] {
        BattlePassItemSOMView* view = self.Get();
        if (!view)
            return;
        // The button is hidden before onClaim runs, so the same tier can't be clicked again while
        // the claim is under way.
        engine::Show(view->claimButton, false);
        view->battlePassViewObject.IsClaimed(true);
        if (onClaim)
            onClaim();
    });
}

void BattlePassItemSOMView::RestoreClaim() {
    engine::Show(claimButton, true);
    engine::Show(battlePassViewObject.claimedMark, false);
}

void BattlePassItemSOMView::BuildTemplate(engine::Object& root) {
    auto& view = root.AddComponent<BattlePassItemSOMView>();
    view.tier = &engine::MakeText(root, "Tier", "0");
    view.battlePassViewObject = BattlePassViewObject::Build(root, "Reward");
    view.emptyBar = &engine::MakeImage(root, "EmptyBar", "SOMBarEmpty");
    view.expFill = &engine::MakeBar(root, "ExpFill", 0);
    view.expFill.Get()->sprite = "SOMBarFill";
    // The flag matches the one Setup passes to Apply: false for the start of the pass, true for
    // its end.
    view.battlePassBars = {{false, "SOMBarStartEmpty", "SOMBarStartFill"},
                           {true, "SOMBarEndEmpty", "SOMBarEndFill"}};
    view.claimButton = &engine::MakeButton(root, "ClaimButton", "Claim");
    view.claimButton.Get()->gameObject().SetActive(false);
}

} // namespace game
