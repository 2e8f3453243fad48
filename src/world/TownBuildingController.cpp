/*
 * Finds town buildings by object name, runs the action of a tapped building and passes on the news
 * that the guild or the barracks was opened. The two event lists are static and shared by every
 * caller, while the building handles belong to each controller.
 */
#include "world/TownBuildingController.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Statics.h"
#include "world/TownBuildings.h"

namespace game {

namespace {

// A token belongs to the list that gave it out and must go back through that list's own remove
// method.
engine::Static<engine::Event<>> onGuildOpened;
engine::Static<engine::Event<>> onBarracksOpened;

} // namespace

engine::Object* TownBuildingController::Building(std::string_view name) const {
    // Buildings already destroyed are skipped, and the first match in table order wins.
    for (const auto& building : buildings)
        if (engine::Object* object = building.Get(); object && object->name() == name)
            return object;
    return nullptr;
}

engine::EventToken TownBuildingController::AddOnGuildOpened(std::function<void()> listener) {
    return onGuildOpened->Add(std::move(listener));
}

void TownBuildingController::RemoveOnGuildOpened(engine::EventToken token) {
    onGuildOpened->Remove(token);
}

engine::EventToken TownBuildingController::AddOnBarracksOpened(std::function<void()> listener) {
    return onBarracksOpened->Add(std::move(listener));
}

void TownBuildingController::RemoveOnBarracksOpened(engine::EventToken token) {
    onBarracksOpened->Remove(token);
}

void TownBuildingController::OnGuildOpened() {
    onGuildOpened->Raise();
}

void TownBuildingController::OnBarracksOpened() {
    onBarracksOpened->Raise();
}

void TownBuildingController::Tap(const TownBuildingRow& row) {
    // An empty action marks a row that has nothing to open.
    if (row.action)
        row.action();
    else
        engine::Log::Warning("The town's {} is not in the game yet; nothing opens", row.name);
}

} // namespace game
