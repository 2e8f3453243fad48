/*
 * Picks a theme name at start and swaps the town's sprites to match. Start looks the season up in
 * themeUpdate and ends in either ApplyChangeTheme, which chooses by the hour, or
 * ApplyNormalEventTheme, which takes the first name; both pass their choice to ApplyTheme. That
 * method checks the name, loads the resource and lets Covers compare it with the town before the
 * scene is changed, so townBuildings must be filled before Start runs.
 */
#include "core/ThemeManager.h"

#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"

#include <chrono>

namespace game {

using engine::Log;

namespace {

// The server clock when there is one, so a phone with a wrong clock still gets the right half of the day.
engine::UtcTime UtcNow() {
    if (GameManager* manager = GameManager::Instance())
        return manager->serverTime;
    return engine::Engine::Current().clock().system().UtcNow();
}

int UtcHour(engine::UtcTime time) {
    // Taking off the start of the day leaves the time of day, and the cast below drops the
    // minutes: 17:59:59 gives 17, which is still day.
    const auto sinceMidnight = time - std::chrono::floor<std::chrono::days>(time);
    return static_cast<int>(std::chrono::duration_cast<std::chrono::hours>(sinceMidnight).count());
}

} // namespace

void ThemeManager::Start() {
    const ThemeAction dayAndNight = engine::Wire(this, &ThemeManager::ApplyChangeTheme);
    // A season listed here needs both a day and a night theme; one that is not listed gets its
    // first theme.
    themeUpdate = {{"Halloween", dayAndNight}, {"Eclipse", dayAndNight}};

    GameManager* manager = GameManager::Instance();
    // With no manager, no theme data or an empty list, the scene is left as it is.
    if (!manager || !manager->GetThemes() || manager->GetThemes()->themes.empty())
        return;
    const Theme theme = *manager->GetThemes();
    if (const auto action = themeUpdate.find(theme.season); action != themeUpdate.end())
        action->second(theme.themes);
    else
        ApplyNormalEventTheme(theme.themes);
}

std::size_t ThemeManager::DayOrNightIndex(int utcHour) {
    // The day's first hour is included and the night's first hour ends it: 5 gives 1, 6 and 17
    // give 0, 18 gives 1.
    return utcHour >= kDayStartHour && utcHour < kNightStartHour ? 0 : 1;
}

void ThemeManager::ApplyNormalEventTheme(const std::vector<std::string>& themes) {
    if (!themes.empty())
        ApplyTheme(themes.front());
}

void ThemeManager::ApplyChangeTheme(const std::vector<std::string>& themes) {
    if (themes.size() < 2) {
        Log::Failure(
            "A day-and-night season needs a day and a night theme, it lists {}; the town keeps its look",
            themes.size());
        return;
    }
    ApplyTheme(themes[DayOrNightIndex(UtcHour(UtcNow()))]);
}

bool ThemeManager::PlainThemeName(std::string_view name) {
    // The length 3 is spelled out because the set ends in a NUL character, where a view made from
    // the bare literal would stop.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool ThemeManager::Covers(const TownTheme& theme, const std::string& themeName) const {
    // Only a shortage is refused; extra buildings or sprites are ignored. ApplyTheme indexes the
    // theme by the town's own counts, so it relies on these checks to stay in range.
    if (theme.buildings.size() < townBuildings.size()) {
        Log::Failure("Theme \"{}\" dresses {} buildings, the town has {}; the town keeps its look", themeName,
                     theme.buildings.size(), townBuildings.size());
        return false;
    }
    for (std::size_t i = 0; i < townBuildings.size(); ++i) {
        if (theme.buildings[i].visuals.size() < townBuildings[i].visuals.size()) {
            Log::Failure(
                "Theme \"{}\" has {} sprites for building {}, which has {} images; the town keeps its look",
                themeName, theme.buildings[i].visuals.size(), i, townBuildings[i].visuals.size());
            return false;
        }
    }
    auto& resources = engine::Engine::Current().resources();
    if (!theme.screenVFX.empty() && !resources.HasTemplate(theme.screenVFX)) {
        Log::Failure(
            "Theme \"{}\" names the screen effect \"{}\", which does not exist; the town keeps its look",
            themeName, theme.screenVFX);
        return false;
    }
    return true;
}

void ThemeManager::ApplyTheme(const std::string& themeName) {
    // The name comes from title data: it may only name a file of the themes folder.
    if (!PlainThemeName(themeName)) {
        Log::Failure("Refused theme name \"{}\": a theme is a file of {}", themeName, kThemesFolder);
        return;
    }
    auto& resources = engine::Engine::Current().resources();
    auto theme = resources.Load<TownTheme>(kThemesFolder + themeName);
    if (!theme) {
        Log::Failure("Theme \"{}\" could not be loaded: {}", themeName, theme.error());
        return;
    }
    // All or nothing: a half-dressed town would mix two seasons.
    if (!Covers(*theme, themeName))
        return;
    for (std::size_t i = 0; i < townBuildings.size(); ++i) {
        const auto& images = townBuildings[i].visuals;
        // An image whose handle is empty is skipped but keeps its place, so sprite j still belongs
        // to image j.
        for (std::size_t j = 0; j < images.size(); ++j)
            if (engine::Image* image = images[j].Get())
                image->sprite = theme->buildings[i].visuals[j];
    }
    if (theme->screenVFX.empty())
        return;
    if (engine::Object* effect = resources.Instantiate(theme->screenVFX, screenVFXParent.Get())) {
        effect->transform().localPosition = {};
        effect->transform().localEulerAngles = {};
    }
}

} // namespace game
