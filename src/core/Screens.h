#pragma once

#include "engine/Resources.h"
#include "engine/SceneManager.h"

#include <string>
#include <string_view>
#include <vector>

namespace game {

// The registry of the game's screens: every scene, panel and interface template under its name, with
// the area that registered it. Each area registers its own screens (battle/Screens.cpp and the like);
// the composition root calls the areas once. A name registered twice keeps its first builder and is
// reported by Duplicates(), naming both areas, so the start can refuse it.
class ScreenRegistry {
public:
    ScreenRegistry(engine::SceneManager& scenes, engine::Resources& resources)
        : sceneManager(scenes), resources(resources) {}
    ScreenRegistry(const ScreenRegistry&) = delete;
    ScreenRegistry& operator=(const ScreenRegistry&) = delete;

    void RegisterScene(std::string_view area, std::string name, engine::SceneBuilder builder);
    void RegisterTemplate(std::string_view area, std::string path, engine::Template build);

    // Loads a registered scene, whole or as a panel; false for a name nobody registered.
    bool Open(std::string_view name, bool additive = false);

    // In the order they were registered.
    const std::vector<std::string>& Scenes() const { return sceneNames; }
    const std::vector<std::string>& Templates() const { return templatePaths; }
    // One line per name registered twice: 'scene "Town" is registered by world and again by battle'.
    const std::vector<std::string>& Duplicates() const { return duplicates; }

private:
    struct Entry {
        std::string name;
        std::string area;
    };
    // True when name is new; otherwise records the duplicate.
    bool Claim(std::vector<Entry>& entries, std::string_view kind, std::string_view area,
               const std::string& name);

    engine::SceneManager& sceneManager;
    engine::Resources& resources;
    std::vector<Entry> sceneEntries;
    std::vector<Entry> templateEntries;
    std::vector<std::string> sceneNames;
    std::vector<std::string> templatePaths;
    std::vector<std::string> duplicates;
};

} // namespace game
