// The statistics' boards at 1,000, 10,000 and 100,000 players: the sandbox's board from the top (100
// rows) and around a player (its place counted, then its rows), and the leaderboards panel's fill of
// one board's reply into its 101 rows. The store's index on (name, value, reached) keeps the reads
// from growing with the players; the panel's fill is bounded by its rows.
#include "community/LeaderBoards.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "sandbox/backend/Database.h"
#include "sandbox/backend/SandboxStore.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// A store with players accounts holding "Trophies" (ties every 7 values); answers the middle player.
std::string Seed(sandbox::SandboxStore& store, long players) {
    sandbox::Database::Transaction transaction(store.database());
    std::string middle;
    for (long i = 0; i < players; ++i) {
        const auto account = store.CreateAccount({});
        store.SetDisplayName(account.playFabId, "Player" + std::to_string(i));
        store.SetStatistic(account.playFabId, "Trophies",
                           static_cast<std::int32_t>((i * 7919) % (players / 7 + 1)));
        if (i == players / 2)
            middle = account.playFabId;
    }
    transaction.Commit();
    return middle;
}

void BM_BoardFromTheTop(benchmark::State& state) {
    engine::Engine engine;
    sandbox::SandboxStore store("");
    Seed(store, state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(store.Leaderboard("Trophies", 0, 100));
}

void BM_BoardAroundThePlayer(benchmark::State& state) {
    engine::Engine engine;
    sandbox::SandboxStore store("");
    const std::string middle = Seed(store, state.range(0));
    for (auto _ : state) {
        const auto position = store.LeaderboardPosition(middle, "Trophies");
        benchmark::DoNotOptimize(store.Leaderboard("Trophies", std::max(0, *position - 4), 9));
    }
}

void BM_PanelFillOfABoard(benchmark::State& state) {
    engine::Engine engine;
    sandbox::SandboxStore store("");
    Seed(store, state.range(0));
    const auto rows = store.Leaderboard("Trophies", 0, 100);
    engine::Object& root = engine::Object::Create("LeaderBoards");
    auto& panel = root.AddComponent<game::LeaderBoards>();
    panel.ranksSprites = {"Gold", "Silver", "Bronze", "Plain"};
    panel.rankViews = game::RankView::Bands();
    engine::Object& list = root.AddChild("ArenaRankItemParent");
    for (int i = 0; i <= game::LeaderBoards::kPlayersCountToDisplay; ++i)
        game::LeaderBoards::BuildRow(list.AddChild("Row"));
    for (auto _ : state)
        panel.FillBoard("Trophies", list, rows);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(rows.size()));
}

BENCHMARK(BM_BoardFromTheTop)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoardAroundThePlayer)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelFillOfABoard)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
