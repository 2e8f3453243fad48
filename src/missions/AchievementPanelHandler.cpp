/*
 * Fills the achievements list for one tab at a time and keeps the notification dots up to date.
 * Opening the screen, choosing a tab and finishing a claim all end in OnTabClicked, which filters
 * the missions by task type, groups them into chains and matches those chains against the rows
 * kept from the previous fill. Rows of chains that remain are set up again, the others are
 * destroyed, and missing ones are built. Each row gets callbacks that lead back here to show the
 * loading panel, hide it or refill the tab.
 */
#include "missions/AchievementPanelHandler.h"

#include "core/SoundManager.h"
#include "engine/Object.h"
#include "engine/ScrollRect.h"
#include "engine/Toggle.h"
#include "engine/UiBuild.h"
#include "missions/AchievementItemHandler.h"
#include "missions/MissionsDataHandler.h"
#include "world/CampaignManager.h"

#include <algorithm>
#include <set>

namespace game {

namespace {

// Marks a name too short to have a stem, so that it never shares a key with a longer name's stem.
constexpr char kOwnChain = '\x01';

// The goal is reached but the mission is not yet marked completed, so a mission stops counting
// once it is completed.
bool Claimable(const Mission& mission) {
    return mission.TargetComplete() && !mission.completed;
}

} // namespace

std::string AchievementPanelHandler::ChainKey(std::string_view missionName) {
    // Without the marker a mission named "A" would share the key "A" with "A01" and "A02" and be
    // merged into their chain.
    if (missionName.size() < 2)
        return std::string(1, kOwnChain) + std::string(missionName);
    return std::string(missionName.substr(0, missionName.size() - 2));
}

void AchievementPanelHandler::Start() {
    missionToken_ =
        MissionsDataHandler::OnMissionUpdated().Add(this, &AchievementPanelHandler::CheckRewardClaim);
    // The map copies the handles as they are now, so the dot fields must be set before Start runs.
    taskNotifications = {
        {TaskType::Stage, stageNotification},     {TaskType::Arena, arenaNotification},
        {TaskType::Boss, bossNotification},       {TaskType::Mine, mineNotification},
        {TaskType::Profile, profileNotification}, {TaskType::Underworld, underworldNotification}};
    // Missions may already be claimable before the first update event arrives.
    CheckRewardClaim();
}

void AchievementPanelHandler::OnDestroy() {
    if (missionToken_)
        MissionsDataHandler::OnMissionUpdated().Remove(*missionToken_);
}

// The mission name is ignored; every call scans the whole achievement list.
void AchievementPanelHandler::CheckRewardClaim(const std::string&) {
    bool any = false;
    for (const auto& mission : MissionsDataHandler::GetAchievementMissions()) {
        if (!mission || !Claimable(*mission))
            continue;
        any = true;
        if (const auto dot = taskNotifications.find(mission->taskType); dot != taskNotifications.end())
            engine::Show(dot->second, true);
    }
    // The entry's dot is set either way and goes out when nothing is claimable, whereas the loop
    // above only ever turns tab dots on.
    engine::Show(claimNotification, any);
}

void AchievementPanelHandler::OpenAchievements(bool active) {
    if (!active)
        return;
    SoundManager::PlayEffect("Popup");
    CampaignManager::RaiseTaskEnded("Profile", "Achievements");
    currentTabIndex_ = 0;
    SetupAchievements();
    engine::Show(achievementsPanel, true);
    // The list was already filled for tab 0, so the toggle is set without notifying; otherwise its
    // listener would run OnTabClicked a second time.
    if (!tabButtons.empty())
        if (engine::Toggle* first = tabButtons.front().Get())
            first->SetIsOnWithoutNotify(true);
}

void AchievementPanelHandler::SetupAchievements() {
    // This tests the handler's own object, not achievementsPanel, so OpenAchievements can fill the
    // list while the panel is still hidden.
    if (gameObject().activeInHierarchy())
        OnTabClicked(currentTabIndex_);
}

void AchievementPanelHandler::OnTabClicked(std::int32_t tabIndex) {
    SoundManager::PlayEffect("Click");
    currentTabIndex_ = tabIndex;
    std::vector<std::shared_ptr<Mission>> shown;
    for (const auto& mission : MissionsDataHandler::GetAchievementMissions())
        if (mission && mission->missionType == MissionType::Achievement &&
            static_cast<std::int32_t>(mission->taskType) == tabIndex)
            shown.push_back(mission);

    // The chains in the order they first appear, each with its tiers in list order; each shows its first
    // open tier, else its first.
    std::vector<std::string> keys;
    // The maps sort by key, so the separate key list is what preserves the order of first
    // appearance.
    std::map<std::string, std::vector<std::shared_ptr<Mission>>> chains;
    std::map<std::string, std::shared_ptr<Mission>> picked;
    for (const auto& mission : shown) {
        const std::string key = ChainKey(mission->name);
        // With tiers 01 and 02 completed and 03 and 04 open, 01 is inserted first, 02 changes
        // nothing, 03 replaces it, and 04 is passed over because the pick is now open.
        auto [entry, added] = picked.emplace(key, mission);
        if (added)
            keys.push_back(key);
        else if (!mission->completed && entry->second->completed)
            entry->second = mission;
        chains[key].push_back(mission);
    }
    for (auto it = achievementsHistory_.begin(); it != achievementsHistory_.end();) {
        if (picked.contains(it->first)) {
            ++it;
            continue;
        }
        // The row may already be gone, but its entry is erased regardless; erase returns the next
        // iterator, so the loop does not advance again.
        if (AchievementItemHandler* row = it->second.Get())
            engine::Destroy(row->gameObject());
        it = achievementsHistory_.erase(it);
    }
    engine::Handle<AchievementPanelHandler> self(this);
    for (const std::string& key : keys) {
        const std::vector<std::shared_ptr<Mission>>& chain = chains[key];
        AchievementItemHandler* row = nullptr;
        if (auto found = achievementsHistory_.find(key); found != achievementsHistory_.end())
            row = found->second.Get();
        // Either the chain is new to this tab or its stored handle no longer resolves; both cases
        // get a new row under the same key.
        if (!row) {
            engine::Object* parent = achievementsParent.Get();
            if (!parent)
                return;
            row = &AchievementItemHandler::Build(*parent);
            achievementsHistory_[key] = row;
        }
        // Reused rows are set up again as well, since the chain's open tier may have moved on
        // since the last fill.
        row->Setup(
            *picked[key], chain,
            [self] {
                if (AchievementPanelHandler* panel = self.Get())
                    panel->StartRewardsClaim();
            },
            [self](const std::string& name) {
                if (AchievementPanelHandler* panel = self.Get())
                    panel->OnRewardsClaimed(name);
            },
            [self] {
                if (AchievementPanelHandler* panel = self.Get())
                    engine::Show(panel->loadingPanel, false);
            });
    }
    // prevTabIndex_ starts at -1, so the first fill scrolls too. A refill of the same tab, as
    // after a claim, keeps the player's scroll position.
    if (currentTabIndex_ != prevTabIndex_)
        StartRoutine(ScrollToTop());
    prevTabIndex_ = currentTabIndex_;
}

engine::Routine AchievementPanelHandler::ScrollToTop() {
    co_await engine::WaitForSeconds{kScrollDelaySeconds};
    if (engine::ScrollRect* scroll = scrollRect.Get())
        scroll->SetVerticalNormalizedPosition(1);
}

void AchievementPanelHandler::StartRewardsClaim() {
    engine::Show(loadingPanel, true);
}

void AchievementPanelHandler::OnRewardsClaimed(const std::string&) {
    engine::Show(loadingPanel, false);
    // Refilling the tab picks the chain's tier anew, so the row moves on to the next open one.
    OnTabClicked(currentTabIndex_);
}

} // namespace game
