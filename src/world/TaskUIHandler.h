#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

namespace engine {
class Object;
class Text;
} // namespace engine

namespace game {

struct CampaignTask;

// One task row of the chapter details: its name and description, and a tick once it is done.
class TaskUIHandler : public engine::Behaviour {
public:
    engine::Handle<engine::Text> taskName;
    engine::Handle<engine::Text> taskDescription;
    engine::Handle<engine::Object> completeIcon;

    void SetupTask(const CampaignTask& task, bool done);

    static TaskUIHandler& Build(engine::Object& parent);
};

} // namespace game
