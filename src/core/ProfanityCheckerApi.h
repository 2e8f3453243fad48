#pragma once

#include "engine/Json.h"

#include <string>

namespace game {

// The check a player's own text (a name) passes before the game sends it. It accepts every text and
// changes none: the backend's own rules are the filter for now. The name entry holds one as a shared
// asset; a stricter check can stand in its place without the callers changing.
class ProfanityCheckerApi {
public:
    // The answer of a filtering service: the text with its bad words masked, and whether it had any.
    struct ProfanityResponse {
        std::string censored_content;
        bool is_bad = false;
        bool operator==(const ProfanityResponse&) const = default;
    };

    virtual ~ProfanityCheckerApi() = default;

    // Whether the text must be refused; always false here.
    virtual bool DoesTextHasProfanity(const std::string& text) const;
    // The text as it may be shown; unchanged here.
    virtual std::string FilteredFromProfanity(const std::string& text) const;
};
RECORD_JSON(ProfanityCheckerApi::ProfanityResponse, censored_content, is_bad)

} // namespace game
