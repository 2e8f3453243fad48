#pragma once

#include "engine/Behaviour.h"
#include "engine/Button.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/SingleInstance.h"

#include <string>

namespace engine {
class Object;
}

namespace game {

// The town's chat button: it starts the chat's connection when the town is shown, lights its indicator
// at each new message and opens the chat panel. The town keeps the last one made.
class WorldChatController : public engine::Behaviour, public engine::SingleInstance<WorldChatController> {
public:
    engine::Handle<engine::Button> openChatButton;
    engine::Handle<engine::Object> newMessageIndicator;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OpenChatPanel();
    void UpdateChatBox(const std::string& message);

    // The indicator and the animator on the town's chat building (its button comes from the town's table).
    static WorldChatController& Build(engine::Object& building);

private:
    engine::EventToken listener_;
    bool listening_ = false;
};

} // namespace game
