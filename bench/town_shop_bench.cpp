// Building the town shop of a visit to the town: a tile with its price tag for every offer of the five
// stocks (weapons, limited items, boss items, rings, necklaces), at 10, 100 and 1,000 offers each, to see
// that it grows linearly with the offers.
#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "heroes/InventoryHUB.h"
#include "heroes/PlayerInventory.h"
#include "shops/TownShop.h"
#include "shops/TownShopController.h"
#include "shops/TownShopManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using game::TownShopManager;

// Loads a town scene with the manager and the shop panel, fills the manager's five stocks once,
// then times TownShop::Create alone. Each iteration builds from the same stocks, and its tiles are
// taken down with the clock stopped.
void BM_BuildTownShop(benchmark::State& state) {
    engine::Engine engine;
    const auto offers = static_cast<int>(state.range(0));
    // Both templates are registered before the first Create, which makes its tiles and price tags
    // from them.
    engine.resources().RegisterTemplate(game::InventoryHUB::kItemSlotTemplate, [](engine::Object& root) {
        game::InventoryHUB::BuildItemSlot(root);
    });
    engine.resources().RegisterTemplate(game::TownShop::kPriceTagTemplate,
                                        &game::TownShopController::BuildPriceTag);
    engine.scenes().Register("Town", [](engine::Scene& scene) {
        game::GameManager::Build(scene);
        game::TownShopManager::Build(scene);
        game::TownShopController::BuildPanel(scene);
    });
    engine.scenes().LoadScene("Town");
    engine.RunFrames(2);
    TownShopManager* manager = TownShopManager::Instance();
    // The stocks are filled through this pointer, so without a manager the benchmark reports an
    // error and ends before its loop.
    if (!manager) {
        state.SkipWithError("no town shop manager");
        return;
    }

    std::vector<std::optional<game::ItemDB>> records;
    // One id serves a whole pass: at i = 3, Item3 names the record and one offer in each of the
    // five stocks, so every offer has a matching record.
    for (int i = 0; i < offers; ++i) {
        const std::string id = "Item" + std::to_string(i);
        game::ItemDB record;
        record.itemID = id;
        record.weaponName = "Weapon " + std::to_string(i);
        record.itemSprite = id;
        record.category = "Weapons";
        record.heroClass = "All";
        record.Rarity = "Rare";
        records.emplace_back(record);
        // The price rises with the index, 103 GD at i = 3; the cast keeps the sum unsigned.
        platform::backend::StoreItem item{
            id, {{"GD", 100u + static_cast<unsigned>(i)}}, std::nullopt, std::nullopt};
        manager->ShopStock.push_back(item);
        manager->ringShopStock.push_back(item);
        manager->necklaceShopStock.push_back(item);
        // Here the price is an amount of GM, 53 at i = 3, while the boss offer below carries the
        // string BT13.
        manager->EnjinShopStock.emplace_back(id, game::ShopItem{id, "GM", "Weapons", 50 + i, 1});
        manager->BossShopStock.emplace_back(id, "BT" + std::to_string(10 + i));
    }
    // The records go in before the first Create, so the ids in the stocks can be resolved when the
    // tiles are built.
    game::PlayerInventory::UpdateItemsDB(records, {}, {});
    engine::Scene& town = engine.scenes().activeScene();
    for (auto _ : state) {
        auto shop = game::TownShop::Create(town);
        benchmark::DoNotOptimize(shop.get());
        // Taking the tiles down is not timed, but it has to happen: the sections belong to the
        // scene and outlast the shop, so tiles left in them would add to the next iteration's.
        // Walking by index works because Destroy leaves the child list alone until the frame ends.
        state.PauseTiming();
        // The tiles go with the shop's sections at the end of the frame.
        for (auto* content :
             {shop->shopContent.Get(), shop->shopEnjinContent.Get(), shop->shopBossContent.Get(),
              shop->shopRingContent.Get(), shop->shopNecklaceContent.Get()})
            if (content)
                for (std::size_t i = 0; i < content->childCount(); ++i)
                    engine::Destroy(content->child(i));
        // Reset only after the loop above, which reaches the sections through the shop; the frame
        // that follows removes the tiles.
        shop.reset();
        engine.RunFrames(1);
        state.ResumeTiming();
    }
    // Five stocks of offers each: at 10 an iteration counts as 50 items, at 1,000 as 5,000.
    state.SetItemsProcessed(state.iterations() * offers * 5);
}

BENCHMARK(BM_BuildTownShop)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
