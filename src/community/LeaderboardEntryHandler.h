#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

namespace engine {
class Object;
class Text;
} // namespace engine

namespace platform::backend {
struct PlayerLeaderboardEntry;
}

namespace game {

// One row of a board outside the leaderboards panel (the events' boards): the name and the score.
class LeaderboardEntryHandler : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Community/LeaderboardEntry";

    engine::Handle<engine::Text> playerName;
    engine::Handle<engine::Text> score;

    void Setup(const platform::backend::PlayerLeaderboardEntry& entry);

    static LeaderboardEntryHandler& Build(engine::Object& root);
};

} // namespace game
