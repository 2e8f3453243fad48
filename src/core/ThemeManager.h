#pragma once

#include "engine/Behaviour.h"
#include "engine/Handle.h"
#include "engine/Json.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Image;
class Object;
} // namespace engine

namespace game {

// The season's dress of the town, title data "Theme": the season's name and its theme names (for a
// day-and-night season: the day theme, then the night theme).
struct Theme {
    std::string season;
    std::vector<std::string> themes;
    bool operator==(const Theme&) const = default;
};
RECORD_JSON(Theme, season, themes)

// One town building's look: its visuals (images in the scene, sprite names in a theme), in the order a
// theme dresses them, and its own effect object, which themes leave alone.
template <class T> struct Building {
    std::vector<T> visuals;
    engine::Handle<engine::Object> vfx;
};

// The sprites of one town building in a theme: sprite j dresses the building's image j.
using BuildingVisuals = Building<std::string>;
RECORD_JSON(BuildingVisuals, visuals)

// A theme resource, "Themes/<name>" (assets/Themes/<name>.json): entry i dresses town building i;
// screenVFX is the path of a template laid over the screen, or "" for none.
struct TownTheme {
    std::vector<BuildingVisuals> buildings;
    std::string screenVFX;
};
RECORD_JSON(TownTheme, buildings, screenVFX)

// One building of the town scene: its images, in the order a theme's sprites dress them.
using TownBuilding = Building<engine::Handle<engine::Image>>;

// Dresses the town for the season when the town scene starts. Day-and-night seasons take the day theme
// from 06:00 to 17:59 UTC and the night theme otherwise, chosen once per start; other seasons take their
// first theme. A theme that cannot be loaded, that names a path, or that does not cover every building
// and image of the town is refused with a logged error, and the town keeps the look the scene gave it.
class ThemeManager : public engine::Behaviour {
public:
    using ThemeAction = std::function<void(const std::vector<std::string>& themes)>;

    static constexpr const char* kThemesFolder = "Themes/";
    static constexpr int kDayStartHour = 6;
    static constexpr int kNightStartHour = 18;

    std::vector<TownBuilding> townBuildings;
    engine::Handle<engine::Object> screenVFXParent;
    std::map<std::string, ThemeAction, std::less<>> themeUpdate;

    void Start() override;

    void ApplyTheme(const std::string& themeName);
    void ApplyNormalEventTheme(const std::vector<std::string>& themes);
    void ApplyChangeTheme(const std::vector<std::string>& themes);

    // The index of themes a day-and-night season uses at this UTC hour (0 to 23).
    static std::size_t DayOrNightIndex(int utcHour);
    // A theme name is a file name under Themes/: no folders, nothing that climbs out.
    static bool PlainThemeName(std::string_view name);

private:
    bool Covers(const TownTheme& theme, const std::string& themeName) const;
};

} // namespace game
