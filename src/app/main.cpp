// orrindale: the game client. For now it starts the engine and tells what it holds.
#include "engine/Engine.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <string>

int main(int argc, char** argv) {
    CLI::App app{"orrindale: the client of a tactical role-playing game"};
    app.set_version_flag("--version", std::string("orrindale ") + ORRINDALE_VERSION);
    CLI11_PARSE(app, argc, argv);

    engine::EngineOptions options;
    options.assetsDir = ORRINDALE_ASSETS_DIR;
    options.logToStderr = true;
    engine::Engine engine(options);

    fmt::print("orrindale {}\n", ORRINDALE_VERSION);
    const auto scenes = engine.scenes().RegisteredNames();
    fmt::print("scenes: {}\n",
               scenes.empty() ? std::string("(none yet)") : fmt::format("{}", fmt::join(scenes, ", ")));
    return 0;
}
