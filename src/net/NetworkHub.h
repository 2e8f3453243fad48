#pragma once

#include "engine/Event.h"
#include "engine/Handle.h"
#include "net/ClientNetworkBehaviour.h"
#include "protocol/Enumerations.h"

namespace engine {
class Object;
}

namespace game {

class GameController;
class ViewManager;

// The battle hub: the battle scene's networked object (the scene object "NetworkHub") through which the
// game server reports what concerns the whole battle view of this client: set-up, spawns, the results
// of actions, emotes, the match timer, drops, the end and the reward-doubling advert. The hub decides
// nothing: each call goes at once to the battle controller, the unit-view registry or the battle
// interface, which queue whatever needs time on screen.
class NetworkHub : public ClientNetworkBehaviour {
public:
    using GameEvent = engine::Event<protocol::GameMode, int>;

    static constexpr const char* kObjectName = "NetworkHub";

    // The scene's controller and registry; when unset (or gone) the hub uses their instances.
    engine::Handle<GameController> gameController;
    engine::Handle<ViewManager> viewManager;

    NetworkHub();

    // Raised by the set-up call before the board is built; the combat tutorials listen.
    static GameEvent& OnSetupGame();

    // The hub's object in the scene being built, with its network identity and the hub at index 0.
    static NetworkHub& Build(engine::Object& root);

private:
    void RegisterTargetCalls();
    GameController* Controller(std::string_view call) const;
    ViewManager* Registry(std::string_view call) const;
};

} // namespace game
