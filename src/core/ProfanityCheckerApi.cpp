/*
 * Stateless pass-through: the check ignores its argument and the filter returns a copy.
 */
#include "core/ProfanityCheckerApi.h"

namespace game {

bool ProfanityCheckerApi::DoesTextHasProfanity(const std::string& /*text*/) const {
    return false;
}

std::string ProfanityCheckerApi::FilteredFromProfanity(const std::string& text) const {
    return text;
}

} // namespace game
