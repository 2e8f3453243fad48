// The real-money shops' work that grows with the catalogue: the "Hot Deals" read into the card table
// followed by the rebuild of the cards (one current package per catalogue item), and the skin shop's
// listing of the "Skin" catalogue against the stock documents, at 10, 100 and 1,000 items.
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "shops/PackagesController.h"
#include "shops/SkinController.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using platform::backend::CatalogItem;
using platform::backend::CatalogItemBundleInfo;

std::vector<CatalogItem> HotDeals(int count) {
    std::vector<CatalogItem> items;
    for (int i = 0; i < count; ++i) {
        CatalogItem item;
        item.ItemId = "deal." + std::to_string(i);
        item.DisplayName = "Deal " + std::to_string(i);
        item.VirtualCurrencyPrices = {{"RM", 5}};
        item.CustomData =
            R"({"items":[{"ItemId":"Sword_Common","CatalogVersion":"Weapons"},{"ItemId":"Axe_Rare","CatalogVersion":"Weapons"}],"value":200})";
        item.Bundle = CatalogItemBundleInfo{{}, {{"GM", 100}, {"GD", 500}}};
        items.push_back(std::move(item));
    }
    return items;
}

void BM_HotDealsReadAndCards(benchmark::State& state) {
    engine::Engine engine;
    const int count = static_cast<int>(state.range(0));
    const std::vector<CatalogItem> items = HotDeals(count);
    std::vector<game::PackageInfo> infos;
    for (int i = 0; i < count; ++i) {
        engine.resources().RegisterTemplate(game::PackagesController::kTemplateFolder + items[i].ItemId,
                                            game::PackagesController::BuildCard);
        infos.push_back({items[i].ItemId, "12/31/2099 11:59:59 PM"});
    }
    engine::Object& root = engine::Object::Create("Packages");
    game::PackagesView view;
    view.packagesPanel = &root.AddChild("Panel");
    view.packagesParent = &root.AddChild("Cards");
    view.openPackageButton = &root.AddChild("Button");
    for (auto _ : state) {
        const auto table = game::PackagesController::ReadCatalog(items);
        view.Setup(infos,
                   [&table](const std::string& id) -> const game::HotDealEntry* {
                       const auto found = table.find(id);
                       return found == table.end() ? nullptr : &found->second;
                   },
                   {}, {}, {});
        engine.RunFrames(1); // the cards of the last build go at the end of the frame
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_SkinListing(benchmark::State& state) {
    engine::Engine engine;
    const int count = static_cast<int>(state.range(0));
    std::vector<CatalogItem> items;
    for (int i = 0; i < count; ++i) {
        CatalogItem item;
        item.ItemId = "skinpack." + std::to_string(i);
        item.Bundle = CatalogItemBundleInfo{};
        item.CustomData =
            R"({"skinId":"skin.)" + std::to_string(i) +
            R"(","price":10,"skinName":"Skin","skinLore":"Lore","packageIcon":"Icon","backgrounds":["A","B"]})";
        items.push_back(std::move(item));
    }
    // Without a stock snapshot every skin is read and none is listed: the cost is the reading.
    for (auto _ : state)
        benchmark::DoNotOptimize(game::SkinController::ListedSkins(items));
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_HotDealsReadAndCards)->Arg(10)->Arg(100)->Arg(1000)->Complexity();
BENCHMARK(BM_SkinListing)->Arg(10)->Arg(100)->Arg(1000)->Complexity();

} // namespace
