#pragma once

// One run of the real client, composed as the executable composes it, on a data folder, driven through
// the text front end on the fast clock, with its journal in the folder.
#include "app/Client.h"
#include "app/Runner.h"
#include "app/frontend/FrontEnd.h"
#include "engine/Json.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace app_test {

namespace fs = std::filesystem;

// The commands that accept the consent and log in with a seeded account of the sandbox (its password
// "orrindale").
inline std::string LogIn(const std::string& user) {
    return "tap Accept\ntap Log in with account\ntype 5 " + user + "\ntype 6 orrindale\ntap Log in\nwait 3\n";
}

// The last screen printed in output: the screens printed before it (a countdown's minute turning, an
// answer arriving) may show states it no longer has.
inline std::string LastScreen(const std::string& output) {
    const std::size_t at = output.rfind("-- screen at");
    return at == std::string::npos ? std::string() : output.substr(at);
}

// One run of the client on the folder; segments of commands run one after another on it.
class Session {
public:
    Session(const fs::path& folder, const std::string& name) : trace_(folder / (name + ".jsonl")) {
        app::ClientOptions options;
        options.dataDir = folder / "data";
        options.assetsDir = ORRINDALE_ASSETS_DIR;
        options.tracePath = trace_.string();
        options.version = ORRINDALE_VERSION;
        client_ = std::make_unique<app::Client>(options);
        frontEnd_ = std::make_unique<frontend::FrontEnd>(client_->engine(), out_);
        client_->Start();
        app::RunnerOptions runOptions;
        runOptions.fast = true;
        runner_ = std::make_unique<app::Runner>(client_->engine(), *frontEnd_, out_, runOptions);
    }
    // The output of the commands.
    std::string Run(const std::string& commands) {
        const std::size_t from = out_.str().size();
        std::istringstream in(commands);
        runner_->Run(in, false);
        return out_.str().substr(from);
    }
    engine::Engine& engine() { return client_->engine(); }
    // The journal so far.
    std::vector<engine::Json> Journal() const {
        std::vector<engine::Json> lines;
        std::ifstream in(trace_);
        for (std::string line; std::getline(in, line);)
            if (auto json = engine::ParseJson(line))
                lines.push_back(*json);
        return lines;
    }

private:
    fs::path trace_;
    std::ostringstream out_;
    std::unique_ptr<app::Client> client_;
    std::unique_ptr<frontend::FrontEnd> frontEnd_;
    std::unique_ptr<app::Runner> runner_;
};

} // namespace app_test
