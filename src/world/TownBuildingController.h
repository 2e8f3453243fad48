#pragma once

#include "engine/Behaviour.h"
#include "engine/Event.h"
#include "engine/Handle.h"

#include <functional>
#include <string_view>
#include <vector>

namespace engine {
class Object;
} // namespace engine

namespace game {

struct TownBuildingRow;

// The town's buildings, one object per row of the building table (TownBuildings), each holding its
// button, tag and lock. It also tells listeners (the tutorials) that the guild or the barracks was
// opened. One per town scene.
class TownBuildingController : public engine::Behaviour {
public:
    // In the table's order.
    std::vector<engine::Handle<engine::Object>> buildings;

    // The building object of that name, or null.
    engine::Object* Building(std::string_view name) const;

    // The lists stay across town loads; a listener stays until removed.
    static engine::EventToken AddOnGuildOpened(std::function<void()> listener);
    static void RemoveOnGuildOpened(engine::EventToken token);
    static engine::EventToken AddOnBarracksOpened(std::function<void()> listener);
    static void RemoveOnBarracksOpened(engine::EventToken token);
    // Run the lists: the guild's and the barracks' taps.
    static void OnGuildOpened();
    static void OnBarracksOpened();

    // A tap on the building: its action, or, for a screen not in the game yet, a warning and nothing else.
    static void Tap(const TownBuildingRow& row);
};

} // namespace game
