/*
 * Exercises a store of ints, floats and strings kept in an SQLite file, mostly by writing through
 * one Prefs object, letting it close and reading through a new one on the same path. The fixture
 * supplies a database path whose folders do not exist yet and wipes them before and after the
 * test. Tests that need no file pass an empty path or ":memory:", where values end with the
 * object. The failure tests capture stderr around the failing calls, then check that the log names
 * the path and that reads still answer from memory.
 */
#include "engine/Prefs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Floats are compared by bit pattern because == is wrong at both ends here: it calls -0.0f and
// 0.0f equal although their bits are 0x80000000 and 0, and it calls a NaN unequal to itself.
std::uint32_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so compare the result with expected non-empty content.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The parent folder has to exist already, since ofstream creates files but no folders. An existing
// file is truncated.
void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Each test gets its own folder, named after it, which the test removes again.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) / (std::string("PrefsTest_") + info->name());
        // A run that was aborted may have left its database behind, and its old values would show
        // up as set keys.
        fs::remove_all(dir_);
        // The store creates the missing folder itself.
        file_ = dir_ / "nested" / "prefs.db";
    }
    // Runs after the test body has returned, so the stores declared there have closed their
    // database before the files go.
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    fs::path file_;
};

TEST_F(PrefsTest, ValuesOfEachTypeOutlastReopening) {
    const std::vector<int> ints = {0, 1, -1, std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max()};
    // These are values that a detour through decimal text or a careless conversion would change.
    // NaN is the hardest: SQLite turns a NaN bound as a double into NULL, yet the same bits have
    // to come back.
    const std::vector<float> floats = {0.1f,
                                       -0.0f,
                                       1.0f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::lowest(),
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN()};
    // The length 10 is given because the const char* constructor would stop at the NUL and store
    // just "nul".
    const std::vector<std::string> strings = {
        "", "plain", "it's \"quoted\"", "Zoë 名前 🎲", std::string("nul\0inside", 10), "line\nbreak\ttab"};
    {
        Prefs prefs(file_.string());
        // A store that fell back to memory would also answer reads, so the test stops here unless
        // the file is really in use.
        ASSERT_TRUE(prefs.durable());
        for (std::size_t i = 0; i < ints.size(); ++i)
            prefs.SetInt("int" + std::to_string(i), ints[i]);
        for (std::size_t i = 0; i < floats.size(); ++i)
            prefs.SetFloat("float" + std::to_string(i), floats[i]);
        for (std::size_t i = 0; i < strings.size(); ++i)
            prefs.SetString("string" + std::to_string(i), strings[i]);

        // Written through: a second store on the same file sees the values before the first one closes.
        Prefs other(file_.string());
        // The defaults 7 and "default" differ from the stored 0 and "", so a key that was not
        // found cannot pass for a stored zero or empty value.
        EXPECT_EQ(other.GetInt("int0", 7), 0);
        EXPECT_EQ(other.GetString("string0", "default"), "");
    }

    // The first two stores closed at the brace above, so what is read from here on comes from the
    // file.
    Prefs reopened(file_.string());
    ASSERT_TRUE(reopened.durable());
    for (std::size_t i = 0; i < ints.size(); ++i)
        EXPECT_EQ(reopened.GetInt("int" + std::to_string(i), 42), ints[i]) << i;
    for (std::size_t i = 0; i < floats.size(); ++i)
        EXPECT_EQ(Bits(reopened.GetFloat("float" + std::to_string(i), 42.0f)), Bits(floats[i])) << i;
    for (std::size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(reopened.GetString("string" + std::to_string(i), "default"), strings[i]) << i;
}

TEST_F(PrefsTest, OverwriteDeleteAndDeleteAllOutlastReopening) {
    {
        Prefs prefs(file_.string());
        prefs.SetInt("SoundSetting", 1);
        prefs.SetString("SoundSetting", "loud"); // the last write decides the type
        prefs.SetFloat("volume", 0.5f);
        prefs.SetFloat("volume", 0.25f);
        prefs.SetInt("Privacy", 1);
        prefs.SetString("username", "ada");
        prefs.DeleteKey("username");
        prefs.DeleteKey("never-set"); // deleting an absent key is harmless
        prefs.Save();
    }
    {
        Prefs prefs(file_.string());
        // The string write replaced the int 1 under the same key, so the int getter finds another
        // type and gives its default.
        EXPECT_EQ(prefs.GetInt("SoundSetting", -1), -1);
        EXPECT_EQ(prefs.GetString("SoundSetting"), "loud");
        // 0.25f is exact in binary, so plain equality is enough, and it differs from the
        // overwritten 0.5f.
        EXPECT_EQ(prefs.GetFloat("volume"), 0.25f);
        EXPECT_EQ(prefs.GetInt("Privacy"), 1);
        EXPECT_FALSE(prefs.HasKey("username"));
        EXPECT_EQ(prefs.GetString("username", "guest"), "guest");

        prefs.DeleteAll();
        EXPECT_FALSE(prefs.HasKey("Privacy"));
        prefs.SetString("PlayerPlayfabID", "ABC123"); // a write after DeleteAll stays
    }
    // A third opening shows that DeleteAll reached the file and did not merely empty the values in
    // memory.
    Prefs prefs(file_.string());
    EXPECT_FALSE(prefs.HasKey("SoundSetting"));
    EXPECT_FALSE(prefs.HasKey("volume"));
    EXPECT_FALSE(prefs.HasKey("Privacy"));
    EXPECT_EQ(prefs.GetString("PlayerPlayfabID"), "ABC123");
}

TEST(PrefsMemoryTest, AbsentKeysAndOtherTypesGiveTheDefault) {
    Prefs prefs("");
    // Without a second argument the defaults are 0, 0.0f and the empty string.
    EXPECT_EQ(prefs.GetInt("Privacy"), 0);
    EXPECT_EQ(prefs.GetInt("Privacy", 5), 5);
    EXPECT_EQ(prefs.GetFloat("volume"), 0.0f);
    EXPECT_EQ(prefs.GetFloat("volume", 0.75f), 0.75f);
    EXPECT_EQ(prefs.GetString("username"), "");
    EXPECT_EQ(prefs.GetString("username", "guest"), "guest");
    EXPECT_FALSE(prefs.HasKey("Privacy"));

    prefs.SetInt("int", 3);
    prefs.SetFloat("float", 2.5f);
    prefs.SetString("string", "7"); // looks like a number, but is a string
    prefs.SetString("empty", "");

    // A row holds what the three getters return for one key. For example, "string" holds the text
    // "7", so GetInt gives -1 and not 7: nothing is converted.
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
    };
    // Only the getter of the stored type sees the value; the default for the others is -1, -1.5f, "none".
    const Case cases[] = {
        {"int", 3, -1.5f, "none"},
        {"float", -1, 2.5f, "none"},
        {"string", -1, -1.5f, "7"},
        {"empty", -1, -1.5f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(prefs.HasKey(c.key));
        EXPECT_EQ(prefs.GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(prefs.GetFloat(c.key, -1.5f), c.asFloat);
        EXPECT_EQ(prefs.GetString(c.key, "none"), c.asString);
    }
}

TEST_F(PrefsTest, HostileKeysAndValuesAreStoredVerbatim) {
    const std::vector<std::string> texts = {
        "a'); DROP TABLE prefs;--", "\" OR 1=1 --", "%s%n{}", "?1", "", "x' || 'y", "\xff\xfe not UTF-8",
    };
    {
        Prefs prefs(file_.string());
        prefs.SetInt("before", 1);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // The text serves as key and as value, so both have to reach SQLite as bound data.
            // Spliced into a statement, the first text would close the literal and drop the table.
            // The entries are distinct, so no key overwrites another, and the empty string counts
            // as a key too.
            prefs.SetString(texts[i], texts[i]);
            prefs.SetString("value" + std::to_string(i), texts[i]);
        }
        prefs.SetInt("after", 2);
        // As part of a DELETE statement's text this would make the condition true for each row; as
        // a key it is simply absent. The reads below would then find nothing.
        prefs.DeleteKey("a' OR '1'='1"); // must not match every key
    }
    Prefs prefs(file_.string());
    EXPECT_EQ(prefs.GetInt("before"), 1);
    EXPECT_EQ(prefs.GetInt("after"), 2);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(prefs.GetString(texts[i], "missing"), texts[i]) << i;
        EXPECT_EQ(prefs.GetString("value" + std::to_string(i), "missing"), texts[i]) << i;
    }
}

TEST(PrefsMemoryTest, InMemoryStoreIsNotDurable) {
    for (const char* path : {"", ":memory:"}) {
        SCOPED_TRACE(path);
        ::testing::internal::CaptureStderr();
        {
            Prefs prefs(path);
            EXPECT_FALSE(prefs.durable());
            prefs.SetInt("Privacy", 1);
            EXPECT_EQ(prefs.GetInt("Privacy"), 1);
            prefs.Save();
        }
        // A new store on the same path starts empty, so in-memory values are not shared between
        // objects.
        EXPECT_EQ(Prefs(path).GetInt("Privacy", -1), -1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), ""); // asking for memory is not an error
        // The name must not be taken for an ordinary file and created in the working directory.
        EXPECT_FALSE(fs::exists(":memory:"));
    }
}

TEST_F(PrefsTest, UnopenablePathFallsBackToMemoryAndLogsThePath) {
    fs::create_directories(dir_ / "folder");
    WriteFile(dir_ / "plain-file", "not a folder");
    struct Case {
        const char* name;
        fs::path path;
    };
    // The first path exists but is a folder, which SQLite cannot open as a database. The second
    // needs a folder below a plain file, so creating the missing folders fails before any database
    // is opened.
    const Case cases[] = {
        {"path is a folder", dir_ / "folder"},
        {"parent is a file", dir_ / "plain-file" / "sub" / "prefs.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStderr();
        Prefs prefs(c.path.string());
        // The capture ends right after construction, so the error has to be logged by the
        // constructor and not by a later write.
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_THAT(log, HasSubstr("[Error]"));
        EXPECT_THAT(log, HasSubstr(c.path.string()));
        EXPECT_FALSE(prefs.durable());

        // The game keeps running on the in-memory values.
        prefs.SetString("username", "ada");
        EXPECT_EQ(prefs.GetString("username"), "ada");
        prefs.DeleteKey("username");
        EXPECT_FALSE(prefs.HasKey("username"));
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
    EXPECT_EQ(ReadFile(dir_ / "plain-file"), "not a folder");
}

TEST_F(PrefsTest, CorruptFileFallsBackToMemoryAndIsLeftInPlace) {
    fs::create_directories(file_.parent_path());
    // SQLite reads the header when a statement first needs the file, so sqlite3_open alone
    // succeeds on these bytes. The constructor has to touch the content to notice, as durable() is
    // already false before any write.
    const std::string garbage(8192, 'x');
    WriteFile(file_, garbage);

    ::testing::internal::CaptureStderr();
    {
        Prefs prefs(file_.string());
        EXPECT_FALSE(prefs.durable());
        prefs.SetInt("Privacy", 1);
        EXPECT_EQ(prefs.GetInt("Privacy"), 1);
        // Clearing and saving after the fallback must act on memory alone; the file is compared
        // byte for byte below, after the store has closed.
        prefs.DeleteAll();
        prefs.Save();
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("[Error]"));
    EXPECT_THAT(log, HasSubstr(file_.string()));
    EXPECT_EQ(ReadFile(file_), garbage);
}

// Another connection holding the file's lock makes the store's writes fail, as a second game instance would.
TEST_F(PrefsTest, FailedWriteKeepsTheCachedValueAndSaveWritesItLater) {
    Prefs prefs(file_.string());
    ASSERT_TRUE(prefs.durable());
    // These two writes go through before the lock is taken, so the file holds 0 and 2 while the
    // later changes are pending.
    prefs.SetInt("Privacy", 0);
    prefs.SetInt("SoundSetting", 2);

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file_.string().c_str(), &raw), SQLITE_OK);
    // Closing the connection rolls back its open transaction, so the lock is also released when an
    // ASSERT leaves the test early.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> locker(raw, &sqlite3_close);
    // EXCLUSIVE takes the lock at once, whereas a plain BEGIN would wait for the first statement
    // and block nobody.
    ASSERT_EQ(sqlite3_exec(locker.get(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    ::testing::internal::CaptureStderr();
    prefs.SetInt("Privacy", 1);
    prefs.SetString("username", "ada");
    prefs.DeleteKey("SoundSetting");
    prefs.Save(); // still locked: the retry fails too, and the values stay cached
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("[Error]"));
    EXPECT_THAT(log, HasSubstr(file_.string()));
    EXPECT_EQ(prefs.GetInt("Privacy"), 1);
    EXPECT_EQ(prefs.GetString("username"), "ada");
    EXPECT_FALSE(prefs.HasKey("SoundSetting"));

    ASSERT_EQ(sqlite3_exec(locker.get(), "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    // Three kinds of change are pending: an overwrite, a new key and a deletion. The deletion has
    // to be remembered as well, or SoundSetting would come back from the file with its old 2.
    prefs.Save();
    Prefs reopened(file_.string());
    EXPECT_EQ(reopened.GetInt("Privacy"), 1);
    EXPECT_EQ(reopened.GetString("username"), "ada");
    EXPECT_FALSE(reopened.HasKey("SoundSetting"));
}

} // namespace
} // namespace engine
