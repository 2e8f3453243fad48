#pragma once

#include <string>
#include <vector>

namespace engine {
class Resources;
class SceneManager;
} // namespace engine

namespace game {

// Registers every scene, panel and interface template of the game under its name. Each area adds its
// screens here as they are built; one test opens them all.
void RegisterScreens(engine::SceneManager& scenes, engine::Resources& resources);

// The templates RegisterScreens registered.
const std::vector<std::string>& RegisteredTemplates();

} // namespace game
