#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "protocol/InventoryItem.h"

#include <string>

namespace engine {
class Button;
class Image;
class Object;
class Text;
} // namespace engine

namespace game {

// One equipment icon of a unit info row: the item's picture and, for an enhanced item, its prestige. A
// tap opens the item's description, or closes it when it is open.
class EquipmentInfo : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Battle/EquipmentInfo";

    engine::Handle<engine::Image> itemImage;
    engine::Handle<engine::Object> prestigeObject;
    engine::Handle<engine::Text> prestigeText;
    engine::Handle<engine::Button> button;

    // Set up once per copy: the tap listener is added, never removed.
    void Setup(const std::string& itemSprite, const protocol::InventoryItem& inventoryItem);

    // The contents of the template "Battle/EquipmentInfo".
    static EquipmentInfo& Build(engine::Object& root);
};

} // namespace game
