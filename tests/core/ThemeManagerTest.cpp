#include "core/ThemeManager.h"
#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/UiBuild.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono;
using game::Theme;
using game::ThemeManager;
using testing::HasSubstr;
using testing_support::TestWorld;

const std::vector<std::string> kSceneSprites{"TownHall", "TownHallRoof", "TownShop", "Arena"};

// The town as its scene would hold it: a hall of two images, a shop and an arena of one each.
struct Town {
    ThemeManager* themes = nullptr;
    std::vector<engine::Image*> images;
    engine::Object* effects = nullptr;

    static Town Build() {
        Town town;
        engine::Object& root = engine::Object::Create("Town");
        town.themes = &root.AddComponent<ThemeManager>();
        town.effects = &root.AddChild("ScreenEffects");
        town.themes->screenVFXParent = town.effects;
        const std::vector<std::vector<std::string>> buildings{
            {"TownHall", "TownHallRoof"}, {"TownShop"}, {"Arena"}};
        for (const auto& sprites : buildings) {
            game::TownBuilding building;
            for (const std::string& sprite : sprites) {
                engine::Image& image = engine::MakeImage(root, sprite, sprite);
                building.visuals.push_back(&image);
                town.images.push_back(&image);
            }
            town.themes->townBuildings.push_back(building);
        }
        return town;
    }
    std::vector<std::string> Sprites() const {
        std::vector<std::string> sprites;
        for (engine::Image* image : images)
            sprites.push_back(image->sprite);
        return sprites;
    }
};

// A game manager holding the season's theme, a town, and the frame in which the town starts.
std::vector<std::string> DressedTown(TestWorld& world, const std::optional<Theme>& theme) {
    auto& manager = engine::Object::Create("GameManager").AddComponent<game::GameManager>();
    if (theme)
        manager.SetThemes(*theme);
    Town town = Town::Build();
    world.engine().RunFrames(1);
    return town.Sprites();
}

std::vector<std::string> Dressed(const std::string& theme) {
    const std::string hall = "TownHall_" + theme;
    return {hall, "TownHallRoof_" + theme, "TownShop_" + theme, "Arena_" + theme};
}

TEST(ThemeManagerTest, DayAndNightSeasonsFollowTheUtcHour) {
    struct Case {
        const char* season;
        int hour;
        int minute;
        const char* theme;
    };
    const Case cases[] = {
        {"Halloween", 5, 59, "HalloweenNight"},
        {"Halloween", 6, 0, "HalloweenDay"},
        {"Halloween", 17, 59, "HalloweenDay"},
        {"Halloween", 18, 0, "HalloweenNight"},
        {"Halloween", 0, 0, "HalloweenNight"},
        {"Eclipse", 12, 0, "HalloweenDay"},
        {"Eclipse", 23, 59, "HalloweenNight"},
        // A season outside the map takes its first theme at any hour.
        {"Harvest", 5, 59, "HalloweenDay"},
        {"Harvest", 20, 0, "HalloweenDay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.season) + " " + std::to_string(c.hour) + ":" + std::to_string(c.minute));
        TestWorld world;
        auto& system = world.engine().clock().system();
        system.SetUtcNow(sys_days{year{2026} / October / 31} + hours{c.hour} + minutes{c.minute});
        system.SetLocalOffset(hours{-10}); // the device's own hour plays no part
        EXPECT_EQ(DressedTown(world, Theme{c.season, {"HalloweenDay", "HalloweenNight"}}), Dressed(c.theme));
        EXPECT_TRUE(world.log().Faults().empty());
    }
}

TEST(ThemeManagerTest, WithoutThemesTheTownKeepsItsLook) {
    for (const std::optional<Theme>& theme :
         {std::optional<Theme>(), std::optional<Theme>(Theme{"Halloween", {}}),
          std::optional<Theme>(Theme{"Harvest", {}})}) {
        TestWorld world;
        EXPECT_EQ(DressedTown(world, theme), kSceneSprites);
        EXPECT_TRUE(world.log().Faults().empty());
    }
}

// Theme files of the test's own, in an assets folder of its own.
struct ThemeFilesTest : ::testing::Test {
    std::filesystem::path assets = MakeAssets();
    TestWorld world{{.assetsDir = assets.string()}};

    static std::filesystem::path MakeAssets() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto dir = std::filesystem::temp_directory_path() /
                         ("orrindale-themes-" + std::string(test->name()) + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "Themes");
        const auto write = [&](const std::string& path, const std::string& text) {
            std::ofstream(dir / path) << text;
        };
        const std::string full = R"({"visuals":["H1","H2"]},{"visuals":["S1"]},{"visuals":["A1"]})";
        write("Themes/Frost.json", R"({"buildings":[)" + full + R"(,{"visuals":["Extra"]}],"screenVFX":""})");
        write("Themes/Snowfall.json", R"({"buildings":[)" + full + R"(],"screenVFX":"Effects/Snow"})");
        write("Themes/Ghost.json", R"({"buildings":[)" + full + R"(],"screenVFX":"Effects/Missing"})");
        write("Themes/ShortHall.json",
              R"({"buildings":[{"visuals":["H1"]},{"visuals":["S1"]},{"visuals":["A1"]}],"screenVFX":""})");
        write("Themes/TwoBuildings.json", R"({"buildings":[{"visuals":["H1","H2"]},{"visuals":["S1"]}]})");
        write("Themes/Broken.json", R"({"buildings":[{"visuals":"H1"}]})");
        write("Themes/NotJson.json", "buildings: H1");
        write("Outside.json", R"({"buildings":[)" + full + R"(],"screenVFX":""})");
        return dir;
    }
    ~ThemeFilesTest() override { std::filesystem::remove_all(assets); }

    // Applies one theme to a new town, the frame after it started with the scene's look.
    std::vector<std::string> Apply(const std::string& name) {
        Town town = Town::Build();
        world.engine().RunFrames(1);
        town.themes->ApplyTheme(name);
        lastTown = town;
        return town.Sprites();
    }
    Town lastTown;
};

TEST_F(ThemeFilesTest, ThemeDressesEveryImageAndLaysItsScreenEffectAtTheOrigin) {
    EXPECT_EQ(Apply("Frost"), (std::vector<std::string>{"H1", "H2", "S1", "A1"})); // extra entries unused
    EXPECT_EQ(lastTown.effects->childCount(), 0u);

    world.engine().resources().RegisterTemplate("Effects/Snow", [](engine::Object& root) {
        root.transform().localPosition = {40, -12, 3};
        root.transform().localEulerAngles = {0, 0, 30};
    });
    EXPECT_EQ(Apply("Snowfall"), (std::vector<std::string>{"H1", "H2", "S1", "A1"}));
    ASSERT_EQ(lastTown.effects->childCount(), 1u);
    const engine::Object& snow = lastTown.effects->child(0);
    EXPECT_EQ(snow.name(), "Snow");
    EXPECT_EQ(snow.transform().localPosition, engine::Vector3{});
    EXPECT_EQ(snow.transform().localEulerAngles, engine::Vector3{});
    EXPECT_TRUE(world.log().Faults().empty());
}

TEST_F(ThemeFilesTest, ThemeThatCannotDressTheWholeTownIsRefusedAndChangesNothing) {
    const char* refused[] = {"Ghost",   "ShortHall", "TwoBuildings", "Broken",
                             "NotJson", "Nowhere",   "../Outside",   "Themes/../Outside",
                             "..",      "",          "Frost/",       "..\\Outside"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        world.log().Clear();
        EXPECT_EQ(Apply(name), kSceneSprites);
        EXPECT_EQ(lastTown.effects->childCount(), 0u);
        ASSERT_EQ(world.log().Faults().size(), 1u);
    }
    EXPECT_THAT(world.log().Faults()[0].message, HasSubstr("Refused theme name"));
}

TEST_F(ThemeFilesTest, DayAndNightSeasonWithOneThemeKeepsTheTown) {
    Town town = Town::Build();
    world.engine().RunFrames(1);
    town.themes->ApplyChangeTheme({"Frost"});
    EXPECT_EQ(town.Sprites(), kSceneSprites);
    EXPECT_EQ(world.log().Faults().size(), 1u);
}

} // namespace
