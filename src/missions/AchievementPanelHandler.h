#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "missions/MissionTypes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Object;
class Scene;
class ScrollRect;
class Toggle;
} // namespace engine

namespace game {

class AchievementItemHandler;

// The achievements screen, the panel scene "AchievementsPanel": the achievement list in six tabs, one
// per task type, one row per chain of tiers (missions whose names differ only in their last two
// characters) showing its first open tier. Red dots mark the tabs and the entry with something to claim;
// nothing here switches a dot off.
class AchievementPanelHandler : public engine::Behaviour {
public:
    static constexpr const char* kSceneName = "AchievementsPanel";
    static constexpr double kScrollDelaySeconds = 0.1;

    engine::Handle<engine::Object> achievementsPanel;
    engine::Handle<engine::Object> achievementsParent;
    engine::Handle<engine::ScrollRect> scrollRect;
    std::vector<engine::Handle<engine::Toggle>> tabButtons; // in task-type order
    engine::Handle<engine::Object> loadingPanel;

    engine::Handle<engine::Object> claimNotification;
    engine::Handle<engine::Object> stageNotification;
    engine::Handle<engine::Object> arenaNotification;
    engine::Handle<engine::Object> bossNotification;
    engine::Handle<engine::Object> mineNotification;
    engine::Handle<engine::Object> profileNotification;
    engine::Handle<engine::Object> underworldNotification;

    void Start() override;
    void OnDestroy() override;

    // The profile's achievements toggle.
    void OpenAchievements(bool active);
    void SetupAchievements();
    void OnTabClicked(std::int32_t tabIndex);
    void CheckRewardClaim(const std::string& missionName = {});
    void StartRewardsClaim();
    void OnRewardsClaimed(const std::string& missionName);

    // The chain a mission name belongs to: the name without its last two characters. A shorter name is a
    // chain of its own.
    static std::string ChainKey(std::string_view missionName);

    std::int32_t currentTabIndex() const { return currentTabIndex_; }
    // Chain key to its row, for the tab shown.
    const std::map<std::string, engine::Handle<AchievementItemHandler>>& achievementsHistory() const {
        return achievementsHistory_;
    }

    static void BuildScene(engine::Scene& scene);

private:
    engine::Routine ScrollToTop();

    std::map<TaskType, engine::Handle<engine::Object>> taskNotifications;
    std::map<std::string, engine::Handle<AchievementItemHandler>> achievementsHistory_;
    std::int32_t currentTabIndex_ = 0;
    std::int32_t prevTabIndex_ = -1;
    std::optional<engine::EventToken> missionToken_;
};

} // namespace game
