#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class Button;
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// One offer of the sanctum shop: its picture, "X{0}" amount, price, buy and (weapons only) preview.
class SOMShopItemView : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "World/SOMShopItem";

    engine::Handle<engine::Image> itemImage;
    engine::Handle<engine::Text> itemAmount;
    engine::Handle<engine::Text> itemCost;
    engine::Handle<engine::Button> button;
    engine::Handle<engine::Button> itemPreview; // absent on a view without preview

    // Shows the offer. replaceActions: the buy action replaces what the button did (the one fixed view
    // that shows whichever offer came last), else it is added.
    void Setup(const std::string& itemSprite, std::int32_t amount, std::int32_t cost,
               std::function<void()> onClick, std::function<void()> onPreview, bool replaceActions = false);

    static void BuildTemplate(engine::Object& root);
};

} // namespace game
