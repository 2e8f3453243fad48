#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "shops/ExchangeManager.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// One item slot of an exchange card: its text, its picture and the slot's own object.
struct ItemView {
    engine::Handle<engine::Text> itemText;
    engine::Handle<engine::Image> itemImage;
    engine::Handle<engine::Object> itemParent;

    // A row of slots ("Item0", "Item1", ...) under a new child "Items" of card.
    static std::vector<ItemView> BuildRow(engine::Object& card, std::size_t slots);
};

// A daily deal's card: its name, price and limit line, the buy button and a fixed row of item slots.
// Entries beyond the slots are not shown.
class DealView : public engine::Behaviour {
public:
    static constexpr std::size_t kSlots = 4;

    engine::Handle<engine::Text> bundleName;
    engine::Handle<engine::Text> bundlePrice;
    engine::Handle<engine::Text> limitText;
    engine::Handle<engine::Button> bundleButton;
    std::vector<ItemView> dealItemViews;

    void Setup(const std::string& name, const std::string& price, const std::string& limit,
               const std::vector<ItemData>& dealItems, std::function<void()> onClick);

    // The card template: the texts, the button and kSlots slots.
    static void Build(engine::Object& root);
};

} // namespace game
