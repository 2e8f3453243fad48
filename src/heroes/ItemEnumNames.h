#pragma once

#include "protocol/Enumerations.h"

#include <optional>
#include <string_view>

namespace game {

// The value names of the item enumerations, as the item catalogue writes them ("Weapons", "Legendary",
// "ElfArcher"). Names compare exactly; a name that is not a value name gives none, and a value outside
// the enumeration has the empty name.
class ItemEnumNames {
public:
    static std::optional<protocol::HeroClass> ParseHeroClass(std::string_view name);
    static std::optional<protocol::InventoryItemCategory> ParseCategory(std::string_view name);
    static std::optional<protocol::InventoryItemRarity> ParseRarity(std::string_view name);

    static std::string_view Name(protocol::HeroClass value);
    static std::string_view Name(protocol::InventoryItemCategory value);
    static std::string_view Name(protocol::InventoryItemRarity value);
};

} // namespace game
