#pragma once

#include "engine/Handle.h"
#include "world/EventStatusScreen.h"
#include "world/LevelDetails.h"

#include <string>
#include <vector>

namespace engine {
class Object;
class Text;
} // namespace engine

namespace game {

class ShopItemHandler;

// The stand-alone event shop of the town, with the event's countdown in its own text: the offers of
// "EventShop" paid with the remaining uses of the event's items, and the player's lanterns.
class Shop_EventsManager : public EventStatusScreen {
public:
    static constexpr const char* kObjectName = "EventShop";
    static constexpr const char* kLantern = "Lantern";

    engine::Handle<engine::Object> shopPanel;
    engine::Handle<engine::Text> score;
    engine::Handle<engine::Object> shopListParent;
    std::string shopItemTemplate;
    std::vector<engine::Handle<ShopItemHandler>> shopItems;

    void Start() override;
    void SetupShop();
    void OnShopClicked();
    void OnBuyClicked(const ShopItemData& offer);
    void OnInfoClicked(const ShopItemData& offer);

    // The entry button under entries, the hidden panel under panels.
    static Shop_EventsManager& Build(engine::Object& entries, engine::Object& panels);

protected:
    EventStatusRow StatusRow() const override;
};

} // namespace game
