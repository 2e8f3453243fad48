#pragma once

#include <iosfwd>

namespace engine {
class Engine;
}
namespace frontend {
class FrontEnd;
}

namespace app {

struct RunnerOptions {
    // Let the clock run ahead as fast as the machine allows instead of in real time.
    bool fast = false;
    // How long the client runs after each command, so that what the command started shows.
    double settleSeconds = 0.25;
};

// The loop of a run: commands from a script or the terminal, one at a time, each followed by the
// client running for a while. Without --fast the clock follows the wall clock, and at a terminal it
// keeps running while the player types.
class Runner {
public:
    Runner(engine::Engine& engine, frontend::FrontEnd& frontEnd, std::ostream& out, RunnerOptions options);

    // Until quit, the end of the input or the app quitting; returns the exit code.
    int Run(std::istream& in, bool fromTerminal);

private:
    void RunFor(double seconds);
    // Executes one line; false when the run should end.
    bool Handle(const std::string& line, bool echo);
    bool Quitting() const;
    int RunTerminal();

    engine::Engine& engine_;
    frontend::FrontEnd& frontEnd_;
    std::ostream& out_;
    RunnerOptions options_;
};

} // namespace app
