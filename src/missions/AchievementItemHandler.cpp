/*
 * Fills one achievement row from a mission and its tiers: progress, a medal for each tier, and
 * either the rewards or a claim button. Setup may run again on the same row, because it first
 * destroys the elements it spawned the last time. The button serves the first tier that has
 * reached its target but is not yet completed, and a click claims it through Mission and opens the
 * reward display.
 */
#include "missions/AchievementItemHandler.h"

#include "core/GameManager.h"
#include "core/SoundManager.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"
#include "missions/Mission.h"
#include "missions/RewardController.h"
#include "missions/RewardItemHandler.h"
#include "missions/RewardsInterpreter.h"

#include <fmt/format.h>

namespace game {

namespace {

constexpr const char* kGoldMedal = "Medal_gold";
constexpr const char* kGreyMedal = "Medal_grey";

} // namespace

void AchievementItemHandler::Setup(const Mission& mission,
                                   const std::vector<std::shared_ptr<Mission>>& commonMissions,
                                   std::function<void()> onClaimStart, ClaimCallback onClaimed,
                                   std::function<void()> onClaimFailed) {
    engine::Picture(icon, GameManager::IconSprite(mission.iconName));
    engine::Write(nameText, engine::Engine::Current().localization().Translate(mission.description));
    // A mission without a goal counts as goal 0. An incremental one with progress 3 and goal 10
    // shows "3/10" and a bar at 0.3; one that is not incremental shows "0 / 1" or "1 / 1".
    const std::int32_t goal = mission.Goal() ? mission.Goal()->second : 0;
    engine::Write(progressText, mission.incremental ? fmt::format("{}/{}", mission.progress, goal)
                                                    : fmt::format("{} / 1", mission.completed ? 1 : 0));
    // A goal of 0 is reached from the start: a full bar, and no division.
    const float fraction = goal <= 0 ? 1.0f : static_cast<float>(mission.progress) / static_cast<float>(goal);
    // Set without notifying, so filling the row does not look like a user moving the slider.
    if (engine::Slider* bar = progressBar.Get())
        bar->SetValueWithoutNotify(fraction);
    engine::Show(checkmark, mission.completed);

    // Medals and reward cells share this list, so one loop clears both before new ones are added.
    for (const auto& element : spawnedElements)
        if (engine::Object* spawned = element.Get())
            engine::Destroy(*spawned);
    spawnedElements.clear();
    medals_.clear();
    // Gold depends on the target being reached, not on the reward being claimed, so a tier that
    // waits for its claim already shows gold.
    for (const auto& tier : commonMissions)
        if (tier)
            medals_.push_back(tier->TargetComplete() ? kGoldMedal : kGreyMedal);
    if (engine::Object* badges = badgesParent.Get())
        for (const std::string& name : medals_) {
            engine::Image& medal = engine::MakeImage(*badges, name, GameManager::IconSprite(name));
            medal.described = true;
            spawnedElements.emplace_back(&medal.gameObject());
        }
    // Prepared now and captured by the click, so the reward display does not need the mission
    // again.
    SharedRewardQueue models = RewardsInterpreter::ToRewardModels(mission.reward);
    if (engine::Object* rewards = rewardsParnet.Get()) {
        for (const auto& [picture, amount] : RewardsInterpreter::GetRewards(mission.reward)) {
            RewardItemHandler& cell = RewardItemHandler::Build(*rewards);
            cell.Setup(picture, amount);
            spawnedElements.emplace_back(&cell.gameObject());
        }
    }
    // The row starts as not claimable; the code below swaps the two when it finds a tier to claim.
    engine::Show(rewardsParnet, true);
    engine::Show(claimButton, false);

    claimableTier_.clear();
    std::shared_ptr<Mission> claimable;
    // The order of commonMissions decides. With the first tier completed and the next two reached,
    // the second is offered, and the third follows once the second is marked completed and Setup
    // runs again.
    for (const auto& tier : commonMissions)
        if (tier && tier->TargetComplete() && !tier->completed) {
            claimable = tier;
            break;
        }
    if (!claimable)
        return;
    claimableTier_ = claimable->name;
    engine::Show(rewardsParnet, false);
    engine::Show(claimButton, true);
    engine::Button* button = claimButton.Get();
    if (!button)
        return;
    // Rows are set up repeatedly, and a leftover listener would claim an earlier tier as well.
    button->onClick.RemoveAllListeners();
    // A weak pointer, so the button does not keep the mission alive. If it is gone at the click,
    // the failure callback runs in place of the claim.
    std::weak_ptr<Mission> tier = claimable;
    button->onClick.AddListener([tier, models, onClaimStart, onClaimed, onClaimFailed] {
        SoundManager::PlayEffect("Buy");
        if (onClaimStart)
            onClaimStart();
        if (auto held = tier.lock())
            held->ClaimRewards(onClaimed, onClaimFailed);
        else if (onClaimFailed)
            onClaimFailed();
        RewardController::Open(models);
    });
}

AchievementItemHandler& AchievementItemHandler::Build(engine::Object& parent) {
    engine::Object& row = parent.AddChild("AchievementItem");
    auto& handler = row.AddComponent<AchievementItemHandler>();
    engine::Image& icon = engine::MakeImage(row, "Icon", "");
    icon.described = true;
    handler.icon = &icon;
    handler.nameText = &engine::MakeText(row, "Name", "");
    // The range 0 to 1 matches the fraction Setup computes.
    handler.progressBar = &engine::MakeSlider(row, "ProgressBar", "", 0, 1, 0);
    handler.progressText = &engine::MakeText(row, "ProgressText", "");
    engine::Image& tick = engine::MakeImage(row, "Checkmark", "Checkmark");
    tick.described = true;
    tick.gameObject().SetActive(false);
    handler.checkmark = &tick.gameObject();
    handler.badgesParent = &row.AddChild("Badges");
    handler.rewardsParnet = &row.AddChild("Rewards");
    handler.claimButton = &engine::MakeButton(row, "ClaimButton", "");
    // Hidden until Setup finds a tier to claim.
    handler.claimButton->gameObject().SetActive(false);
    return handler;
}

} // namespace game
