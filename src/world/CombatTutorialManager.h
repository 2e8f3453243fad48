#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "protocol/Enumerations.h"
#include "world/Dialog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Scene;
} // namespace engine

namespace game {

class TutorialViewHandler;

// The stage-start conversations of the battle scene: when the game server sets up a Stage battle whose
// stage has a set, the set shows once per player, over the battle (which goes on), and its name
// "Stage{n}" is recorded in the player's tutorial record. Nothing shows for a completed record, for a
// record read without its list of seen sets (a new player before the next login), or for a set seen.
class CombatTutorialManager : public engine::Behaviour {
public:
    // The stage-start sets, by stage number as text.
    static constexpr const char* kPath = "tutorials/stages";

    std::vector<LevelTutorials> combatTutorials;
    engine::Handle<TutorialViewHandler> tutorialViewHandler;

    // Shows the set of the stage, if the rules above let it.
    void CheckCombatTutorials(protocol::GameMode gameMode, std::int32_t level);
    // Leaves the shown line and shows the next, or hides the overlay after the last.
    void NextDialog();

    const LevelTutorials* currentLevelTutorials() const {
        return currentLevelTutorials_ ? &*currentLevelTutorials_ : nullptr;
    }
    std::int32_t dialogCounter() const { return dialogCounter_; }

    void Start() override;
    void OnDestroy() override;

    // The manager with its own overlay, the sets read from kPath.
    static CombatTutorialManager& Build(engine::Scene& scene);

private:
    void StartCombatTutorial(const LevelTutorials& set);
    void DisplayDialog();

    std::optional<LevelTutorials> currentLevelTutorials_;
    std::int32_t dialogCounter_ = 0;
    std::optional<engine::EventToken> setupToken_;
};

} // namespace game
