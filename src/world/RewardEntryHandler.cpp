/*
 * Fills a list row with a name and a sprite that GameManager looks up by name; BuildTemplate makes
 * the text and the image and binds the two handles Setup writes through.
 */
#include "world/RewardEntryHandler.h"

#include "core/GameManager.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/UiBuild.h"

namespace game {

void RewardEntryHandler::Setup(const std::string& name, const std::string& iconName) {
    engine::Write(itemName, name);
    engine::Picture(icon, GameManager::GameSprite(iconName));
}

void RewardEntryHandler::BuildTemplate(engine::Object& root) {
    auto& row = root.AddComponent<RewardEntryHandler>();
    row.itemName = &engine::MakeText(root, "ItemName", "");
    auto& icon = engine::MakeImage(root, "Icon", "");
    icon.described = true;
    row.icon = &icon;
}

} // namespace game
