/*
 * Puts a name check in front of the engine's scene and template registration. Both register
 * methods go through Claim, and only a name it accepts reaches the engine. Opening consults the
 * scene names gathered this way, so a name known only as a template is refused.
 */
#include "core/Screens.h"

#include <algorithm>
#include <fmt/format.h>

namespace game {

bool ScreenRegistry::Claim(std::vector<Entry>& entries, std::string_view kind, std::string_view area,
                           const std::string& name) {
    // Scenes and templates pass separate lists, so one name may serve as both without counting as
    // a duplicate.
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.name == name; });
    if (found != entries.end()) {
        duplicates.push_back(
            fmt::format("{} \"{}\" is registered by {} and again by {}", kind, name, found->area, area));
        return false;
    }
    entries.push_back({name, std::string(area)});
    return true;
}

void ScreenRegistry::RegisterScene(std::string_view area, std::string name, engine::SceneBuilder builder) {
    if (!Claim(sceneEntries, "scene", area, name))
        return;
    // The name is copied here before the next line moves it away.
    sceneNames.push_back(name);
    sceneManager.Register(std::move(name), std::move(builder));
}

void ScreenRegistry::RegisterTemplate(std::string_view area, std::string path, engine::Template build) {
    if (!Claim(templateEntries, "template", area, path))
        return;
    templatePaths.push_back(path);
    resources.RegisterTemplate(std::move(path), std::move(build));
}

bool ScreenRegistry::Open(std::string_view name, bool additive) {
    if (std::find(sceneNames.begin(), sceneNames.end(), name) == sceneNames.end())
        return false;
    sceneManager.LoadScene(name, additive ? engine::LoadSceneMode::Additive : engine::LoadSceneMode::Single);
    return true;
}

} // namespace game
