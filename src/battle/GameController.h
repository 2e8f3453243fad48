#pragma once

#include "battle/SequenceQueue.h"
#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/SingleInstance.h"
#include "protocol/CharacterData.h"
#include "protocol/DroppedRewards.h"
#include "protocol/Enumerations.h"
#include "protocol/GridDetails.h"
#include "protocol/ProfileData.h"
#include "protocol/UnitData.h"
#include "protocol/UnitDetails.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Object;
class Scene;
} // namespace engine

namespace game {

class Cell;
class UnitView;

enum class GameState : std::int32_t {
    Running = 0,
    Ended = 1,
    Paused = 2,
};

// The battle controller of the battle scene. It takes the server's set-up and end-of-battle calls from
// the battle hub (board, match timer, spawning of unit views, reset, drops, win and loss) and owns the
// playback order of everything the server reports: results arrive in bursts, many in one frame, and
// are replayed as visual sequences through four queues (general, attacks, skills, effects), beside one
// more queue on every unit view.
//
// Gates: attacks, skills and effects each play as soon as they hold a sequence; the general queue
// (deaths, the start of the result panel) waits until the other three hold none. Only queued sequences
// count: one that has been taken out and still plays holds no gate.
class GameController : public engine::Behaviour, public engine::SingleInstance<GameController> {
public:
    using ClickAction = std::function<void(Cell&)>;
    using StagePassed = std::function<void()>;

    engine::Handle<engine::Object> grid; // parent of the board's cells

    // The controller created last.
    static GameController* Instance() { return SingleInstance::Instance(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    const ClickAction& CellClickAction() const { return cellClickAction; }
    void AssignCellClickAction(ClickAction clickAction) { cellClickAction = std::move(clickAction); }
    GameState gameState() const { return state; }

    // Append a sequence, run by owner when its turn comes, to a queue; it never starts at once.
    void EnqueueVFXGeneralCoroutine(engine::Behaviour& owner, engine::Routine vfxCoroutine);
    void EnqueueVFXAttacksCoroutine(engine::Behaviour& owner, engine::Routine vfxCoroutine);
    void EnqueueVFXSkillsCoroutine(engine::Behaviour& owner, engine::Routine vfxCoroutine);
    void EnqueueVFXEffectsCoroutine(engine::Behaviour& owner, engine::Routine vfxCoroutine);
    const SequenceQueue& coroutinesGeneral() const { return general; }
    const SequenceQueue& coroutinesAttacks() const { return attacks; }
    const SequenceQueue& coroutinesSkills() const { return skills; }
    const SequenceQueue& coroutinesEffects() const { return effects; }

    // Waits for the end of the frame, then starts onFinish on its owner without waiting for it, and
    // ends: the general queue goes on while the started routine runs.
    engine::Routine DelaySpawnEndGame(engine::Handle<engine::Behaviour> owner, engine::Routine onFinish);

    // The battle hub's calls.
    void ClientSetupGame(const protocol::GridDetails& gridDetails, protocol::GameMode gameMode, int level,
                         const std::vector<protocol::ProfileData>& playersProfiles);
    void ClientSetGameTimer(int gameTerminateTime);
    void ClientSpawnCharacterView(const std::string& unitType, const std::string& guid,
                                  const protocol::CharacterData& characterData, int row, int column,
                                  protocol::Direction direction, const std::string& playerName);
    void ClientSpawnUnitView(const std::string& unitType, const std::string& guid,
                             const protocol::UnitData& unitData, int row, int column);
    void ClientResetGame();
    void ClientDropRewards(const std::vector<protocol::DroppedRewards>& droppedRewards);
    void ClientWinEndGame(const std::string& respond, protocol::GameMode gameMode);
    void ClientLoseEndGame(protocol::GameMode gameMode);

    // Raised at the end of every Stage battle, won or lost, without waiting for the queues.
    static engine::EventToken AddOnStagePassed(StagePassed stagePassed);
    static bool RemoveOnStagePassed(engine::EventToken token);

    // The name of a hero's presentation details and model: the id of its first Skin item when that item
    // is Mystic, the hero's name otherwise.
    static std::string DetailsName(const protocol::CharacterData& characterData);
    // The details at "Characters Data/" + name; none when there is no such asset (logged when the asset
    // is there but unreadable).
    static std::optional<protocol::UnitDetails> LoadDetails(const std::string& name);

    // The controller and its grid on a scene object of their own.
    static GameController& Build(engine::Scene& scene);

private:
    UnitView* CreateView();
    void GameEnd(const std::string& respond, protocol::GameMode gameMode, bool win);

    ClickAction cellClickAction;
    GameState state = GameState::Running;
    SequenceQueue general;
    SequenceQueue attacks;
    SequenceQueue skills;
    SequenceQueue effects;
    // Built once and reused by every pass of the loops.
    SequenceQueue::Gate waitWhileGeneralVFXIsZero;
    SequenceQueue::Gate waitWhileAttacksVFXIsZero;
    SequenceQueue::Gate waitWhileSkillsVFXIsZero;
    SequenceQueue::Gate waitWhileEffectsVFXIsZero;
};

} // namespace game
