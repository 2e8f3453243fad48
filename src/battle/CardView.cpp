/*
 * Fills a reward card from its data and the cached units. Build creates the parts and stores the
 * handles that Setup reads, with the item's picture and button hidden. Setup first writes what all
 * cards share, then lets an item card replace the text and reveal its item parts, so that order
 * matters. Parts whose handle is empty are skipped.
 */
#include "battle/CardView.h"

#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Localization.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/UiBuild.h"
#include "missions/RewardUIEffectManager.h"

#include <fmt/format.h>

#include <algorithm>

namespace game {

namespace {

std::string TriangleIcon(const std::vector<std::optional<protocol::UnitDetails>>& cachedUnitDetails,
                         const std::string& heroName) {
    // Empty cache slots are tested first, so they are passed over and never dereferenced.
    const auto cached =
        std::find_if(cachedUnitDetails.begin(), cachedUnitDetails.end(),
                     [&](const auto& details) { return details && details->unitName == heroName; });
    return cached == cachedUnitDetails.end() ? std::string() : (*cached)->triangleIcon;
}

} // namespace

std::string CardView::TemplateFor(protocol::CardTier tier) {
    switch (tier) {
    case protocol::CardTier::Silver:
        return std::string(kTemplatePrefix) + "Silver";
    case protocol::CardTier::Gold:
        return std::string(kTemplatePrefix) + "Gold";
    case protocol::CardTier::Bronze:
        break;
    }
    // Placed after the switch so that an unknown tier value gets a template too.
    return std::string(kTemplatePrefix) + "Bronze";
}

void CardView::Setup(const protocol::CardData& cardData,
                     const std::vector<std::optional<protocol::UnitDetails>>& cachedUnitDetails,
                     std::function<void()> onClick) {
    const engine::Localization& localization = engine::Engine::Current().localization();
    const std::string description = localization.Translate(cardData.cardDesc.value_or(""));
    const GameManager* game = GameManager::Instance();
    // A description "Attack" with value 5 reads "Attack 5"; for an item card this text is
    // overwritten further down.
    if (engine::Text* text = cardText.Get())
        text->text = fmt::format("{} {}", description, cardData.cardValue);
    if (engine::Image* image = cardImage.Get()) {
        const auto icon = game ? game->assetsManager.GetIcon(cardData.cardIcon.value_or("")) : std::nullopt;
        // An icon that is not found, or an absent game manager, clears the sprite instead of
        // leaving the template's picture.
        image->sprite = icon.value_or("");
    }

    if (engine::Object* heroes = herosParent.Get()) {
        // Pictures already under the parent are removed, so the row shows only this card's heroes.
        for (std::size_t i = 0; i < heroes->childCount(); ++i)
            engine::Destroy(heroes->child(i));
        engine::Resources& resources = engine::Engine::Current().resources();
        if (cardData.herosNames)
            for (const protocol::Text& heroName : *cardData.herosNames)
                if (engine::Object* picture = resources.Instantiate(heroObject, heroes))
                    if (engine::Image* image = picture->GetComponent<engine::Image>())
                        image->sprite = TriangleIcon(cachedUnitDetails, heroName.value_or(""));
    }

    if (const auto& item = cardData.inventoryItem) {
        if (engine::Image* image = itemImage.Get()) {
            const auto sprite = game ? game->GetSprite(item->iconName.value_or("")) : std::nullopt;
            image->sprite = sprite.value_or("");
            image->gameObject().SetActive(true);
        }
        // An item card speaks of the item alone: its value means nothing here, and a missing translation
        // shows nothing rather than the bare term.
        if (engine::Text* text = cardText.Get())
            text->text = localization.TranslateOrEmpty(cardData.cardDesc.value_or(""));
        if (engine::Button* tap = itemButton.Get()) {
            tap->gameObject().SetActive(true);
            // The item is copied into the listener because a tap comes after Setup has returned,
            // when cardData may be gone. The effects manager is looked up at the tap for the same
            // reason.
            tap->onClick.AddListener([shown = *item] {
                if (RewardUIEffectManager* effects = RewardUIEffectManager::Instance())
                    effects->ShowItemDescription(shown, shown.prestige);
            });
        }
    }

    if (engine::Button* tap = button.Get())
        tap->onClick.AddListener([onClick = std::move(onClick)] {
            if (onClick)
                onClick();
        });
}

CardView& CardView::Build(engine::Object& root) {
    auto& card = root.AddComponent<CardView>();
    card.cardImage = &engine::MakeImage(root, "CardImage", "");
    card.cardText = &engine::MakeText(root, "CardText", "");
    card.herosParent = &root.AddChild("Heroes");
    engine::Image& item = engine::MakeImage(root, "ItemImage", "");
    // Hidden until Setup meets an inventory item; a card without one never activates it.
    item.gameObject().SetActive(false);
    card.itemImage = &item;
    engine::Button& itemButton = engine::MakeButton(root, "ItemButton", "Item details");
    itemButton.gameObject().SetActive(false);
    card.itemButton = &itemButton;
    card.button = &engine::MakeButton(root, "ChooseButton", "Choose");
    return card;
}

void CardView::BuildHeroPicture(engine::Object& root) {
    // The image sits on the root itself, because Setup asks the instantiated object for it
    // directly.
    root.AddComponent<engine::Image>();
}

} // namespace game
