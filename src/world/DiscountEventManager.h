#pragma once

#include "world/EventStatusScreen.h"

namespace engine {
class Object;
}

namespace game {

// The discount sale's banner: its countdown, shown while the sale is on, with the status line.
class DiscountEventManager : public EventStatusScreen {
public:
    static constexpr const char* kObjectName = "DiscountBanner";

    void Start() override { ApplyEventStatus(); }

    static DiscountEventManager& Build(engine::Object& root);

protected:
    EventStatusRow StatusRow() const override;
};

} // namespace game
