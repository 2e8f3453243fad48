// The drag puzzle at 4, 16 and 64 pieces: a frame of play while one piece is dragged away from its
// shadow (it switches every other piece off, each piece measures its distance to its shadow), and the
// making of the board (the deal, and every piece collecting all the others).
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "world/MiniGameScene.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr const char* kBoard = "BenchBoard";

void Register(engine::Engine& engine, int pieces) {
    engine.scenes().Register(kBoard,
                             [pieces](engine::Scene& scene) { game::BuildMiniGameScene(scene, pieces); });
}

void BM_MiniGameFrame(benchmark::State& state) {
    engine::Engine engine;
    const int pieces = static_cast<int>(state.range(0));
    Register(engine, pieces);
    engine.scenes().LoadScene(kBoard);
    engine.RunFrames(2);
    engine::Object* piece = engine.scenes().FindObject("Piece1");
    const engine::Camera* camera = engine::Camera::Main();
    const engine::Vector2 start = camera->WorldToScreenPoint(piece->transform().position());
    engine::Touch touch{1, start, engine::Touch::Phase::Began};
    engine.input().SetTouches({touch});
    engine.RunFrames(1);
    touch.phase = engine::Touch::Phase::Stationary;
    for (int frame = 0; frame < 30; ++frame) { // past the hold
        engine.input().SetTouches({touch});
        engine.RunFrames(1);
    }
    float sway = 1;
    touch.phase = engine::Touch::Phase::Moved;
    for (auto _ : state) {
        sway = -sway;
        touch.deltaPosition = {sway * 20, 0};
        touch.position = start + touch.deltaPosition;
        engine.input().SetTouches({touch});
        engine.Tick(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations() * pieces);
}

void BM_MiniGameBoard(benchmark::State& state) {
    engine::Engine engine;
    const int pieces = static_cast<int>(state.range(0));
    Register(engine, pieces);
    for (auto _ : state) {
        engine.scenes().LoadScene(kBoard);
        engine.RunFrames(2);
    }
    state.SetItemsProcessed(state.iterations() * pieces);
}

BENCHMARK(BM_MiniGameFrame)->Arg(4)->Arg(16)->Arg(64);
BENCHMARK(BM_MiniGameBoard)->Arg(4)->Arg(16)->Arg(64);

} // namespace
