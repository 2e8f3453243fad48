// One shard-chest stock write and the snapshot it pushes to a listener, over a collection of 10, 1,000
// and 10,000 stock documents: the write goes to the sandbox's SQLite table, the snapshot copies the
// collection, so both show how the cost grows with the collection.
#include "engine/Engine.h"
#include "sandbox/backend/Database.h"
#include "sandbox/docdb/LocalDocumentStore.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_StockWriteAndSnapshot(benchmark::State& state) {
    engine::Engine engine;
    sandbox::Database database("");
    const auto documents = state.range(0);
    engine::Json seed = engine::Json::object();
    for (long i = 0; i < documents; ++i)
        seed["Item" + std::to_string(i)] = {
            {"remainItems", 1'000'000}, {"totalItems", 1'000'000}, {"currentHalving", 0}};
    sandbox::LocalDocumentStore store(engine, database, {{"ItemsDropRate", seed}});
    std::size_t delivered = 0;
    store.Listen("ItemsDropRate", [&](const platform::docdb::QuerySnapshot& snapshot) {
        delivered += snapshot.documents.size();
    });
    engine.RunFrames(1);
    // The drop a chest grants, halfway down the collection.
    const std::string drop = "Item" + std::to_string(documents / 2);
    std::int64_t remaining = 1'000'000;
    for (auto _ : state) {
        store.Merge("ItemsDropRate", drop, {{"remainItems", --remaining}});
        engine.Tick(1.0 / 60.0); // delivers the snapshot
    }
    benchmark::DoNotOptimize(delivered);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_StockWriteAndSnapshot)->Arg(10)->Arg(1000)->Arg(10000);

} // namespace
