#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <cstddef>

namespace engine {
class Button;
class Object;
class Text;
} // namespace engine

namespace game {

// The town's daily-missions part of the rewards panel, as the scene leaves it: the cards of slots 0 to 4
// (children of missionCardsParent, each with its claim button as child 3), the complete-all button of
// the bonus slot, its text and its check marks. The town's MissionPanel drives it.
class DailyMissions : public engine::Behaviour {
public:
    static constexpr std::size_t kCards = 5;
    static constexpr std::size_t kClaimButtonChild = 3;

    engine::Handle<engine::Object> missionCardsParent;
    engine::Handle<engine::Button> CompleteAllButton;
    engine::Handle<engine::Text> completeAllMissionText;
    engine::Handle<engine::Object> completeAllMissionRewardCheckMarks;

    // The cards and the complete-all button under parent, as the town's rewards panel holds them.
    static DailyMissions& Build(engine::Object& parent);
};

} // namespace game
