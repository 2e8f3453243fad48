// orrindale: the client of a tactical role-playing game, with a text front end.
#include "app/Client.h"
#include "app/Runner.h"
#include "app/frontend/FrontEnd.h"
#include "sandbox/backend/SandboxContent.h"

#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

namespace {

// Picks the default data folder from the first of two environment variables that is set and not
// empty: XDG_DATA_HOME=/x gives /x/orrindale, else HOME=/home/u gives
// /home/u/.local/share/orrindale. With neither, the folder lies under the directory the program
// was started from, so it changes with that directory.
std::filesystem::path DefaultDataDir() {
    // getenv gives null for an unset variable, so the pointer is tested before its first
    // character; a variable set to nothing counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "orrindale";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "orrindale";
    return std::filesystem::current_path() / "orrindale-data";
}

} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"orrindale: the client of a tactical role-playing game, with a text front end.\n"
                 "Commands: tap N|LABEL, type N TEXT, set N VALUE, hold N|LABEL SECONDS, cell ROW COL, "
                 "wait SECONDS, back, screen, help, quit"};
    cli.set_version_flag("--version", std::string("orrindale ") + ORRINDALE_VERSION);
    // Filled before the options are declared: capture_default_str takes the value held at that
    // moment for the help text, and it stays in force when --data-dir is absent.
    std::string dataDir = DefaultDataDir().string();
    std::string script;
    std::string trace;
    std::string deviceId;
    std::string sandboxDir;
    std::string sandboxFile;
    bool fast = false;
    cli.add_option("--data-dir", dataDir, "Folder of the preferences, the log and the device identifier")
        ->capture_default_str();
    cli.add_option("--script", script, "Read the commands from this file instead of the terminal")
        ->check(CLI::ExistingFile);
    cli.add_flag("--fast", fast, "Let the clock run ahead as fast as the machine allows");
    cli.add_option("--trace", trace,
                   "Write the journal of the run (scenes, pop-ups, backend calls and replies) to this file "
                   "as JSON lines");
    cli.add_option("--device-id", deviceId, "Stand for another device");
    cli.add_option(
        "--sandbox-dir", sandboxDir,
        "Folder of the sandbox backend's accounts and data (default: DATA_DIR/sandbox); two clients "
        "with their own data folders may share one");
    cli.add_option("--sandbox", sandboxFile,
                   "Seed the sandbox (title data, accounts, currencies, catalogues, stores, documents) from "
                   "this JSON file instead of assets/sandbox/")
        ->check(CLI::ExistingFile);
    // Returns from main on a bad command line, and also after --help or --version, so none of
    // these creates a folder or a client.
    CLI11_PARSE(cli, argc, argv);

    // With an error code the call reports failure here instead of throwing; a folder that already
    // exists is no error.
    std::error_code error;
    std::filesystem::create_directories(dataDir, error);
    if (error) {
        std::cerr << "orrindale: cannot create the data folder " << dataDir << ": " << error.message()
                  << "\n";
        return 1;
    }

    app::ClientOptions options;
    options.dataDir = dataDir;
    options.assetsDir = ORRINDALE_ASSETS_DIR;
    options.deviceId = deviceId;
    options.tracePath = trace;
    options.version = ORRINDALE_VERSION;
    options.sandboxDir = sandboxDir;
    // The seed file is loaded before the client is built, because the client takes its options at
    // construction; a file that fails to load ends the run with status 1.
    if (!sandboxFile.empty()) {
        auto content = sandbox::SandboxContent::FromFile(sandboxFile);
        if (!content) {
            std::cerr << "orrindale: " << content.error() << "\n";
            return 1;
        }
        options.sandboxContent = std::move(content).value();
    }
    app::Client client(options);
    if (!client.startFailure().empty())
        return 1; // said on standard error and in the log already
    // Declared after the client, whose engine it keeps by reference, so it is destroyed first.
    frontend::FrontEnd frontEnd(client.engine(), std::cout);
    client.Start();

    app::RunnerOptions runOptions;
    runOptions.fast = fast;
    app::Runner runner(client.engine(), frontEnd, std::cout, runOptions);
    if (!script.empty()) {
        std::ifstream in(script);
        return runner.Run(in, false);
    }
    // Piped or redirected input gets false here, the same as a script; only a terminal gets true.
    return runner.Run(std::cin, isatty(STDIN_FILENO) != 0);
}
