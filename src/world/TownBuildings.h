#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace game {

// What a locked building switches off besides making its button untappable.
enum class LockSwitch {
    None,      // nothing more
    Button,    // the building's button component
    TagButton, // the button under the tag child
};

// A building's lock: the player level it opens at and the children that show it is shut.
struct BuildingLock {
    // Locked while the player's level is below it; 0 for a building that is always open.
    std::int32_t unlockLevel = 0;
    // The tag child, whose first text reads "Unlock_at" and the level while locked, and the lock child.
    const char* tag = "";
    const char* lock = "";
    LockSwitch switchOff = LockSwitch::None;
    // The scene shows the tag (and the lock) of these buildings; an open building hides them.
    bool hideTagWhenOpen = false;
    bool hideLockWhenOpen = false;
};

// What a tap on a building does; null while its screen is not in the game (the tap logs and opens
// nothing).
using BuildingAction = void (*)();

// One building of the town.
struct TownBuildingRow {
    // The building's object, which the tutorials point at; its button is its child "Button".
    const char* name;
    // The localisation term of the button's text.
    const char* label;
    BuildingAction action;
    BuildingLock lock;
};

// Every building of the town in the order the town lays them out. The locked ones stand in the order
// their locks are checked: arena, mine, town shop, world boss, guild, underworld. A new building adds its
// row here; the town, its locks and the tutorials' highlights find it by its name.
const std::vector<TownBuildingRow>& TownBuildings();
// The row of that building name, or null.
const TownBuildingRow* FindTownBuilding(std::string_view name);

} // namespace game
