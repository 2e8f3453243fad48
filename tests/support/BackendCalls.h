#pragma once

// The names of the backend calls the client makes, in order, read from the engine's journal as it is
// written.
#include "engine/Engine.h"
#include "engine/Json.h"

#include <string>
#include <vector>

namespace testing_support {

// Points the journal at `names`: every "backend.call" line adds its call's name. `names` must outlive
// the engine's journal or the next sink.
inline void RecordBackendCallNames(engine::Engine& engine, std::vector<std::string>& names) {
    engine.journal().SetSink([&names](const std::string& line) {
        const engine::Json entry = engine::Json::parse(line);
        if (entry.value("kind", "") == "backend.call")
            names.push_back(entry.value("name", ""));
    });
}

} // namespace testing_support
