/*
 * Drives the engine in fixed steps of frameSeconds() around the player's commands. Run reads lines
 * with getline, or leaves the reading to RunTerminal at a real-time terminal; either way a line
 * goes to Handle, which has the front end execute it and then calls RunFor so that its effects can
 * play out. The loops stop once the application asks to quit, and a false from Handle ends the
 * reading as well.
 */
#include "app/Runner.h"

#include "app/frontend/FrontEnd.h"
#include "engine/Application.h"
#include "engine/Engine.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <istream>
#include <ostream>
#include <string>
#include <thread>

namespace app {

using Wall = std::chrono::steady_clock;

Runner::Runner(engine::Engine& engine, frontend::FrontEnd& frontEnd, std::ostream& out, RunnerOptions options)
    : engine_(engine), frontEnd_(frontEnd), out_(out), options_(options) {}

bool Runner::Quitting() const {
    return engine_.application().quitRequested();
}

void Runner::RunFor(double seconds) {
    if (options_.fast) {
        const double end = engine_.clock().realtimeSinceStartup() + seconds;
        // The epsilon makes a sum of frames that lands a hair below the end count as reached;
        // rounding would otherwise add a frame.
        while (!Quitting() && engine_.clock().realtimeSinceStartup() + engine::kTimeEpsilon < end)
            engine_.Tick(engine_.frameSeconds());
        return;
    }
    const auto frame = std::chrono::duration<double>(engine_.frameSeconds());
    const auto end =
        Wall::now() + std::chrono::duration_cast<Wall::duration>(std::chrono::duration<double>(seconds));
    while (!Quitting() && Wall::now() < end) {
        // Taken before the Tick, so the time the Tick uses comes out of the sleep. After a Tick
        // longer than a frame the sleep returns at once.
        const auto next = Wall::now() + std::chrono::duration_cast<Wall::duration>(frame);
        engine_.Tick(engine_.frameSeconds());
        std::this_thread::sleep_until(next);
    }
}

bool Runner::Handle(const std::string& line, bool echo) {
    if (echo) {
        // Masked looks its target up in the screen last read, so the screen is read, and printed,
        // before the command is echoed.
        frontEnd_.Refresh();
        out_ << "> " << frontEnd_.Masked(line) << "\n";
    }
    const frontend::Outcome outcome = frontEnd_.Execute(line);
    if (!outcome.ok)
        out_ << "error: " << outcome.error << "\n";
    if (outcome.quit)
        return false;
    // Runs after a failed command or a blank line too; a wait of 0 means the command asked for
    // none.
    RunFor(outcome.waitSeconds > 0 ? outcome.waitSeconds : options_.settleSeconds);
    if (outcome.afterWait) {
        outcome.afterWait();
        RunFor(options_.settleSeconds);
    }
    return !Quitting();
}

int Runner::Run(std::istream& in, bool fromTerminal) {
    RunFor(options_.settleSeconds);
    // With the fast option a terminal is read by getline too, so the clock stands still while the
    // player types.
    if (fromTerminal && !options_.fast)
        return RunTerminal();
    std::string line;
    while (!Quitting() && std::getline(in, line))
        if (!Handle(line, !fromTerminal))
            break;
    out_.flush();
    return 0;
}

// At a terminal in real time the client goes on running between the player's lines.
int Runner::RunTerminal() {
    std::string pending;
    char buffer[4096];
    const auto frame = std::chrono::duration<double>(engine_.frameSeconds());
    while (!Quitting()) {
        const auto next = Wall::now() + std::chrono::duration_cast<Wall::duration>(frame);
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (::poll(&input, 1, 0) > 0) {
            const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (count <= 0)
                break; // the terminal closed
            pending.append(buffer, static_cast<std::size_t>(count));
        }
        // One read may bring several lines or part of one; what follows the last newline stays in
        // pending until the rest arrives.
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!Handle(line, false))
                return 0;
        }
        engine_.Tick(engine_.frameSeconds());
        std::this_thread::sleep_until(next);
    }
    return 0;
}

} // namespace app
