#pragma once

#include "engine/Behaviour.h"

namespace engine {
class Object;
}

namespace game {

// Lists the player's equipment in the log, for a scene's debug button.
class EquipmentManager : public engine::Behaviour {
public:
    static constexpr const char* kTemplate = "Widgets/EquipmentManager";
    static constexpr const char* kCatalogVersion = "Equipment";

    void GetInventory();

    static EquipmentManager& Build(engine::Object& root);
};

} // namespace game
