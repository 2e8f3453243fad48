#pragma once

#include "world/EventStatusScreen.h"

namespace engine {
class Object;
}

namespace game {

// The event banner of the map: the event's information text, countdown and status line.
class MapEventsManager : public EventStatusScreen {
public:
    static constexpr const char* kObjectName = "EventBanner";

    void Start() override { ApplyEventStatus(); }

    static MapEventsManager& Build(engine::Object& root);

protected:
    EventStatusRow StatusRow() const override;
};

} // namespace game
