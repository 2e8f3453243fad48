/*
 * Maps a game mode to its battle scene name and assembles the objects such a scene needs. The
 * builder does not depend on the mode.
 */
#include "battle/BattleScene.h"

#include "battle/GameController.h"
#include "battle/UIManager.h"
#include "battle/ViewManager.h"
#include "engine/Scene.h"
#include "net/NetworkHub.h"
#include "world/CombatTutorialManager.h"

namespace game {

using protocol::GameMode;

std::string_view BattleSceneFor(GameMode gameMode) {
    switch (gameMode) {
    case GameMode::Tutorial:
        return kTutorialBattleScene;
    case GameMode::Arena:
    case GameMode::Lobby:
    case GameMode::Spectator:
        return kArenaBattleScene;
    case GameMode::Underworld:
        return kDungeonBattleScene;
    case GameMode::Event:
        return kEventBattleScene;
    case GameMode::Stage:
    case GameMode::Boss:
    case GameMode::Mine:
    case GameMode::SanctumOfMysteries:
        // Leaves the switch for the stage scene below, where a value outside the enumeration also
        // lands, so the function returns a valid name for any input.
        break;
    }
    return kStageBattleScene;
}

void BuildBattleScene(engine::Scene& scene) {
    GameController& controller = GameController::Build(scene);
    ViewManager& registry = ViewManager::Build(scene);
    UIManager::Build(scene);
    NetworkHub& hub = NetworkHub::Build(scene.CreateObject(NetworkHub::kObjectName));
    // The hub is wired by hand, which is why the controller and registry are built before it.
    hub.gameController = engine::Handle<GameController>(&controller);
    hub.viewManager = engine::Handle<ViewManager>(&registry);
    CombatTutorialManager::Build(scene);
}

} // namespace game
