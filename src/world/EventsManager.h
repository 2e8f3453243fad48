#pragma once

#include "engine/Event.h"
#include "engine/Handle.h"
#include "protocol/InventoryItem.h"
#include "world/EventRecords.h"
#include "world/EventStatusScreen.h"
#include "world/IconSet.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// The event points screen of the town: for each of the two races (PvP, PvE) the event items the player
// holds in three sizes and what they are worth, the player's score and rank, the top of the race's board
// and its rank rewards, and the submission of the held items to the race.
class EventsManager : public EventStatusScreen {
public:
    static constexpr const char* kObjectName = "EventPoints";
    static constexpr const char* kEventsCatalog = "Events";
    static constexpr const char* kPvpStatistic = "Pvp_Event";
    static constexpr const char* kPveStatistic = "Pve_Event";
    static constexpr const char* kSubmitEventPoints = "SubmitEventPoints";
    static constexpr std::int32_t kBoardRows = 100;
    static constexpr std::int32_t kAroundPlayerRows = 5;

    engine::Handle<engine::Object> eventPanel;
    engine::Handle<engine::Object> rewardsPanel;
    engine::Handle<engine::Text> score;
    engine::Handle<engine::Text> rank;
    engine::Handle<engine::Text> points;
    engine::Handle<engine::Text> bronzeCount;
    engine::Handle<engine::Text> silverCount;
    engine::Handle<engine::Text> goldCount;
    engine::Handle<engine::Text> bronzePoints;
    engine::Handle<engine::Text> silverPoints;
    engine::Handle<engine::Text> goldPoints;
    std::vector<engine::Handle<engine::Image>> rewards;
    std::vector<IconSet> iconSets;
    engine::Handle<engine::Text> eventInfoPart1;
    engine::Handle<engine::Text> eventInfoPart2;
    std::vector<std::string> pvpRewards;
    std::vector<std::string> pveRewards;
    engine::Handle<engine::Object> pvpLeaderboardParent;
    engine::Handle<engine::Object> pveLeaderboardParent;
    std::string leaderboardEntryTemplate;

    std::map<std::string, EventReward> eventRewards;
    std::int32_t currentTab = 0;
    std::int32_t pvpScore = 0;
    std::int32_t pveScore = 0;
    std::int32_t pvpRank = 0;
    std::int32_t pveRank = 0;

    void Start() override;
    void OnDestroy() override;

    void OpenEventPanel();
    void OnTabClicked(std::int32_t tab);
    void OnSubmitClicked();
    void OnRewardsClicked();
    void UpdatePvP();
    void UpdatePvE();

    // The worth of the race's items among items: count x points of every "Small", "Medium" and "Big"
    // item of the kind ("Dessert", "Dinner"); an item without catalogue data adds nothing.
    static std::int64_t RacePoints(const std::vector<protocol::InventoryItem>& items,
                                   const std::map<std::string, EventReward>& worth, std::string_view kind);

    // The entry button under entries, the hidden panel under panels.
    static EventsManager& Build(engine::Object& entries, engine::Object& panels);

protected:
    EventStatusRow StatusRow() const override;

private:
    void ReadEventCatalogue();
    void ReadScores();
    void GetPlayerRank(const char* statistic);
    void UpdateLeaderboard();
    void SubmitPoints(const char* statistic);
    void ShowRace(std::int32_t tab);
    void ShowCurrentRace() { ShowRace(currentTab); }

    engine::EventToken itemsToken_{};
    bool listening_ = false;
};

} // namespace game
