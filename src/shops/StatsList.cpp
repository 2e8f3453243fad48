/*
 * Fills a table of unit points by name; each triple is attack, defence, range, so Dragon gets 4, 2
 * and 3.
 */
#include "shops/StatsList.h"

namespace game {

void StatsList::Start() {
    _heroStats = {
        {"Wizard", {3, 1, 3}},     {"BronzKnight", {3, 2, 1}}, {"SilverKnight", {3, 2, 1}},
        {"FireWizard", {3, 1, 3}}, {"BlackKnight", {3, 2, 1}}, {"IceWizard", {3, 1, 3}},
        {"Priest", {2, 1, 3}},     {"Rouge", {3, 1, 1}},       {"Dragon", {4, 2, 3}},
        {"Archer", {3, 1, 3}},     {"Assasin", {4, 1, 3}},
    };
}

} // namespace game
