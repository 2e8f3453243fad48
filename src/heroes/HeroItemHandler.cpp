/*
 * Shows a hero's name and icon in a list row, looking the icon up through the hero's presentation
 * asset.
 */
#include "heroes/HeroItemHandler.h"

#include "battle/GameController.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

namespace game {

void HeroItemHandler::Setup(const std::string& name) {
    engine::Write(heroName, name);
    const auto details = GameController::LoadDetails(name);
    if (!details) {
        // The name is already written by now, so a hero without an asset still gets a readable
        // row; its picture is left untouched.
        engine::Log::Warning("The hero {} has no presentation asset: its row shows no icon", name);
        return;
    }
    engine::Picture(heroImage, details->squareIcon);
}

HeroItemHandler& HeroItemHandler::Build(engine::Object& root) {
    auto& row = root.AddComponent<HeroItemHandler>();
    row.heroImage = &engine::MakeImage(root, "HeroImage", "");
    row.heroName = &engine::MakeText(root, "HeroName", "");
    return row;
}

} // namespace game
