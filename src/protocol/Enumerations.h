#pragma once

#include <cstdint>

// The enumerations of the battle link and of the records it shares with the backend. Each travels as its
// int value (on the wire and in JSON); a reader takes any value, listed or not, as a newer server may
// send one.
namespace protocol {

enum class GameMode : std::int32_t {
    Arena = 0,
    Stage = 1,
    Boss = 2,
    Underworld = 3,
    Mine = 4,
    Tutorial = 5,
    Lobby = 6,
    Event = 7,
    Spectator = 8,
    SanctumOfMysteries = 9,
};

// How a board cell is marked; every highlighted cell is tappable, whatever its mark.
enum class CellHighlight : std::int32_t {
    Idle = 0,
    Select = 1,
    Selected = 2,
    Move = 3,
    Attack = 4,
    Skill = 5,
    Buff = 6,
};

// What caused a change of health or energy.
enum class Source : std::int32_t {
    Normal = 0,
    Skill = 1,
    Cell = 2,
    Effect = 3,
};

enum class Direction : std::int32_t {
    Right = 0,
    Left = 1,
};

enum class EnergyType : std::int32_t {
    Mana = 0,
    Rage = 1,
};

enum class CardTier : std::int32_t {
    Bronze = 0,
    Silver = 1,
    Gold = 2,
};

// The hero classes; a value's name is the hero's key in the backend, the formation and resource paths.
enum class HeroClass : std::int32_t {
    None = 0,
    All = 1,
    Tamberlow = 2,
    Paladin = 3,
    Barbarian = 4,
    Thief = 5,
    Witch = 6,
    Mage = 7,
    Assassin = 8,
    Priest = 9,
    ElfArcher = 10,
    Raider = 11,
    Arcanist = 12,
    Ninja = 13,
    Samurai = 14,
    Livia = 15,
    Damaratus = 16,
    Wukong = 17,
    Alderis = 18,
};

enum class InventoryItemCategory : std::int32_t {
    None = 0,
    Weapons = 1,
    Rings = 2,
    Necklaces = 3,
    Runes = 4,
    Armors = 5,
    Helmets = 6,
    Consumable = 7,
    Skin = 8,
    Special = 9,
    HeroTalent = 10,
    Events = 11,
    Chroma = 12,
};

// The order of rarities here is not the order of their tiers (see the item model).
enum class InventoryItemRarity : std::int32_t {
    Common = 0,
    Uncommon = 1,
    Rare = 2,
    Epic = 3,
    Legendary = 4,
    Mystic = 5,
    Special = 6,
    Multiverse = 7,
};

// These two travel only in the backend's battle-session request and in result texts, never on the link.
enum class StageType : std::int32_t {
    Normal = 0,
    Hard = 1,
};

enum class MineType : std::int32_t {
    Gold = 0,
    MagicRunes = 1,
};

} // namespace protocol
