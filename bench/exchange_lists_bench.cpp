// The exchange shop's two lists over the catalogue and the inventory: the day's deals and the package
// chains, at 10, 100 and 1,000 catalogue items with as many owned instances.
#include "engine/Engine.h"
#include "shops/ExchangeManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using platform::backend::CatalogItem;
using platform::backend::CatalogItemBundleInfo;
using platform::backend::ItemInstance;

// Times the building of two shop lists from a made-up catalogue and an inventory that owns each of
// its items once. Build fills both vectors in step, so entry i of one names the same item as entry
// i of the other, and its flag picks the custom data the bundles carry. Each benchmark builds its
// fixture once before the loop and only reads it there.
struct Fixture {
    std::vector<CatalogItem> catalog;
    std::vector<ItemInstance> inventory;
};

// Half bundles, half the items they hold; every bundle id is owned once.
Fixture Build(int count, bool deals) {
    Fixture fixture;
    for (int i = 0; i < count; ++i) {
        CatalogItem item;
        item.ItemId = "item." + std::to_string(i);
        item.DisplayName = "Item " + std::to_string(i);
        if (i % 2 == 0) {
            item.VirtualCurrencyPrices = {{"RM", 5}};
            // Without deals the bundles form a chain over the even ids: item.4 requires item.2 and
            // names item.6 as the higher one. The first has none before it and names itself.
            item.CustomData = deals ? R"({"Day":3,"Limit":3})"
                                    : R"({"Require":"item.)" + std::to_string(i >= 2 ? i - 2 : 0) +
                                          R"(","HigherBundle":["item.)" + std::to_string(i + 2) + R"("]})";
            // The bundle holds the odd item after it, twice. That id exists because the sizes used
            // are even: with 10, item.8 holds item.9.
            item.Bundle =
                CatalogItemBundleInfo{{"item." + std::to_string(i + 1), "item." + std::to_string(i + 1)},
                                      {{"GM", 100}, {"GD", 500}}};
        } else {
            item.CustomData = R"({"itemIcon":"GM"})";
        }
        fixture.catalog.push_back(item);
        fixture.inventory.push_back(ItemInstance{.ItemId = item.ItemId});
    }
    return fixture;
}

void BM_DealList(benchmark::State& state) {
    engine::Engine engine;
    const int count = static_cast<int>(state.range(0));
    const Fixture fixture = Build(count, true);
    // A fixed Wednesday, day 3 of the week as in the deals' custom data, keeps the result
    // independent of the day of the run.
    const auto wednesday = std::chrono::sys_days(std::chrono::year(2026) / 12 / 23);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            game::ExchangeManager::BuildDealList(fixture.catalog, fixture.inventory, wednesday));
    state.SetComplexityN(count);
}
BENCHMARK(BM_DealList)->Arg(10)->Arg(100)->Arg(1000)->Complexity();

void BM_PackageList(benchmark::State& state) {
    engine::Engine engine;
    const int count = static_cast<int>(state.range(0));
    const Fixture fixture = Build(count, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(game::ExchangeManager::BuildPackageList(fixture.catalog, fixture.inventory));
    state.SetComplexityN(count);
}
BENCHMARK(BM_PackageList)->Arg(10)->Arg(100)->Arg(1000)->Complexity();

} // namespace
