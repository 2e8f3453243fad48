#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "world/LevelDetails.h"

#include <functional>

namespace engine {
class Button;
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// One offer row of the event shops: the price, the item's and the currency's pictures, the buy button
// (on only when the player can pay) and the information button.
class ShopItemHandler : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "World/EventShopItem";

    engine::Handle<engine::Text> itemPrice;
    engine::Handle<engine::Image> icon;
    engine::Handle<engine::Image> currencyIcon;
    engine::Handle<engine::Button> buyButton;
    engine::Handle<engine::Button> infoButton;

    void Setup(const ShopItemData& offer, std::function<void(const ShopItemData&)> buyAction,
               std::function<void(const ShopItemData&)> infoAction, bool buyAllowed);

    static void BuildTemplate(engine::Object& root);
};

} // namespace game
