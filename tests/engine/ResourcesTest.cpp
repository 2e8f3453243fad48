/*
 * Covers the way from an asset path to its result: a path is resolved inside the assets folder,
 * then read as text, parsed as JSON or turned into a record, while templates build object trees
 * from registered functions. The fixture makes a scratch folder first, then a test world pointed
 * at its assets subfolder, so tests can write files and load them straight away. File failures
 * come back as error values that carry the path; template failures go to the world's log. The
 * refused-path suite plants readable files at the forbidden targets, so a refusal cannot be
 * mistaken for a missing file.
 */
#include "engine/Resources.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Object.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace resources_test {

struct Knight {
    std::string name;
    int health = 0;
};
// Lists the fields that are filled from JSON keys of the same name. Keys outside the list are
// ignored, as the "unknown" array in a test below shows.
RECORD_JSON(Knight, name, health)

} // namespace resources_test

namespace {

namespace fs = std::filesystem;
using engine::Object;
using resources_test::Knight;
using testing_support::TestWorld;
using testing_support::TestWorldOptions;

// A scratch folder per test: <case>/assets is the assets folder, <case>/secret.json lies outside it.
fs::path MakeCaseFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Parameterised tests have slashes in their suite and test names, such as "Paths/..." and
    // ".../Empty". Left in, they would nest folders, so they become underscores.
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    const fs::path folder = fs::path(::testing::TempDir()) / ("orrindale_resources_" + name);
    fs::remove_all(folder);
    fs::create_directories(folder / "assets");
    return folder;
}

TestWorldOptions WithAssets(const fs::path& assets) {
    TestWorldOptions options;
    options.assetsDir = assets.string();
    return options;
}

// Members initialise in the order they are declared, and that order matters: the world needs the
// assets path, and the assets path needs the folder that MakeCaseFolder creates.
struct ResourcesTest : ::testing::Test {
    fs::path folder = MakeCaseFolder();
    fs::path assets = folder / "assets";
    TestWorld world{WithAssets(assets)};
    engine::Resources& resources = world.engine().resources();

    void Write(const fs::path& path, std::string_view text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // Symbolic links are removed as links and not followed.
    void TearDown() override { fs::remove_all(folder); }
};

TEST_F(ResourcesTest, LoadsByPathWithOrWithoutExtension) {
    Write(assets / "Config.json", R"({"level": 3})");
    Write(assets / "Notes.txt", "plain words");
    Write(assets / "Both.json", R"("json")");
    Write(assets / "Both.txt", "text");
    Write(assets / "Characters Data/Knight.json", R"({"name": "Sir Lance", "health": 40})");

    for (const char* path : {"Config", "Config.json"}) {
        auto json = resources.LoadJson(path);
        ASSERT_TRUE(json) << path << ": " << json.error();
        EXPECT_EQ((*json)["level"], 3) << path;
    }
    for (const char* path : {"Notes", "Notes.txt"}) {
        auto text = resources.LoadText(path);
        ASSERT_TRUE(text) << path << ": " << text.error();
        EXPECT_EQ(*text, "plain words") << path;
    }
    // ".json" is tried before ".txt".
    EXPECT_EQ(resources.LoadText("Both").value_or(""), R"("json")");

    auto knight = resources.LoadJson("Characters Data/Knight");
    ASSERT_TRUE(knight) << knight.error();
    EXPECT_EQ((*knight)["name"], "Sir Lance");

    // The error has to name the requested path, since the caller gets no other hint of what
    // failed.
    auto missing = resources.LoadText("Nowhere");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error().find("Nowhere"), std::string::npos) << missing.error();
}

TEST_F(ResourcesTest, PathThatStaysInsideAfterDotDotIsAccepted) {
    Write(assets / "b.json", R"({"inside": true})");
    // The subfolder exists so that the path also works if ".." is followed through the file system
    // and not just cancelled in the text.
    fs::create_directories(assets / "a");
    auto json = resources.LoadJson("a/../b.json");
    ASSERT_TRUE(json) << json.error();
    EXPECT_EQ((*json)["inside"], true);
}

// Stands for the absolute path of the test's assets folder in a case.
const std::string kAssetsPrefix = "<assets>";

struct RefusedPath {
    const char* name;
    std::string path;
};
// GoogleTest finds this by argument-dependent lookup and prints the readable name in failure
// messages instead of the object's raw bytes.
void PrintTo(const RefusedPath& refused, std::ostream* out) {
    *out << refused.name;
}

class ResourcesRefusedPathTest : public ResourcesTest, public ::testing::WithParamInterface<RefusedPath> {
protected:
    void SetUp() override {
        // Every refused path would reach a real file if it were followed.
        Write(folder / "secret.json", R"({"secret": 1})");
        Write(folder / "b.json", R"({"secret": 2})");
        Write(assets / "a/b.json", R"({"secret": 3})");
        Write(assets / "Config.json", R"({"secret": 4})");
        // On POSIX a backslash is an ordinary character, so this is one file in assets with that
        // literal name. The path is refused even though such a file exists.
        Write(assets / "a\\..\\b.json", R"({"secret": 5})");
        Write(folder / "outside/file.json", R"({"secret": 6})");
        // Both links lie inside assets and their paths look harmless as text. Refusing them takes
        // a check of where the link leads, not just of the path's spelling.
        fs::create_symlink(folder / "secret.json", assets / "link.json");
        fs::create_directory_symlink(folder / "outside", assets / "linked");
    }
};

TEST_P(ResourcesRefusedPathTest, IsAnErrorAndReadsNothing) {
    std::string path = GetParam().path;
    // The parameters are built before any fixture exists, and the folder's name depends on the
    // running test, so the real assets path is put in here.
    if (path.starts_with(kAssetsPrefix))
        path.replace(0, kAssetsPrefix.size(), assets.string());
    EXPECT_FALSE(resources.Resolve(path));
    auto text = resources.LoadText(path);
    EXPECT_FALSE(text) << "read: " << text.value_or("");
    EXPECT_FALSE(resources.LoadJson(path));
    EXPECT_FALSE(resources.Load<Knight>(path));
}

// Some cases need their numbers: "a/../../secret" goes one level down and two up, ending beside
// the assets folder. The NUL case is 11 characters, a NUL and 4 more, 16 in all; cut at the NUL by
// a C function it would read Config.json, which exists. An absolute path is refused even when it
// points inside the folder. The last argument turns the names into test names, which have to be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Paths, ResourcesRefusedPathTest,
                         ::testing::Values(RefusedPath{"Empty", ""}, RefusedPath{"Absolute", "/etc/passwd"},
                                           RefusedPath{"AbsoluteInsideTheFolder", kAssetsPrefix + "/Config"},
                                           RefusedPath{"ParentFolder", "../secret"},
                                           RefusedPath{"ClimbsOutOfASubfolder", "a/../../secret"},
                                           RefusedPath{"Backslashes", "a\\..\\b"},
                                           RefusedPath{"EmbeddedNul", std::string("Config.json\0.txt", 16)},
                                           RefusedPath{"SymlinkToAFileOutside", "link"},
                                           RefusedPath{"SymlinkToAFolderOutside", "linked/file"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResourcesTest, MalformedJsonIsAnErrorValue) {
    Write(assets / "Broken.json", R"({"name": )");
    // Reading as text does not parse, so the same file is fine here and fails in the two JSON
    // loads.
    EXPECT_TRUE(resources.LoadText("Broken"));
    auto json = resources.LoadJson("Broken");
    ASSERT_FALSE(json);
    EXPECT_NE(json.error().find("Broken"), std::string::npos) << json.error();
    EXPECT_FALSE(resources.Load<Knight>("Broken"));
}

TEST_F(ResourcesTest, LoadsARecordAndRefusesAWrongTypedField) {
    Write(assets / "Characters Data/Knight.json", R"({"name": "Sir Lance", "health": 40, "unknown": []})");
    Write(assets / "Characters Data/Bad Knight.json", R"({"name": "Sir Bad", "health": "lots"})");

    auto knight = resources.Load<Knight>("Characters Data/Knight");
    ASSERT_TRUE(knight) << knight.error();
    EXPECT_EQ(knight->name, "Sir Lance");
    EXPECT_EQ(knight->health, 40);

    // One field of the wrong type fails the whole load; the caller does not get a Knight with
    // health left at 0.
    auto bad = resources.Load<Knight>("Characters Data/Bad Knight");
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().find("health"), std::string::npos) << bad.error();
    EXPECT_NE(bad.error().find("Characters Data/Bad Knight"), std::string::npos) << bad.error();
}

// Records what its Awake could see of the object the template built.
class Shop : public engine::Behaviour {
public:
    int price = 0;
    // The -1 stands for an Awake that has not run, as distinct from one that saw the price 0.
    int priceAtAwake = -1;
    std::size_t childrenAtAwake = 0;
    void Awake() override {
        priceAtAwake = price;
        childrenAtAwake = gameObject().childCount();
    }
};

TEST_F(ResourcesTest, InstantiateBuildsTheTemplateUnderTheParentBeforeAnyAwake) {
    // The price is set after AddComponent returns, and the children are added later still. An
    // Awake run inside AddComponent would record 0 for both, so waking has to wait until the
    // function has finished.
    resources.RegisterTemplate("UI/Panels/Shop Window", [](Object& root) {
        root.AddComponent<Shop>().price = 25;
        Object& shelf = root.AddChild("Shelf");
        shelf.AddComponent<Shop>().price = 5;
        shelf.AddChild("Item");
    });
    ASSERT_TRUE(resources.HasTemplate("UI/Panels/Shop Window"));
    Object& canvas = Object::Create("Canvas");

    Object* shop = resources.Instantiate("UI/Panels/Shop Window", &canvas);
    ASSERT_NE(shop, nullptr);
    // The object takes the last segment of the template's path as its name.
    EXPECT_EQ(shop->name(), "Shop Window");
    EXPECT_EQ(shop->parent(), &canvas);
    Shop* root = shop->GetComponent<Shop>();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->priceAtAwake, 25);
    EXPECT_EQ(root->childrenAtAwake, 1u);
    Shop* shelf = shop->Find("Shelf")->GetComponent<Shop>();
    EXPECT_EQ(shelf->priceAtAwake, 5);
    EXPECT_EQ(shelf->childrenAtAwake, 1u);

    resources.RegisterTemplate("Coin", [](Object&) {});
    Object* coin = resources.Instantiate("Coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->name(), "Coin");
    EXPECT_EQ(coin->parent(), nullptr);
    EXPECT_TRUE(world.log().entries().empty());
}

TEST_F(ResourcesTest, UnknownTemplateIsNullWithAnError) {
    EXPECT_FALSE(resources.HasTemplate("UI/Missing"));
    EXPECT_EQ(resources.Instantiate("UI/Missing"), nullptr);
    EXPECT_EQ(world.log().Of(engine::LogType::Error, "UI/Missing").size(), 1u);
}

TEST_F(ResourcesTest, TemplateThatThrowsIsLoggedAndLeavesNoConstructionOpen) {
    resources.RegisterTemplate("Broken", [](Object& root) {
        root.AddComponent<Shop>().price = 1;
        throw std::runtime_error("missing sprite");
    });
    Object* broken = resources.Instantiate("Broken");
    // The exception stays inside Instantiate and is logged once. The half-built object is still
    // returned, and its component wakes with the price set before the throw.
    EXPECT_EQ(world.log().Of(engine::LogType::Exception, "missing sprite").size(), 1u);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->GetComponent<Shop>()->priceAtAwake, 1);

    // Objects made afterwards wake at once, as outside any template.
    Shop& later = Object::Create("Later").AddComponent<Shop>();
    EXPECT_TRUE(later.awoken());
}

} // namespace
