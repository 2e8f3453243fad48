// The mission banners: one at a time, in the order the missions became claimable.
#include "missions/RewardUIEffectManager.h"

#include "engine/Log.h"
#include "engine/UiBuild.h"
#include "missions/MissionsDataHandler.h"

#include <fmt/format.h>

namespace game {

void RewardUIEffectManager::MissionUpdated(const std::string& missionType, const std::string& missionName) {
    onHoldUpdates_.push_back(MissionBanner{missionType, missionName});
}

engine::Routine RewardUIEffectManager::MissionBannerQueue() {
    while (true) {
        co_await engine::WaitWhile{[this] { return onHoldUpdates_.empty(); }};
        MissionBanner banner = std::move(onHoldUpdates_.front());
        onHoldUpdates_.pop_front();
        // Run inline: the next banner waits until this one is hidden again.
        co_await ShowMissionBanner(std::move(banner));
        co_await engine::WaitForSecondsRealtime{kBannerGapSeconds};
    }
}

engine::Routine RewardUIEffectManager::ShowMissionBanner(MissionBanner banner) {
    const std::shared_ptr<Mission> mission =
        MissionsDataHandler::GetMission(banner.missionType, banner.missionName);
    if (!mission) {
        engine::Log::Error("No {} mission \"{}\" to show a banner for", banner.missionType,
                           banner.missionName);
        co_return;
    }
    if (mission->progress == 0)
        co_return;
    const auto goal = mission->Goal();
    if (!goal) {
        engine::Log::Error("The mission \"{}\" has no goal; no banner", mission->name);
        co_return;
    }
    // Only a mission that has just become claimable: at its goal and not yet claimed.
    if (mission->progress < goal->second || mission->completed)
        co_return;
    updating_ = true;
    engine::Show(missionProgressPanel, true);
    engine::Write(missionNameText, mission->name);
    // A one-step mission shows its claimed flag, which is not set yet.
    engine::Write(progressText, mission->incremental ? fmt::format("{}/{}", mission->progress, goal->second)
                                                     : fmt::format("{} / 1", mission->completed ? 1 : 0));
    engine::Show(checkmark, true);
    co_await engine::WaitForSeconds{kBannerSeconds};
    engine::Show(missionProgressPanel, false);
    updating_ = false;
}

void RewardUIEffectManager::ShowMissionCompleteNotification() {
    engine::Log::Message("Mission UI Activated");
    StartRoutine(MissionComplete());
}

engine::Routine RewardUIEffectManager::MissionComplete() {
    co_await engine::WaitForSeconds{kMissionCompleteDelay};
    engine::Show(missionCompleteNotification, true);
    co_await engine::WaitForSeconds{kBannerSeconds};
    engine::Show(missionCompleteNotification, false);
}

} // namespace game
