#pragma once

#include "engine/Engine.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace app {

struct ClientOptions {
    std::filesystem::path dataDir;   // preferences, the log and the device identifier
    std::filesystem::path assetsDir; // the data the client loads by path
    std::string deviceId;            // empty: the one kept in dataDir
    std::string tracePath;           // empty: no journal
    std::string version;
};

// The composition root of a run: the engine on the real clock's data folder, the game's screens and
// the first scene. Tests compose the same pieces in tests/support.
class Client {
public:
    explicit Client(const ClientOptions& options);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    engine::Engine& engine() { return engine_; }
    // Loads the first scene.
    void Start();

    // The device identifier kept in dataDir, made on the first start.
    static std::string DeviceId(const std::filesystem::path& dataDir);

private:
    static engine::EngineOptions EngineOptionsFor(const ClientOptions& options);

    std::FILE* log_ = nullptr;
    engine::Engine engine_;
};

} // namespace app
