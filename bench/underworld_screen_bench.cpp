// The underworld screen's set-up at 10, 100 and 1,000 of each (the level buttons, one per underworld
// level, each taking its state; the sanctum shop's offers; the sanctum pass's tiers), and the battle
// pass's Setup at 10, 100 and 1,000 tiers.
#include "app/GameScreens.h"
#include "backend/LoginManager.h"
#include "core/InMemoryDataBase.h"
#include "core/Screens.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "missions/BattlePassController.h"
#include "world/PuzzleMaster.h"
#include "world/UnderworldManager.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void Fill(int count) {
    std::vector<protocol::LevelDetails> levels(static_cast<std::size_t>(count));
    std::vector<game::UnderworldInformation> informations;
    engine::Json offers = engine::Json::array();
    engine::Json tiers = engine::Json::array();
    for (int i = 0; i < count; ++i) {
        levels[static_cast<std::size_t>(i)].level = i + 1;
        informations.push_back({"Desc", "Name", 5 * (i + 1)});
        offers.push_back({{"itemId", "GD"},
                          {"currencyCode", i % 3 == 0 ? "Underworld Orb" : "SpiritCoin"},
                          {"catalog", i % 2 == 0 ? "Weapons" : "Currencies"},
                          {"itemPrice", 5},
                          {"amount", 10}});
        tiers.push_back({{"itemId", "GD"}, {"level", i + 1}, {"catalog", "Currencies"}, {"amount", 5}});
    }
    game::InMemoryDataBase::CreateUnderworldMap(std::move(levels));
    game::InMemoryDataBase::CreateUnderworldInformation(std::move(informations));
    auto& titleData = game::LoginManager::titleData();
    titleData["SOMShop"] = engine::Json{{"Items", offers}}.dump();
    titleData["BattlePassSOMItems"] = engine::Json{{"Items", tiers}}.dump();
}

void BM_UnderworldScreenSetup(benchmark::State& state) {
    engine::Engine engine;
    game::ScreenRegistry screens(engine.scenes(), engine.resources());
    app::RegisterGameScreens(screens);
    const int count = static_cast<int>(state.range(0));
    Fill(count);
    engine.scenes().Register("Bench", [](engine::Scene&) {});
    engine.scenes().LoadScene("Bench");
    engine.RunFrames(1);
    for (auto _ : state) {
        engine.scenes().LoadSceneAdditive(game::UnderworldManager::kSceneName);
        engine.RunFrames(2);
        engine.scenes().UnloadScene(game::UnderworldManager::kSceneName);
        engine.RunFrames(1);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// The battle pass's Setup over a pass of as many tiers, each with a free and a premium reward: the old
// cells go and one cell per tier is made and filled.
void BM_BattlePassSetup(benchmark::State& state) {
    engine::Engine engine;
    game::ScreenRegistry screens(engine.scenes(), engine.resources());
    app::RegisterGameScreens(screens);
    const int count = static_cast<int>(state.range(0));
    game::BattlePass pass;
    pass.tiers = count;
    pass.currentTier = count / 2;
    pass.exp = 400;
    for (int t = 1; t <= count; ++t) {
        pass.normalBattlePassItems.push_back({"Free", "Desc", "GD", "GD", "Currencies", 100, false, t});
        pass.premiumBattlePassItems.push_back({"Premium", "Desc", "GM", "GM", "Currencies", 5, false, t});
    }
    engine.scenes().Register("Bench", [](engine::Scene& scene) { game::BattlePassController::Build(scene); });
    engine.scenes().LoadScene("Bench");
    engine.RunFrames(1);
    auto* controller = engine.scenes()
                           .FindObject(game::BattlePassController::kSceneName)
                           ->GetComponent<game::BattlePassController>();
    for (auto _ : state) {
        controller->battlePassView.Setup(pass);
        engine.RunFrames(1); // the old cells go at the end of the frame
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(BM_UnderworldScreenSetup)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_BattlePassSetup)->Arg(10)->Arg(100)->Arg(1000);
