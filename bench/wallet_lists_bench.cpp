// The wallet panel's item tiles and history rows over 10, 100 and 1,000 entries: each drawing destroys
// the last one's widgets and makes one from the templates per entry (rows only for items the item
// database knows).
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "heroes/PlayerInventory.h"
#include "wallet/WalletHistoryView.h"
#include "wallet/WalletItemView.h"
#include "wallet/WalletView.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Holds one engine and a scene that consists of just the two parents the view draws under. The
// scene callback captures this and stores pointers to scene objects in view, so a screen must stay
// where it was built: a copy or a move would leave the callback pointing at the old one.
struct WalletScreen {
    engine::Engine engine;
    game::WalletView view;

    WalletScreen() {
        auto& resources = engine.resources();
        // Both templates are registered before the scene loads, so they are in place for the first
        // drawing.
        resources.RegisterTemplate(game::WalletItemView::kTemplate,
                                   [](engine::Object& root) { game::WalletItemView::Build(root); });
        resources.RegisterTemplate(game::WalletHistoryView::kTemplate,
                                   [](engine::Object& root) { game::WalletHistoryView::Build(root); });
        engine.scenes().Register("Wallet", [this](engine::Scene& scene) {
            engine::Object& root = scene.CreateObject("Wallet");
            view.itemsContentParent = &root.AddChild("Items");
            view.historyContentParent = &root.AddChild("History");
        });
        engine.scenes().LoadScene("Wallet");
        engine.RunFrames(1);
    }
};

void BM_WalletItemList(benchmark::State& state) {
    const long count = state.range(0);
    WalletScreen screen;
    std::vector<protocol::InventoryItem> items;
    for (long i = 0; i < count; ++i) {
        protocol::InventoryItem item;
        item.itemId = "Axe_NFT";
        item.uniqueId = "i" + std::to_string(i);
        item.itemName = "Chain-Forged Axe";
        item.iconName = "Axe_Rare";
        item.type = "NFT";
        // Entries 0, 3, 6 and 9 are not transferable, so a list of ten mixes four such tiles with
        // six transferable ones.
        item.transferable = i % 3 != 0;
        item.count = 1;
        items.push_back(item);
    }
    // The items are built once, outside the timing; each pass redraws them and runs one frame,
    // whose work is timed too.
    for (auto _ : state) {
        screen.view.UpdateItemsView([](const std::string&) {}, items,
                                    "0x7E5F4552091A69125d5DfCb7b8C2659029395Bdf", 3, 2, 5, false);
        screen.engine.RunFrames(1);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_WalletHistory(benchmark::State& state) {
    const long count = state.range(0);
    WalletScreen screen;
    game::ItemDB axe;
    axe.itemID = "Axe_NFT";
    axe.itemSprite = "Axe_Rare";
    axe.cryptoId = "Axe_NFT_Token";
    // The axe must be known before the first drawing, or no history entry would get a row.
    game::PlayerInventory::UpdateItemsDB({axe}, {}, {});
    std::vector<protocol::TransactionHistory> histories;
    // Every tenth entry, from 0 on, names an unknown item and gets no row: 100 entries draw 90
    // rows, while the item count still adds 100 a pass.
    for (long i = 0; i < count; ++i)
        histories.push_back({"0x" + std::to_string(i), "2026-01-15 12:00:00", i % 4 ? "1" : "0", "0xabc",
                             i % 10 ? "Axe_NFT_Token" : "Unknown"});
    for (auto _ : state) {
        screen.view.UpdateHistoryView(histories);
        screen.engine.RunFrames(1);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_WalletItemList)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalletHistory)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
