#pragma once

#include "engine/Behaviour.h"
#include "engine/Clock.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Json.h"
#include "engine/Routine.h"
#include "missions/MissionBase.h"
#include "missions/MissionTypes.h"
#include "protocol/TownQuestResult.h"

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

// One town quest's card: its object, reward slot, title, start button (the duration text is its first
// child), timer (the time left is its first child) and claim button.
struct TownQuestCard {
    engine::Handle<engine::Object> card;
    engine::Handle<engine::Image> rewardIcon;
    engine::Handle<engine::Text> rewardAmount;
    engine::Handle<engine::Text> title;
    engine::Handle<engine::Button> startButton;
    engine::Handle<engine::Text> durationText;
    engine::Handle<engine::Object> timer;
    engine::Handle<engine::Text> timerText;
    engine::Handle<engine::Button> claimButton;
};

// The rows of one tab, mission name to row, in the order they were made. None until the tab's first fill.
using QuestRows = std::vector<std::pair<std::string, QuestRowView>>;

// The quests screen of the town, the panel scene "QuestsPanel": the daily, weekly and battle-pass mission
// lists in tabs, a claim button on each row at its goal (the reward pop-up shows at once), a reroll of an
// open battle-pass mission for gems, red dots for what can be claimed, the countdown to the daily reset,
// and the campaign's task events when tabs are opened. The town-quests tab (QuestManagerTownQuests.cpp)
// shows a card per quest of the day: one runs at a time, counts down on the server clock and is claimed
// once the backend says it is due; a rewarded advert shortens the wait.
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

    // The town quests' cards, in quest index order, the last state the backend answered, the time left of
    // the running quest and the advert button.
    std::vector<TownQuestCard> townQuests;
    protocol::TownQuestResult townQuestResult;
    engine::SystemClock::duration timeToReward{};
    engine::Handle<engine::Button> skipButton;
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

    // The town quests: the cards of a list (the read-only "TownQuests"), the backend's word on the running
    // quest, and the player's steps.
    void BuildTownQuests(const engine::Json& quests);
    void CheckIfClaimable();
    void StartTownQuest(std::int32_t questIndex);
    void ClaimTownQuest(std::int32_t questIndex);
    void WatchAndSkipTime();
    void UserRewarded();
    void AdFailedLoad();
    // "{0}\n{1}H :{2}M": the translated "Duration" and the duration's hours and minutes components.
    static std::string DurationText(std::int64_t minutes);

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
    engine::Routine TownQuestCountdown();
    void StartCountdown();
    void ShowQuestCard(TownQuestCard& card, const engine::Json& quest);
    void ApplyClaimedList(const engine::Json& quests);

    std::optional<QuestRows> dailyQuests_;
    std::optional<QuestRows> weeklyQuests_;
    std::optional<QuestRows> battleQuests_;
    std::optional<engine::EventToken> missionToken_;
    std::optional<engine::EventToken> timerToken_;
    engine::RoutineHandle countdown_;
    // The real time of the last claimable check, so a quest due before the backend agrees is asked
    // about at most once a second.
    std::optional<double> lastCheck_;
};

} // namespace game
