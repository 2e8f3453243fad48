#pragma once

#include "engine/Json.h"

#include <string>

namespace engine {
class Resources;
}

namespace game {

// Values of the deployment that the game's screens read: links, addresses and tokens. Defaults are
// built in; assets/settings.json (or a file given to the client) overrides any of them.
struct Settings {
    std::string termsOfServiceUrl = "https://orrindale.example/terms-of-service";

    // The settings of this run.
    static Settings& Current();
    // Reads the "settings" asset over the defaults; a missing asset keeps them, a bad one is logged.
    static void Load(engine::Resources& resources);
};

RECORD_JSON(Settings, termsOfServiceUrl)

} // namespace game
