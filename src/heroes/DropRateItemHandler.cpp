/*
 * Fills one supply row from a DropRate entry, and builds the row's picture and text that Setup
 * later writes to.
 */
#include "heroes/DropRateItemHandler.h"

#include "core/GameManager.h"
#include "engine/Object.h"
#include "engine/UiBuild.h"

#include <fmt/format.h>

namespace game {

void DropRateItemHandler::Setup(const DropRate& dropRate) {
    if (engine::Image* image = rarityImage.Get()) {
        const GameManager* manager = GameManager::Instance();
        // The rarity picture is one of the icons, not a game sprite.
        const auto sprite = manager ? manager->assetsManager.GetIcon(dropRate.rarity) : std::nullopt;
        // An unknown rarity clears the picture, so a reused row doesn't keep the previous one.
        image->sprite = sprite.value_or("");
    }
    if (engine::Text* text = amountText.Get())
        text->text = fmt::format("{}/{}\nHalving: {}", dropRate.remainItems, dropRate.totalItems,
                                 dropRate.currentHalving);
}

DropRateItemHandler& DropRateItemHandler::Build(engine::Object& root) {
    auto& row = root.AddComponent<DropRateItemHandler>();
    row.rarityImage = engine::Handle<engine::Image>(&engine::MakeImage(root, "RarityImage", ""));
    row.amountText = engine::Handle<engine::Text>(&engine::MakeText(root, "AmountText", ""));
    return row;
}

} // namespace game
