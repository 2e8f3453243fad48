#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Button;
class Scene;
class Text;
} // namespace engine

namespace game {

// The mine screen (the added scene "MinePanel", opened by the town's mine building): the gold and the
// rune mine runs, each a battle of game mode Mine going deeper level by level, for a pick-axe unless the
// mine package is owned, and the deepest mine level reached (statistic "Dungeon Level"). Listens to
// currency changes while shown.
class MiningManager : public engine::Behaviour {
public:
    static constexpr const char* kSceneName = "MinePanel";
    static constexpr const char* kDungeonStatistic = "Dungeon Level";
    static constexpr const char* kLevelPreference = "DLevel";
    static constexpr const char* kNoPickAxe = "You don't have enough pick axe";

    std::int32_t HighestDungeonLevel = 0;
    engine::Handle<engine::Text> dungeonleveltext;
    engine::Handle<engine::Text> rankLevel;
    std::vector<engine::Handle<engine::Button>> mineButtons;

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    void GoToGoldDungeon();
    void GoToRuneDungeon();
    void CheckMineTicketStatus();
    void GetHighestDungeonLevel();
    // Nothing is read: the mine has no board of its own.
    void GetEventLeaderboard(const std::string& leaderBoardName);
    void ClosePanel();

    static void OpenMinePanel();
    static void Build(engine::Scene& scene);

private:
    void StartRun(bool gold);

    engine::EventToken currencyToken_{};
    bool listening_ = false;
};

} // namespace game
