// The campaign map's work as the progress grows: reading the "LevelProgress" text into the progress
// store, and building the map's entries and buttons from it (at the map's 22 buttons, and at as many
// buttons as entries).
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "world/Data.h"
#include "world/LevelPanel.h"
#include "world/LevelSelectionLogic.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string Progress(long entries) {
    std::string text;
    for (long i = 0; i < entries; ++i)
        text += (i == 0 ? "" : ",") + std::to_string(1 + i % 4);
    return text;
}

void BM_FillProgressArray(benchmark::State& state) {
    engine::Engine engine;
    const std::string text = Progress(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(game::Data::FillProgressArray(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BuildMap(benchmark::State& state) {
    engine::Engine engine;
    game::Data::FillProgressArray(Progress(state.range(0)));
    engine::Object& root = engine::Object::Create("MapCanvas");
    game::LevelPanel& panel = game::LevelPanel::Build(root);
    game::LevelSelectionLogic& map =
        game::LevelSelectionLogic::Build(root, panel, static_cast<std::int32_t>(state.range(1)));
    for (auto _ : state) {
        for (auto& button : map.levelButtonsImages)
            button.Get()->onClick.RemoveAllListeners();
        map.BuildMap();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_FillProgressArray)->Arg(11)->Arg(77)->Arg(770);
BENCHMARK(BM_BuildMap)->Args({11, 22})->Args({77, 22})->Args({770, 22})->Args({770, 771});

} // namespace
