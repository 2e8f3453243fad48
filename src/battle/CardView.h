#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "protocol/CardData.h"
#include "protocol/Enumerations.h"
#include "protocol/UnitDetails.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// A reward card of the card choice before a battle: its text and icon, a picture of each hero it
// favours and, for an item card, the item with a tap that opens its description.
class CardView : public engine::Behaviour {
public:
    static constexpr const char* kTemplatePrefix = "Cards/";
    // One hero picture (an Image).
    static constexpr const char* kHeroTemplate = "Cards/HeroPicture";

    engine::Handle<engine::Text> cardText;
    engine::Handle<engine::Image> cardImage;
    engine::Handle<engine::Image> itemImage;
    engine::Handle<engine::Button> itemButton;
    engine::Handle<engine::Object> herosParent;
    engine::Handle<engine::Button> button;
    std::string heroObject = kHeroTemplate;

    // Each card copy is set up once: its listeners are added, never removed. A hero picture shows the
    // triangle icon of the first cached unit of that name, or nothing when none is cached.
    void Setup(const protocol::CardData& cardData,
               const std::vector<std::optional<protocol::UnitDetails>>& cachedUnitDetails,
               std::function<void()> onClick);

    // "Cards/Bronze", "Cards/Silver", "Cards/Gold"; a tier the game does not know gets the bronze card.
    static std::string TemplateFor(protocol::CardTier tier);
    // The contents of a card template; the item's picture and button show only on an item card.
    static CardView& Build(engine::Object& root);
    // The contents of "Cards/HeroPicture".
    static void BuildHeroPicture(engine::Object& root);
};

} // namespace game
