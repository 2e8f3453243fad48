// The live event's two data-sized paths: a race's points summed over 100, 1,000 and 10,000 owned items,
// and the event shop's rows rebuilt over 10, 100 and 1,000 offers, to see that both grow linearly.
#include "core/InMemoryDataBase.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "world/EventShopRows.h"
#include "world/EventsManager.h"
#include "world/ShopItemHandler.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Times the point sum of a race and the rebuild of shop rows, each at a size that is also handed
// to the complexity fit. The first is a static call on prepared items and a worth table. The
// second needs an engine with a row template, a scene holding the parent object and a filled
// stock, and it passes the same rows vector to each rebuild, so that each one meets the rows of
// the one before.
void BM_RacePoints(benchmark::State& state) {
    const auto owned = static_cast<int>(state.range(0));
    const char* ids[] = {"SmallDinner", "MediumDinner", "BigDinner", "SmallDessert", "Sword_Common"};
    std::vector<protocol::InventoryItem> items(static_cast<std::size_t>(owned));
    for (int i = 0; i < owned; ++i) {
        // One item in five, the sword, has no entry in the worth table, and the dessert's entry
        // names another event than the dinners do.
        items[i].itemId = ids[i % 5];
        items[i].count = 1 + i % 3;
    }
    const std::map<std::string, game::EventReward> worth{{"SmallDinner", {5, 50, "Pve_Event"}},
                                                         {"MediumDinner", {20, 30, "Pve_Event"}},
                                                         {"BigDinner", {50, 10, "Pve_Event"}},
                                                         {"SmallDessert", {5, 50, "Pvp_Event"}}};
    for (auto _ : state)
        benchmark::DoNotOptimize(game::EventsManager::RacePoints(items, worth, "Dinner"));
    state.SetComplexityN(owned);
}
BENCHMARK(BM_RacePoints)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();

void BM_EventShopRebuild(benchmark::State& state) {
    engine::Engine engine;
    const auto offers = static_cast<int>(state.range(0));
    engine.resources().RegisterTemplate(game::ShopItemHandler::kTemplate,
                                        &game::ShopItemHandler::BuildTemplate);
    engine.scenes().Register("Town", [](engine::Scene& scene) { scene.CreateObject("Offers"); });
    engine.scenes().LoadScene("Town");
    engine.RunFrames(1);
    std::vector<game::ShopItemData> stock;
    for (int i = 0; i < offers; ++i)
        stock.push_back({"Item" + std::to_string(i), i % 2 ? "EclipseCoin" : "Lantern", "Weapons", 10 + i});
    // BuildShopRows is not handed the stock, so it must be in the shared data before the loop.
    game::InMemoryDataBase::ShopItemDatas(stock);
    const engine::Handle<engine::Object> parent(engine.scenes().FindObject("Offers"));
    std::vector<engine::Handle<game::ShopItemHandler>> rows;
    const game::OwnedAmount owned = [](const std::string&) { return std::int64_t{100}; };
    for (auto _ : state) {
        game::BuildShopRows(parent, game::ShopItemHandler::kTemplate, rows, owned, {}, {});
        // The frame has to run in each iteration, or replaced rows would pile up under the parent,
        // but its cost is kept out of the result.
        state.PauseTiming();
        engine.RunFrames(1); // the rows made before go at the frame's end
        state.ResumeTiming();
    }
    state.SetComplexityN(offers);
}
BENCHMARK(BM_EventShopRebuild)->Arg(10)->Arg(100)->Arg(1000)->Complexity();

} // namespace
