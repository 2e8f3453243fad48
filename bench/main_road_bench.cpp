// The whole main road of a new player (scripts/main-road.txt: consent, guest login, the first battle,
// the town), played in process as the executable plays it with --fast: the client composed as in a
// run, its preferences and sandbox in memory, the text front end printing to nowhere. A second case
// reads the screen only when a command comes, which shows what reading it after every frame costs.
#include "app/Client.h"
#include "app/Runner.h"
#include "app/frontend/FrontEnd.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

namespace {

namespace fs = std::filesystem;

// Takes every character and keeps none.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

std::string MainRoad() {
    std::ifstream in(fs::path(ORRINDALE_ASSETS_DIR).parent_path() / "scripts" / "main-road.txt");
    std::ostringstream script;
    script << in.rdbuf();
    return script.str();
}

void BM_MainRoad(benchmark::State& state) {
    const bool readEveryFrame = state.range(0) != 0;
    const std::string script = MainRoad();
    if (script.empty()) {
        state.SkipWithError("scripts/main-road.txt is missing");
        return;
    }
    // The client writes its log and nothing else there.
    const fs::path data = fs::temp_directory_path() / ("orrindale-bench-" + std::to_string(::getpid()));
    fs::create_directories(data);
    NullBuffer nothing;
    std::ostream out(&nothing);
    for (auto _ : state) {
        app::ClientOptions options;
        options.dataDir = data;
        options.assetsDir = ORRINDALE_ASSETS_DIR;
        options.deviceId = "bench-device";
        options.version = ORRINDALE_VERSION;
        options.inMemory = true;
        app::Client client(options);
        frontend::FrontEnd frontEnd(client.engine(), out, readEveryFrame);
        client.Start();
        app::RunnerOptions runOptions;
        runOptions.fast = true;
        app::Runner runner(client.engine(), frontEnd, out, runOptions);
        std::istringstream in(script);
        benchmark::DoNotOptimize(runner.Run(in, false));
    }
    fs::remove_all(data);
    state.SetLabel(readEveryFrame ? "front end reads every frame" : "front end reads at commands only");
}
BENCHMARK(BM_MainRoad)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
