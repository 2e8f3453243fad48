#pragma once

#include <array>
#include <string_view>

namespace game {

// The eleven prototype units of the legacy unit shop. The gold and runes are both the price shown and
// the price charged. Sprite numbers index the shop's type and skill sprites; fullView indexes its
// full-size pictures (-1: the unit has none).
struct LegacyUnit {
    int unit;
    std::string_view tile; // the tile object's name
    std::string_view shownName;
    int gold;
    int runes;
    std::string_view preferenceKey;
    std::string_view recruitedName;
    std::string_view windowName;
    std::string_view statsKey;
    int typeSprite;
    int skillSprite;
    int fullView;
};

inline constexpr std::array<LegacyUnit, 11> kLegacyUnits{{
    {0, "MageIcon", "Void Mage", 100, 5, "MageUnlocked", "Mage", "Mage", "Wizard", 1, 0, 0},
    {1, "BronzKnightIcon", "Bronz Knight", 100, 10, "BronzKnightUnlocked", "BronzKnight", "Bronz Knight",
     "BronzKnight", 0, 1, -1},
    {2, "SilverKnightIcon", "Silver Knight", 100, 20, "SilverKnightUnlocked", "SilverKnight", "Silver Knight",
     "SilverKnight", 0, 2, -1},
    {3, "FireWizardIcon", "Fire Wizard", 500, 50, "FireWizardUnlocked", "FireWizard", "Fire Wizard",
     "FireWizard", 1, 3, -1},
    // Its tile once showed 100 while 500 was charged; it shows what it charges.
    {4, "BlackKnightIcon", "Black Knight", 500, 70, "BlackKnightUnlocked", "BlackKnight", "Black Knight",
     "BlackKnight", 0, 4, -1},
    {5, "IceWizardIcon", "Ice Wizard", 1000, 100, "IceWizardUnlocked", "IceWizard", "Ice Wizard", "IceWizard",
     1, 5, -1},
    {6, "PriestIcon", "Holy Priest", 2000, 150, "PriestUnlocked", "Priest", "Priest", "Priest", 1, 6, 2},
    {7, "SamuraiIcon", "Samurai Rogue", 3000, 200, "RogueUnlocked", "Rogue", "Rogue", "Rouge", 0, 7, -1},
    {8, "DragonIcon", "Dragon", 5000, 300, "DragonUnlocked", "Dragon", "Dragon", "Dragon", 2, 8, -1},
    {9, "ArcherIcon", "Shadow Archer", 2000, 100, "ArcherUnlocked", "Archer", "Archer", "Archer", 3, 9, 3},
    {10, "AssasinIcon", "Dark Assassin", 2000, 100, "AssassinUnlocked", "Assassin", "Assassin", "Assasin", 0,
     10, 1},
}};

// The unit of a tile object's name, or null.
inline const LegacyUnit* FindLegacyUnitByTile(std::string_view tile) {
    for (const LegacyUnit& unit : kLegacyUnits)
        if (unit.tile == tile)
            return &unit;
    return nullptr;
}

// The unit of a table index, or null outside the table.
inline const LegacyUnit* LegacyUnitAt(int unit) {
    return unit >= 0 && unit < static_cast<int>(kLegacyUnits.size())
               ? &kLegacyUnits[static_cast<std::size_t>(unit)]
               : nullptr;
}

} // namespace game
