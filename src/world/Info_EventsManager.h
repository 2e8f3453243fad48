#pragma once

#include "engine/Handle.h"
#include "world/EventStatusScreen.h"

namespace engine {
class Object;
}

namespace game {

// The event's information in the town: its entry button (while the record allows the panel), the
// information text, the countdown and the status line.
class Info_EventsManager : public EventStatusScreen {
public:
    static constexpr const char* kObjectName = "EventInfo";

    engine::Handle<engine::Object> eventPanel;

    void Start() override { ApplyEventStatus(); }
    void OpenEventPanel();

    // The entry button under entries, the hidden panel under panels.
    static Info_EventsManager& Build(engine::Object& entries, engine::Object& panels);

protected:
    EventStatusRow StatusRow() const override;
};

} // namespace game
