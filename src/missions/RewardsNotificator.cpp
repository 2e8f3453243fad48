/*
 * Turns three bool events into the state of the rewards entry. A report sets its own flag, Follow
 * joins the three flags into mainNotificatorActive, and the handler then shows or hides its
 * objects. One source can hide the light while another still reports, so the routine begun in
 * Start puts it back. The tokens taken in Awake and Start are handed back in OnDisable.
 */
#include "missions/RewardsNotificator.h"

#include "engine/Object.h"
#include "engine/UiBuild.h"
#include "missions/DailyArcher.h"
#include "missions/DailyMissionMaster.h"
#include "missions/ProgressiveRewards.h"

namespace game {

void RewardsNotificator::Awake() {
    if (DailyMissionMaster* missions = DailyMissionMaster::instance())
        missionToken_ = missions->UpdateDailyMissionNotificator.Add(
            this, &RewardsNotificator::ActivateDailyMissionNotificator);
}

void RewardsNotificator::Start() {
    progressiveRewardManager = ProgressiveRewards::instance();
    if (ProgressiveRewards* gifts = progressiveRewardManager.Get())
        loginToken_ =
            gifts->UpdateDailyRewardNotificator.Add(this, &RewardsNotificator::ActivateDailyLoginNotificator);
    if (DailyArcher* archer = dailyArcher.Get())
        archerToken_ = archer->UpdateDailyArcherNotificator.Add(
            this, &RewardsNotificator::ActivateDailyArcherNotificator);
    if (mainNotificatorActive)
        engine::Show(notificatorLight, true);
    StartRoutine(PeriodicCheck());
}

void RewardsNotificator::OnDisable() {
    // A token is set only after Add has run, so a source that was missing at subscription time is
    // skipped here.
    if (DailyMissionMaster* missions = DailyMissionMaster::instance(); missions && missionToken_)
        missions->UpdateDailyMissionNotificator.Remove(*missionToken_);
    if (ProgressiveRewards* gifts = progressiveRewardManager.Get(); gifts && loginToken_)
        gifts->UpdateDailyRewardNotificator.Remove(*loginToken_);
    if (DailyArcher* archer = dailyArcher.Get(); archer && archerToken_)
        archer->UpdateDailyArcherNotificator.Remove(*archerToken_);
    missionToken_.reset();
    loginToken_.reset();
    archerToken_.reset();
}

engine::Routine RewardsNotificator::PeriodicCheck() {
    co_await engine::WaitForSeconds{kFirstCheckSeconds};
    while (true) {
        CheckForMainNotificator();
        co_await engine::WaitForSeconds{kCheckSeconds};
    }
}

void RewardsNotificator::CheckForMainNotificator() {
    if (mainNotificatorActive)
        engine::Show(notificatorLight, true);
}

void RewardsNotificator::Follow() {
    mainNotificatorActive = loginReported_ || missionReported_ || archerReported_;
}

void RewardsNotificator::ActivateDailyLoginNotificator(bool yesOrNo) {
    loginReported_ = yesOrNo;
    Follow();
    engine::Show(dailyLoginNotificator, yesOrNo);
    // A false report hides the light even while a mission or archer report stands. The joined flag
    // stays true then, and the next periodic check lights it again within about five seconds. A
    // true report leaves the lighting to that check.
    if (!yesOrNo)
        engine::Show(notificatorLight, false);
}

void RewardsNotificator::ActivateDailyMissionNotificator(bool MissionDone) {
    missionReported_ = MissionDone;
    Follow();
    engine::Show(notificatorLight, MissionDone);
    engine::Show(dailyMissionNotificator, MissionDone);
}

void RewardsNotificator::ActivateDailyArcherNotificator(bool arrowAvailable) {
    archerReported_ = arrowAvailable;
    Follow();
    if (!arrowAvailable)
        engine::Show(notificatorLight, false);
}

} // namespace game
