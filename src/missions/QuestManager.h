#pragma once

#include "engine/Behaviour.h"
#include "engine/Clock.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "missions/MissionBase.h"
#include "missions/MissionTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class Button;
class Image;
class Object;
class Scene;
class Text;
} // namespace engine

namespace game {

class Mission;

// One mission row of the quests screen, its children in this order: progress, reward slot (icon and
// amount), description, reroll button with its price (battle-pass rows), claim button.
struct QuestRowView {
    engine::Handle<engine::Object> root;
    engine::Handle<engine::Text> progress;
    engine::Handle<engine::Image> rewardIcon;
    engine::Handle<engine::Text> rewardAmount;
    engine::Handle<engine::Text> description;
    engine::Handle<engine::Button> rerollButton;
    engine::Handle<engine::Text> rerollPrice;
    engine::Handle<engine::Button> claimButton;
};

// The rows of one tab, mission name to row, in the order they were made. None until the tab's first fill.
using QuestRows = std::vector<std::pair<std::string, QuestRowView>>;

// The quests screen of the town, the panel scene "QuestsPanel": the daily, weekly and battle-pass mission
// lists in tabs, a claim button on each row at its goal (the reward pop-up shows at once), a reroll of an
// open battle-pass mission for gems, red dots for what can be claimed, the countdown to the daily reset,
// and the campaign's task events when tabs are opened. The town quests' cards are not in the game yet:
// their tab shows none and keeps its dot off.
class QuestManager : public engine::Behaviour {
public:
    static constexpr const char* kSceneName = "QuestsPanel";
    static constexpr const char* kRerollCostKey = "RerollBattlepassCost";
    static constexpr const char* kRerollScript = "RerollBattlePass";
    static constexpr const char* kDailyLoginPanel = "DailyLoginPanel";

    engine::Handle<engine::Object> dailyQuestsParent;
    engine::Handle<engine::Object> weeklyQuestsParent;
    engine::Handle<engine::Object> battleQuestsParent;
    engine::Handle<engine::Object> townQuestsParent;
    engine::Handle<engine::Object> missionsSection;

    engine::Handle<engine::Object> dailyNotification;
    engine::Handle<engine::Object> weeklyNotification;
    engine::Handle<engine::Object> battlepassNotification;
    engine::Handle<engine::Object> townNotification;
    engine::Handle<engine::Object> notifcationButton;

    engine::Handle<engine::Object> loadingPanel;
    engine::Handle<engine::Text> dailyQuestResetText;

    bool missionNotification = false;
    bool townQuestNotification = false;
    // The gem price of a reroll; none (and no reroll buttons) when the title data has no whole number.
    std::optional<std::int32_t> costOfReroll;

    void Start() override;
    void OnDestroy() override;

    // Fills the three tabs the first time, refreshes them afterwards; the argument is not used.
    void UpdateMissionsPanel(const std::string& missionName = {});
    void OnClaimClicked(const std::string& missionName, const std::string& missionType,
                        const RewardTable& reward);
    void OnRewardsClaimed(const std::string& missionName);
    // Asks before a reroll; confirming runs OnRerollBattlePass.
    void SetupRerollButton(const std::string& name);
    void OnRerollBattlePass(const std::string& name);
    void UpdateNotification();
    void OnServerTimeUpdate(engine::SystemClock::duration untilReset);

    // The tab handlers.
    void OpenTownQuests(bool active);
    void OpenDailyQuests(bool active);
    void OpenQuestsMissions(bool active);
    void OpenQuestsDailyLogin(bool active);
    void OpenBattleQuests();

    const std::optional<QuestRows>& dailyQuests() const { return dailyQuests_; }
    const std::optional<QuestRows>& weeklyQuests() const { return weeklyQuests_; }
    const std::optional<QuestRows>& battleQuests() const { return battleQuests_; }

    // The countdown's text for a time left: "<color=red> " + the translated "Reset" + ": </color>" +
    // "3hr:5min:9sec".
    static std::string ResetText(engine::SystemClock::duration untilReset);

    static void BuildScene(engine::Scene& scene);

private:
    struct Tab {
        MissionType type;
        std::optional<QuestRows>* rows;
        engine::Handle<engine::Object>* parent;
        engine::Handle<engine::Object>* dot;
    };
    void FillTab(const Tab& tab);
    void RefreshTab(const Tab& tab);
    void FillBattlePass();
    void RefreshBattlePass();
    // Progress, claim button and its binding, and the tab's dot, from the mission as it is now.
    // The claim goes to the list the row belongs to.
    void ShowMission(const Mission& mission, MissionType listType, QuestRowView& row,
                     engine::Handle<engine::Object>& dot);
    void ShowReroll(const Mission& mission, QuestRowView& row);
    void HideLoading();

    std::optional<QuestRows> dailyQuests_;
    std::optional<QuestRows> weeklyQuests_;
    std::optional<QuestRows> battleQuests_;
    std::optional<engine::EventToken> missionToken_;
    std::optional<engine::EventToken> timerToken_;
};

} // namespace game
