// One engine frame over a growing number of objects, each with a behaviour that updates and, for a
// tenth of them, a routine waiting a frame at a time.
#include "engine/Engine.h"
#include "engine/Object.h"

#include <benchmark/benchmark.h>

namespace {

class Spinner : public engine::Behaviour {
public:
    long turns = 0;
    void Update() override { ++turns; }
};

engine::Routine EveryFrame(long* count) {
    for (;;) {
        co_await engine::NextFrame{};
        ++*count;
    }
}

void BM_EngineFrame(benchmark::State& state) {
    engine::Engine engine;
    long routineTurns = 0;
    const auto objects = state.range(0);
    for (long i = 0; i < objects; ++i) {
        auto& spinner = engine::Object::Create("Unit").AddComponent<Spinner>();
        if (i % 10 == 0)
            spinner.StartRoutine(EveryFrame(&routineTurns));
    }
    engine.RunFrames(1);
    for (auto _ : state)
        engine.Tick(1.0 / 60.0);
    benchmark::DoNotOptimize(routineTurns);
    state.SetItemsProcessed(state.iterations() * objects);
}

// 500 is about the town's size.
BENCHMARK(BM_EngineFrame)->Arg(100)->Arg(500)->Arg(1000)->Arg(10000);

} // namespace
