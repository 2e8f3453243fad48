#include "core/Settings.h"

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Statics.h"

namespace game {

namespace {
engine::Static<Settings> current;
}

Settings& Settings::Current() {
    return *current;
}

void Settings::Load(engine::Resources& resources) {
    auto json = resources.LoadJson("settings");
    if (!json)
        return; // no overrides: the built-in values stand
    // Members left out keep their built-in values.
    auto read = engine::ReadRecord<Settings>(*json);
    if (!read) {
        engine::Log::Error("The settings could not be read: {}", read.error());
        return;
    }
    *current = std::move(*read);
}

} // namespace game
