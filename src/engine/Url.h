#pragma once

#include <string>
#include <string_view>

namespace engine {

// Escapes text for a URL's query: letters, digits and "-_.*" stay, a space becomes '+', every other
// byte becomes %XX (upper-case hex), as the engine's web escaping does.
std::string EscapeURL(std::string_view text);

} // namespace engine
