// The frame cost of playing a scripted battle back: a board with units that walk, attack with their
// hurt reactions, take effects and die, every result queued in one burst per round as the server sends
// them. Each benchmark iteration is one engine frame; a new round is sent whenever the last has played.
// The views are full ones: effects show icons with their visual objects, hits and gains raise floating
// numbers that count on.
#include "app/GameScreens.h"
#include "battle/BattleScene.h"
#include "battle/GameController.h"
#include "battle/GridController.h"
#include "battle/UnitView.h"
#include "battle/ViewManager.h"
#include "core/Screens.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using protocol::Source;
using protocol::Vector2;

constexpr int kColumns = 20;

namespace fs = std::filesystem;

// The assets of the run plus an effect with two visual objects.
fs::path BenchAssets() {
    const fs::path dir = fs::temp_directory_path() / "battle-playback-bench-assets";
    fs::remove_all(dir);
    if (fs::exists("assets"))
        fs::copy("assets", dir, fs::copy_options::recursive);
    fs::create_directories(dir / "Effects Data");
    std::ofstream(dir / "Effects Data" / "Poison.json")
        << R"({"effectName":"Poison","effectSprite":"Effects/Poison","vfxPrefabs":["Bench/Cloud","Bench/Drip"]})";
    return dir;
}

std::string Guid(int i) {
    return "u" + std::to_string(i);
}

Vector2 CellOf(int i) {
    return {static_cast<float>(i / kColumns), static_cast<float>(i % kColumns)};
}

void Spawn(game::GameController& controller, int units) {
    for (int i = 0; i < units; ++i) {
        protocol::CharacterData hero;
        hero.name = "Hero" + std::to_string(i);
        hero.hp = 1'000'000;
        hero.maxHP = 1'000'000;
        const Vector2 cell = CellOf(i);
        controller.ClientSpawnCharacterView("Units", Guid(i), hero, static_cast<int>(cell.x),
                                            static_cast<int>(cell.y), protocol::Direction::Right, "");
    }
}

// One round: every unit attacks its right-hand neighbour, every fifth walks a step and back, every
// third gets an effect, and the last one that still lives dies.
void SendRound(game::ViewManager& registry, int units, int& deaths) {
    for (int i = 0; i + 1 < units; i += 2) {
        registry.ClientOnDealDamage({10}, {999'990}, {CellOf(i + 1)}, Guid(i), Source::Normal);
        registry.ClientOnDealDamage({5}, {999'985}, {CellOf(i + 1)}, Guid(i), Source::Effect);
    }
    for (int i = 0; i < units; i += 5) {
        const Vector2 from = CellOf(i);
        registry.ClientMove({{from.x + 1, from.y}, from}, Guid(i));
    }
    protocol::CharacterData state;
    state.hp = 999'000;
    for (int i = 0; i < units; i += 3) {
        registry.ClientAddEffect({}, "Poison", state, Guid(i));
        registry.ClientOnEffectActive(Guid(i), "Poison", state);
        registry.ClientRemoveEffect({}, "Poison", state, Guid(i));
    }
    // Gains at once: health and mana numbers beside the hurt ones, counting on over a large gap.
    for (int i = 1; i < units; i += 4) {
        registry.ClientHeal(2500, 1'000'000, CellOf(i), Source::Normal);
        registry.ClientUpdateEnergy(20, 20, Guid(i));
    }
    if (deaths < units / 4)
        registry.ClientOnUnitDeath(Guid(units - 1 - deaths++));
}

bool Idle(const game::GameController& controller) {
    return controller.coroutinesGeneral().empty() && controller.coroutinesAttacks().empty() &&
           controller.coroutinesEffects().empty() && controller.coroutinesSkills().empty();
}

void BM_BattlePlayback(benchmark::State& state) {
    const fs::path assets = BenchAssets();
    engine::Engine engine({.assetsDir = assets});
    game::ScreenRegistry screens(engine.scenes(), engine.resources());
    app::RegisterGameScreens(screens);
    engine.resources().RegisterTemplate("Bench/Cloud", [](engine::Object&) {});
    engine.resources().RegisterTemplate("Bench/Drip", [](engine::Object&) {});
    engine.scenes().LoadScene(std::string(game::kStageBattleScene));
    engine.RunFrames(2);
    const int units = static_cast<int>(state.range(0));
    auto& controller = *game::GameController::Instance();
    auto& registry = *game::ViewManager::Instance();
    const float rows = static_cast<float>((units + kColumns - 1) / kColumns + 1);
    controller.ClientSetupGame({{0, 0}, {1, 1}, {kColumns, rows}, {0, 0}}, protocol::GameMode::Stage, 1, {});
    Spawn(controller, units);
    engine.RunFrames(1);
    int deaths = 0;
    long rounds = 0;
    for (auto _ : state) {
        if (Idle(controller)) {
            SendRound(registry, units, deaths);
            ++rounds;
        }
        engine.Tick(1.0 / 60.0);
    }
    state.counters["rounds"] = static_cast<double>(rounds);
    state.counters["units"] = units;
}

BENCHMARK(BM_BattlePlayback)->Arg(10)->Arg(50)->Arg(200);

} // namespace
