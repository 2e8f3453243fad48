/*
 * Translates enumeration values to names and back through one table per enumeration, where a
 * name's position is its value. Parse searches a table and NameOf indexes it; the public methods
 * only pick the table. The tables are separate because a name can occur in two of them, as
 * "Special" does for categories and rarities.
 */
#include "heroes/ItemEnumNames.h"

#include <array>
#include <cstdint>

namespace game {

namespace {

// Indexed by value: each enumeration runs from 0 without gaps.
constexpr std::array<std::string_view, 19> kHeroClasses{
    "None",    "All",      "Tamberlow", "Paladin",   "Barbarian", "Thief",    "Witch",
    "Mage",    "Assassin", "Priest",    "ElfArcher", "Raider",    "Arcanist", "Ninja",
    "Samurai", "Livia",    "Damaratus", "Wukong",    "Alderis"};
// The order must follow the enumeration: a name inserted in the middle shifts the meaning of those
// after it. Too many names for the stated size do not compile, but too few leave empty names at
// the end.
constexpr std::array<std::string_view, 13> kCategories{
    "None",       "Weapons", "Rings",   "Necklaces",  "Runes",  "Armors", "Helmets",
    "Consumable", "Skin",    "Special", "HeroTalent", "Events", "Chroma"};
constexpr std::array<std::string_view, 8> kRarities{"Common",    "Uncommon", "Rare",    "Epic",
                                                    "Legendary", "Mystic",   "Special", "Multiverse"};

template <class E, std::size_t N>
std::optional<E> Parse(const std::array<std::string_view, N>& names, std::string_view name) {
    // "Rings" stands at position 2 and gives value 2; "rings" matches nothing.
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name)
            return static_cast<E>(i);
    return std::nullopt;
}

template <class E, std::size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& names, E value) {
    const auto index = static_cast<std::int64_t>(value);
    // Checked in a signed 64-bit type so that a negative value is caught before it becomes an
    // index. For the rarities, 7 is "Multiverse" and 8 has no name.
    if (index < 0 || index >= static_cast<std::int64_t>(N))
        return {};
    return names[static_cast<std::size_t>(index)];
}

} // namespace

std::optional<protocol::HeroClass> ItemEnumNames::ParseHeroClass(std::string_view name) {
    return Parse<protocol::HeroClass>(kHeroClasses, name);
}

std::optional<protocol::InventoryItemCategory> ItemEnumNames::ParseCategory(std::string_view name) {
    return Parse<protocol::InventoryItemCategory>(kCategories, name);
}

std::optional<protocol::InventoryItemRarity> ItemEnumNames::ParseRarity(std::string_view name) {
    return Parse<protocol::InventoryItemRarity>(kRarities, name);
}

std::string_view ItemEnumNames::Name(protocol::HeroClass value) {
    return NameOf(kHeroClasses, value);
}

std::string_view ItemEnumNames::Name(protocol::InventoryItemCategory value) {
    return NameOf(kCategories, value);
}

std::string_view ItemEnumNames::Name(protocol::InventoryItemRarity value) {
    return NameOf(kRarities, value);
}

} // namespace game
