#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/SingleInstance.h"

#include <functional>

namespace engine {
class Object;
class Scene;
} // namespace engine

namespace game {

class Cell;

// The battle controller of the battle scene. For now it holds the parent of the board's cells and the
// action a tapped cell runs, which the player's agent installs; the battle's set-up, results and their
// playback queues come with the board.
class GameController : public engine::Behaviour, public engine::SingleInstance<GameController> {
public:
    using ClickAction = std::function<void(Cell&)>;

    engine::Handle<engine::Object> grid; // parent of the board's cells

    // The controller created last.
    static GameController* Instance() { return SingleInstance::Instance(); }

    void Awake() override;
    void OnDestroy() override;

    const ClickAction& CellClickAction() const { return cellClickAction; }
    void AssignCellClickAction(ClickAction clickAction) { cellClickAction = std::move(clickAction); }

    // The controller and its grid on a scene object of their own.
    static GameController& Build(engine::Scene& scene);

private:
    ClickAction cellClickAction;
};

} // namespace game
