/*
 * Fills and refreshes the row of one guild quest. Setup does the work that belongs to a new row:
 * the description, the claim listener and the reward icons. It is to be called once per row, since
 * a second call would add another listener and another set of icons. UpdateView changes just the
 * progress and the claim button, and both methods end by removing the row if the quest is
 * completed.
 */
#include "community/GuildQuestView.h"

#include "battle/DropInfo.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "missions/Mission.h"
#include "missions/RewardsInterpreter.h"

namespace game {

void GuildQuestView::Setup(const Mission& mission, bool canClaim, std::function<void()> onClick,
                           const RemoveAction& onRemove) {
    engine::Write(desc, engine::Engine::Current().localization().Translate(mission.description));
    engine::Show(claimButton, canClaim);
    if (engine::Button* button = claimButton.Get(); button && onClick)
        button->onClick.AddListener(std::move(onClick));
    if (engine::Object* parent = rewardParent.Get()) {
        for (const auto& [icon, amountText] : RewardsInterpreter::GetRewards(mission.reward)) {
            const auto amount = RewardsInterpreter::WholeNumber(amountText);
            if (!amount) {
                engine::Log::Error(
                    "The reward \"{}\" of the guild quest {} is no whole number; its icon is left out",
                    amountText, mission.name);
                continue;
            }
            engine::Object* made = engine::Engine::Current().resources().Instantiate(dropInfo, parent);
            DropInfo* drop = made ? made->GetComponent<DropInfo>() : nullptr;
            if (!drop) {
                engine::Log::Error("The reward icon template {} cannot be made", dropInfo);
                // The remaining rewards use the same template, so the loop ends here instead of
                // logging the same failure for each. An unreadable amount, by contrast, costs only
                // its own icon.
                break;
            }
            drop->Setup(icon, *amount, false, "");
        }
    }
    ShowProgress(mission);
    // Comes last because it may destroy the row's object. A quest already completed when its row
    // is set up goes at once.
    RemoveIfCompleted(mission, onRemove);
}

void GuildQuestView::UpdateView(const Mission& mission, bool canClaim, const RemoveAction& onRemove) {
    ShowProgress(mission);
    engine::Show(claimButton, canClaim);
    RemoveIfCompleted(mission, onRemove);
}

// A mission without targets leaves the text as it was, since the loop then writes nothing.
void GuildQuestView::ShowProgress(const Mission& mission) {
    // Every target writes the text; with several the last one stands.
    for (const auto& [key, target] : mission.args)
        engine::Write(progress, std::to_string(mission.progress) + "/" + std::to_string(target));
}

bool GuildQuestView::RemoveIfCompleted(const Mission& mission, const RemoveAction& onRemove) {
    if (!mission.completed)
        return false;
    // The owner hears the name before the object is destroyed, so it can forget the row while the
    // row still stands.
    if (onRemove)
        onRemove(mission.name);
    engine::Destroy(gameObject());
    return true;
}

GuildQuestView& GuildQuestView::Build(engine::Object& root) {
    auto& row = root.AddComponent<GuildQuestView>();
    row.desc = &engine::MakeText(root, "Description", "");
    row.progress = &engine::MakeText(root, "Progress", "");
    row.rewardParent = &root.AddChild("Rewards");
    row.dropInfo = DropInfo::kTemplate;
    row.claimButton = &engine::MakeButton(root, "ClaimButton", "Claim");
    return row;
}

} // namespace game
