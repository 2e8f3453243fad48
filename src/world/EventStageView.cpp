/*
 * Fills one stage row and decides which of its two buttons acts. BuildTemplate creates the widgets
 * and stores their handles; Setup then writes the stage's data through those handles and may be
 * called again on the same row.
 */
#include "world/EventStageView.h"

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

namespace game {

void EventStageView::Setup(const std::string& name, const std::string& lootSprite, std::int32_t cost,
                           bool unlocked, std::function<void()> unlockAction,
                           std::function<void()> playAction) {
    engine::Write(stageName, name);
    engine::Picture(possibleLoot, lootSprite);
    engine::Write(costText, std::to_string(cost));
    engine::Button* unlock = unlockButton.Get();
    engine::Button* play = playButton.Get();
    // Listeners are cleared on both buttons first, so a second Setup does not stack its action on
    // the earlier one. At most one button gets an action afterwards: play when unlocked, unlock
    // when locked. An empty action adds no listener.
    if (unlock)
        unlock->onClick.RemoveAllListeners();
    if (play)
        play->onClick.RemoveAllListeners();
    engine::Show(unlockButton, !unlocked);
    // A locked stage's play button stays in the row, but does nothing.
    if (play) {
        play->interactable = unlocked;
        if (unlocked && playAction)
            play->onClick.AddListener(std::move(playAction));
    }
    if (unlock && !unlocked && unlockAction)
        unlock->onClick.AddListener(std::move(unlockAction));
}

void EventStageView::BuildTemplate(engine::Object& root) {
    auto& view = root.AddComponent<EventStageView>();
    view.stageName = &engine::MakeText(root, "StageName", "");
    auto& loot = engine::MakeImage(root, "PossibleLoot", "");
    loot.described = true;
    view.possibleLoot = &loot;
    view.costText = &engine::MakeText(root, "Cost", "3");
    view.unlockButton = &engine::MakeButton(root, "UnlockButton", "Unlock");
    view.playButton = &engine::MakeButton(root, "PlayButton", "Play");
}

} // namespace game
