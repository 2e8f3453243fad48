/*
 * Checks how translation tables are loaded, how the current language is chosen and what a lookup
 * gives when a term is absent. One fixture runs on the repository's own tables; the other gives a
 * test its own assets folder, where the test writes JSON first and only then starts the engine,
 * which takes its tables from localization/terms.json. Both fixtures count languageChanged in a
 * member, and the log captured by the test world shows whether a refusal, a failed load or a
 * missing term was reported.
 */
#include "engine/Localization.h"
#include "engine/Engine.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::Localization;
using engine::LogType;
using testing_support::TestWorld;
using testing_support::TestWorldOptions;
using Languages = std::vector<std::string>;

// The repository's own tables, as the game starts with them.
struct LocalizationTest : ::testing::Test {
    TestWorld world;
    // Bound through world, so it must stay declared after it: members are initialised in the order
    // of declaration.
    Localization& localization = world.engine().localization();
    int changes = 0;
    void SetUp() override {
        // Added once the engine is already up, so the count holds only the changes a test makes
        // itself.
        localization.languageChanged.Add([this] { ++changes; });
    }
};

TEST_F(LocalizationTest, StartsWithTheAssetTablesInTheirOrder) {
    EXPECT_EQ(localization.Languages(), (Languages{"English", "French"}));
    EXPECT_EQ(localization.currentLanguage(), "English");
    // In English the text equals the term, which a failed lookup would return too; the French
    // lookups below are what prove that a table is read.
    EXPECT_EQ(localization.Translate("Cancel"), "Cancel");

    EXPECT_TRUE(localization.SetLanguage("French"));
    EXPECT_EQ(localization.Translate("Cancel"), "Annuler");
    EXPECT_EQ(localization.Translate("Accept"), "Accepter");
    EXPECT_EQ(changes, 1);
    // Choosing the language that is already current succeeds but is no change, so the count stays
    // at 1.
    EXPECT_TRUE(localization.SetLanguage("French"));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(world.log().entries().empty());
}

TEST_F(LocalizationTest, ALanguageIsChosenByItsNameOrItsCode) {
    EXPECT_EQ(localization.currentLanguageCode(), "en");
    EXPECT_TRUE(localization.SetLanguage("fr"));
    EXPECT_EQ(localization.currentLanguage(), "French");
    EXPECT_EQ(localization.currentLanguageCode(), "fr");
    // LanguageOf turns a code into a name and passes a name through unchanged, so callers may hold
    // either.
    EXPECT_EQ(localization.LanguageOf("en"), "English");
    EXPECT_EQ(localization.LanguageOf("French"), "French");
    EXPECT_EQ(localization.LanguageOf("de"), "de"); // no such table: the code itself
    // A table without a code goes by its name.
    localization.AddTerm("Welsh", "OK", "Iawn");
    EXPECT_EQ(localization.CodeOf("Welsh"), "Welsh");
    EXPECT_TRUE(localization.SetLanguage("Welsh"));
    EXPECT_EQ(localization.currentLanguageCode(), "Welsh");
}

TEST_F(LocalizationTest, UnknownLanguageIsRefusedWithAWarning) {
    EXPECT_FALSE(localization.SetLanguage("Klingon"));
    EXPECT_FALSE(localization.SetLanguage("english")); // names are exact
    EXPECT_EQ(localization.currentLanguage(), "English");
    EXPECT_EQ(changes, 0);
    // Filtered by the name so that only the first refusal is counted, whatever the second one
    // logs.
    EXPECT_EQ(world.log().Of(LogType::Warning, "Klingon").size(), 1u);
}

TEST_F(LocalizationTest, MissingTextFallsBackToTheDefaultLanguageThenToTheTermWithOneWarningEach) {
    // Put in the default language only, so the French lookup below can succeed only through the
    // fallback.
    localization.AddTerm("English", "Only.English", "Only in English");
    ASSERT_TRUE(localization.SetLanguage("French"));
    EXPECT_EQ(localization.Translate("Only.English"), "Only in English");
    EXPECT_TRUE(world.log().entries().empty());

    EXPECT_EQ(localization.Translate("Nowhere"), "Nowhere");
    EXPECT_EQ(localization.Translate("Nowhere"), "Nowhere");
    EXPECT_EQ(localization.Translate("Also.Nowhere"), "Also.Nowhere");
    // The filter matches part of a message, and "Nowhere" is also in "Also.Nowhere": 2 means one
    // warning for each of the two terms and none for the repeated lookup.
    EXPECT_EQ(world.log().Of(LogType::Warning, "Nowhere").size(), 2u);

    // A term added later is found from then on.
    localization.AddTerm("French", "Nowhere", "Nulle part");
    EXPECT_EQ(localization.Translate("Nowhere"), "Nulle part");
}

// An assets folder of its own per test, with or without a terms file.
struct LocalizationFileTest : ::testing::Test {
    fs::path assets = MakeAssets();
    // Empty until Start(), because the engine reads the terms file while it is being built and the
    // test has to write that file first.
    std::optional<TestWorld> world;
    int changes = 0;

    static fs::path MakeAssets() {
        // The test's name keeps the folders of different tests apart. GoogleTest builds the
        // fixture while its test is current, so the info is available in a member initialiser.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const fs::path folder =
            fs::path(::testing::TempDir()) / ("orrindale_localization_" + std::string(info->name()));
        // Clears what an earlier run left; otherwise an old terms.json would be loaded by the test
        // that expects none.
        fs::remove_all(folder);
        fs::create_directories(folder / "localization");
        return folder;
    }
    void Write(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the text is on file
        // before a load reads it.
        std::ofstream(assets / "localization" / name) << text;
    }
    // Call after the Write() of terms.json. The listener is added after start-up, so the engine's
    // first choice of language is not counted.
    Localization& Start() {
        TestWorldOptions options;
        options.assetsDir = assets.string();
        world.emplace(options);
        Localization& localization = world->engine().localization();
        localization.languageChanged.Add([this] { ++changes; });
        return localization;
    }
};

// Zulu stands before Afrikaans on purpose: tables kept in sorted order would swap them and give
// another default.
TEST_F(LocalizationFileTest, LanguagesKeepTheFileOrderAndTheFirstIsTheDefault) {
    Write("terms.json",
          R"({"Zulu": {"Hello": "Sawubona"}, "Afrikaans": {"Hello": "Hallo", "Bye": "Totsiens"}})");
    Localization& localization = Start();
    EXPECT_EQ(localization.Languages(), (Languages{"Zulu", "Afrikaans"}));
    EXPECT_EQ(localization.currentLanguage(), "Zulu");
    // Afrikaans has this term, but the fallback looks only in the default language, here Zulu
    // itself, and then returns the term.
    EXPECT_EQ(localization.Translate("Bye"), "Bye");
    ASSERT_TRUE(localization.SetLanguage("Afrikaans"));
    EXPECT_EQ(localization.Translate("Bye"), "Totsiens");

    // Loading other tables keeps the current language when they have it, else takes their default.
    Write("more.json", R"({"Basque": {"Hello": "Kaixo"}, "Afrikaans": {"Hello": "Goeie dag"}})");
    // The path is relative to the assets folder and leaves out the .json ending.
    EXPECT_TRUE(localization.Load("localization/more"));
    EXPECT_EQ(localization.currentLanguage(), "Afrikaans");
    EXPECT_EQ(localization.Translate("Hello"), "Goeie dag");
    EXPECT_EQ(localization.Translate("Bye"), "Bye"); // replaced, not merged
    Write("other.json", R"({"Welsh": {"Hello": "Helo"}})");
    // Drops the change counted for SetLanguage above, so the last check sees the second load
    // alone.
    changes = 0;
    EXPECT_TRUE(localization.Load("localization/other"));
    // The new tables have no Afrikaans, so their first language takes over, and that counts as one
    // change.
    EXPECT_EQ(localization.currentLanguage(), "Welsh");
    EXPECT_EQ(changes, 1);
}

TEST_F(LocalizationFileTest, MissingOrMalformedFileIsLoggedAndLeavesTheTables) {
    Write("terms.json", R"({"English": {"OK": "OK"}, "French": {"OK": "D'accord"}})");
    Localization& localization = Start();
    ASSERT_TRUE(localization.SetLanguage("French"));
    // The cases fail at ever deeper levels: no file, broken JSON, a wrong top level, a wrong
    // language value, a wrong text. The last has a valid English table before the bad French one,
    // so a load that applied entries as it read them would be caught.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"missing", ""},
        {"not_json", R"({"English": {"OK": )"},
        {"array", R"([{"English": {"OK": "OK"}}])"},
        {"language_not_object", R"({"English": ["OK"]})"},
        {"text_not_string", R"({"English": {"OK": "OK"}, "French": {"OK": 1}})"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // The "missing" case writes nothing, so its file really is absent.
        if (!text.empty())
            Write(name + ".json", text);
        // Without this the errors would add up over the cases and the count of 1 would hold for
        // the first only.
        world->log().Clear();
        EXPECT_FALSE(localization.Load("localization/" + name));
        EXPECT_EQ(world->log().Of(LogType::Error, "Localization not loaded").size(), 1u);
        EXPECT_EQ(localization.Languages(), (Languages{"English", "French"}));
        EXPECT_EQ(localization.currentLanguage(), "French");
        EXPECT_EQ(localization.Translate("OK"), "D'accord");
    }
    // The one change is the SetLanguage at the top; the five failed loads raise none.
    EXPECT_EQ(changes, 1);
}

TEST_F(LocalizationFileTest, WithoutAFileStartsEmptyAndQuietlyAndAddTermBuildsTables) {
    Localization& localization = Start();
    EXPECT_TRUE(localization.Languages().empty());
    EXPECT_EQ(localization.currentLanguage(), "");
    EXPECT_TRUE(world->log().entries().empty());

    localization.AddTerm("German", "OK", "Gut");
    localization.AddTerm("English", "OK", "OK");
    // Adding a term again replaces its text, and the language keeps its place in the list.
    localization.AddTerm("German", "OK", "Okay");
    EXPECT_EQ(localization.Languages(), (Languages{"German", "English"}));
    EXPECT_EQ(localization.currentLanguage(), "German");
    // The first term added to empty tables makes its language current, which is the single change;
    // adding English afterwards leaves German in place.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(localization.Translate("OK"), "Okay");
}

} // namespace
