#pragma once

#include "community/RankView.h"
#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Vector.h"

#include <string>
#include <vector>

namespace engine {
class Object;
class Scene;
} // namespace engine

namespace platform::backend {
struct PlayerLeaderboardEntry;
}

namespace game {

// The leaderboards panel ("LeaderBoards"): the top 100 of six statistics, each in its own list. A list
// parent holds its row template as first child; the first refresh adds 100 hidden rows under it, and row
// p serves place p (counted from 0). Rows show the rank, the name (the player's own row marked " (You)" in
// yellow), the value and, on the trophies board, the band's picture. Refreshed when shown and after every
// inventory refresh while shown; rows are never hidden again.
class LeaderBoards : public engine::Behaviour {
public:
    static constexpr const char* kSceneName = "LeaderBoards";
    static constexpr const char* kRowTemplate = "Leaderboards/Row";
    static constexpr const char* kYou = " (You)";
    static constexpr int kPlayersCountToDisplay = 100;
    static constexpr engine::Color kNameColor{251 / 255.0f, 235 / 255.0f, 207 / 255.0f, 1};
    static constexpr engine::Color kOwnColor{1, 0.92156863f, 0.015686275f, 1};

    struct Board {
        std::string statistic;
        engine::Handle<engine::Object> itemParent;
    };

    // Editor-set: in the order requested, "level", "Dungeon Level", "Trophies", "BossDamageLevel",
    // "Pve_Event", "Pvp_Event".
    std::vector<Board> boards;
    std::vector<std::string> ranksSprites; // rank borders by place, first place first
    std::vector<RankView> rankViews;
    std::string rowTemplate = kRowTemplate;

    // State.
    std::string userID;
    int playersCountToDisplay = kPlayersCountToDisplay;

    void OnEnable() override;
    void OnDisable() override;

    void UpdateLeaderBoard();
    void GetLeaderboard(const std::string& leaderBoardName, const engine::Handle<engine::Object>& itemParent);
    // Draws the reply of one board into its list; a place beyond the list's rows is logged and skipped.
    void FillBoard(const std::string& leaderBoardName, engine::Object& itemParent,
                   const std::vector<platform::backend::PlayerLeaderboardEntry>& entries) const;
    // Adds the hidden rows to a list that has only its template.
    void PrepareRows(engine::Object& itemParent) const;

    static void BuildPanel(engine::Scene& scene);
    static void BuildRow(engine::Object& root);

private:
    engine::EventToken systemUpdate_;
    bool listening_ = false;
};

} // namespace game
