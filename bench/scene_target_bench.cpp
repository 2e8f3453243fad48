// The one lookup of a scene target by name (the tutorials' arrow and the town's highlight) over a scene
// of a growing number of objects: buildings of a button, a tag and a lock each, and the target last.
#include "engine/Engine.h"
#include "engine/Object.h"
#include "world/HighlightHandler.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_GetSceneTarget(benchmark::State& state) {
    engine::Engine engine;
    const auto objects = state.range(0);
    engine::Object& content = engine::Object::Create("Content");
    long made = 1;
    long building = 0;
    while (made + 4 <= objects) {
        engine::Object& house = content.AddChild("Building" + std::to_string(building++));
        house.AddChild("Button");
        house.AddChild("Tag");
        house.AddChild("Lock");
        made += 4;
    }
    const std::string target = "Button/Building" + std::to_string(building - 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(game::HighlightHandler::GetSceneTarget(target));
    state.SetItemsProcessed(state.iterations() * made);
}

BENCHMARK(BM_GetSceneTarget)->Arg(100)->Arg(1000)->Arg(10000);

} // namespace
