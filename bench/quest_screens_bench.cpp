// The mission screens over growing lists: one achievements tab shown (chains of three tiers, a medal and
// a reward cell each, and the frame that takes the last rows' cells away), and one refresh of the quests
// screen's three tabs after their first fill.
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/ScrollRect.h"
#include "missions/AchievementPanelHandler.h"
#include "missions/MissionsDataHandler.h"
#include "missions/QuestManager.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <string>

namespace {

// count missions of type, every third at its goal, every fifth claimed, named in chains of three.
std::string Missions(long count, int missionType) {
    std::string missions;
    for (long i = 0; i < count; ++i) {
        const bool done = i % 3 == 0;
        missions += fmt::format(
            R"({}{{"name":"Chain {} {:02}","reward":{{"GD":"10"}},"description":"Win","missionType":{},)"
            R"("taskType":0,"args":{{"Win":5}},"progress":{},"completed":{},"incremental":true}})",
            i == 0 ? "" : ",", i / 3, i % 3, missionType, done ? 5 : 1, i % 5 == 0 ? "true" : "false");
    }
    return R"({"Missions":[)" + missions + "]}";
}

engine::EngineOptions Options() {
    engine::EngineOptions options;
    options.assetsDir = ORRINDALE_ASSETS_DIR;
    return options;
}

void BM_AchievementsTab(benchmark::State& state) {
    engine::Engine engine(Options());
    game::MissionsDataHandler::UpdateMissions("Achievement", Missions(state.range(0), 0));
    engine::Object& root = engine::Object::Create("AchievementsCanvas");
    engine::Object& content = root.AddChild("Content");
    auto& scroll = root.AddComponent<engine::ScrollRect>();
    scroll.content = &content;
    auto& screen = root.AddComponent<game::AchievementPanelHandler>();
    screen.achievementsParent = &content;
    screen.scrollRect = &scroll;
    engine.RunFrames(1);
    for (auto _ : state) {
        screen.OnTabClicked(0);
        engine.RunFrames(1);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_QuestsRefresh(benchmark::State& state) {
    engine::Engine engine(Options());
    const long each = state.range(0) / 3;
    game::MissionsDataHandler::UpdateMissions("Daily", Missions(each, 1));
    game::MissionsDataHandler::UpdateMissions("Weekly", Missions(each, 2));
    game::MissionsDataHandler::UpdateMissions("BattlePassMissions", Missions(each, 3));
    engine::Object& root = engine::Object::Create("QuestsPanel");
    auto& screen = root.AddComponent<game::QuestManager>();
    screen.dailyQuestsParent = &root.AddChild("Daily");
    screen.weeklyQuestsParent = &root.AddChild("Weekly");
    screen.battleQuestsParent = &root.AddChild("Battle");
    engine.RunFrames(1); // Start fills the tabs
    for (auto _ : state)
        screen.UpdateMissionsPanel();
    state.SetItemsProcessed(state.iterations() * each * 3);
}

BENCHMARK(BM_AchievementsTab)->Arg(60)->Arg(600)->Arg(6000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuestsRefresh)->Arg(60)->Arg(600)->Arg(6000)->Unit(benchmark::kMicrosecond);

} // namespace
