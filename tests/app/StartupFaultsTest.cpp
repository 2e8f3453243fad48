// What goes wrong while the client is being built is never lost: each fault of the data folder and of
// the sandbox's content is named, cause and consequence in one line, in client.log and on standard error,
// and the file at fault is left byte for byte as it was. The device identifier is written whole or the
// start stops.
#include "app/Client.h"
#include "sandbox/backend/SandboxContent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The one line of text that holds every part, or "" when no line does.
std::string LineWithAll(const std::string& text, const std::vector<std::string>& parts) {
    for (const std::string& line : Lines(text)) {
        bool all = true;
        for (const std::string& part : parts)
            all = all && line.find(part) != std::string::npos;
        if (all)
            return line;
    }
    return "";
}

// Sets or clears the immutable flag, which holds even for root; false where the file system has none.
bool SetImmutable(const fs::path& file, bool on) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

struct Started {
    std::string errors;  // standard error
    std::string log;     // client.log
    std::string failure; // Client::startFailure
};

struct StartupFaultsTest : testing::Test {
    fs::path folder =
        fs::path(testing::TempDir()) /
        ("orrindale-startup-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
         "-" + std::to_string(::getpid()));
    fs::path data = folder / "data";
    fs::path backendFile = data / "sandbox" / "backend.sqlite3";
    std::vector<fs::path> immutable;

    void SetUp() override {
        fs::remove_all(folder);
        fs::create_directories(data);
    }
    void TearDown() override {
        for (const fs::path& file : immutable)
            SetImmutable(file, false);
        std::error_code error;
        fs::permissions(backendFile, fs::perms::owner_read | fs::perms::owner_write, error);
        fs::remove_all(folder, error);
    }

    app::ClientOptions Options() const {
        app::ClientOptions options;
        options.dataDir = data;
        options.assetsDir = ORRINDALE_ASSETS_DIR;
        options.version = ORRINDALE_VERSION;
        return options;
    }

    // Builds and starts a client on options, runs a few frames and ends it.
    Started Start(const app::ClientOptions& options) {
        Started started;
        testing::internal::CaptureStderr();
        {
            app::Client client(options);
            started.failure = client.startFailure();
            if (started.failure.empty()) {
                client.Start();
                client.engine().RunFrames(3);
            }
        }
        started.errors = testing::internal::GetCapturedStderr();
        started.log = ReadFile(data / "client.log");
        return started;
    }

    // Each part stands in one line of standard error and in one line of client.log.
    static void ExpectNamed(const Started& started, const std::vector<std::string>& parts) {
        EXPECT_NE(LineWithAll(started.errors, parts), "") << "standard error:\n" << started.errors;
        EXPECT_NE(LineWithAll(started.log, parts), "") << "client.log:\n" << started.log;
    }
};

TEST_F(StartupFaultsTest, EachFaultOfTheStartIsNamedInTheLogAndOnStandardErrorAndItsFileLeftAsItWas) {
    const std::string garbage = std::string(4096, 'x');
    struct Case {
        const char* what;
        // Prepares the folder; returns the file that must stay as it was.
        std::function<fs::path(StartupFaultsTest&, app::ClientOptions&)> prepare;
        std::vector<std::string> named; // in one line
    };
    const Case cases[] = {
        {"corrupt preferences",
         [&](StartupFaultsTest& t, app::ClientOptions&) {
             WriteFile(t.data / "prefs.sqlite3", garbage);
             return t.data / "prefs.sqlite3";
         },
         {"preferences could not be read", "file is not a database",
          "kept in memory for this run; the file is left as it is"}},
        {"corrupt sandbox file",
         [&](StartupFaultsTest& t, app::ClientOptions&) {
             WriteFile(t.backendFile, garbage);
             return t.backendFile;
         },
         {"the sandbox's accounts", "file is not a database",
          "kept in memory for this run; the file is left as it is"}},
        {"bad section of --sandbox",
         [&](StartupFaultsTest& t, app::ClientOptions& options) {
             const fs::path file = t.folder / "seed.json";
             WriteFile(file, R"({"titleData": ["not", "an", "object"], "currencies": 7})");
             options.sandboxContent = sandbox::SandboxContent::FromFile(file).value();
             return file;
         },
         {"\"currencies\" is not", "ignored"}},
        {"missing assets/sandbox",
         [&](StartupFaultsTest& t, app::ClientOptions& options) {
             const fs::path assets = t.folder / "assets";
             fs::copy(ORRINDALE_ASSETS_DIR, assets, fs::copy_options::recursive);
             fs::remove_all(assets / "sandbox");
             options.assetsDir = assets;
             return assets / "Actions.json";
         },
         {"the sandbox's content could not be read", "no content folder", "starts without"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        app::ClientOptions options = Options();
        const fs::path file = c.prepare(*this, options);
        const std::string before = ReadFile(file);
        const Started started = Start(options);
        EXPECT_EQ(started.failure, "");
        ExpectNamed(started, c.named);
        EXPECT_EQ(ReadFile(file), before);
    }
    // The bad section's other fault is named on a line of its own.
    TearDown();
    SetUp();
    app::ClientOptions options = Options();
    cases[2].prepare(*this, options);
    ExpectNamed(Start(options), {"\"titleData\" is not an object", "ignored"});
}

TEST_F(StartupFaultsTest, AReadOnlySandboxFileIsNamedAndLeftAsItWas) {
    ASSERT_EQ(Start(Options()).failure, ""); // a sandbox file as a first start leaves it
    ASSERT_TRUE(fs::exists(backendFile));
    fs::permissions(backendFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (::access(backendFile.c_str(), W_OK) == 0) { // root: only the immutable flag holds
        if (!SetImmutable(backendFile, true))
            GTEST_SKIP() << "the file system cannot make a file read-only for this user";
        immutable.push_back(backendFile);
    }
    const std::string before = ReadFile(backendFile);
    const Started started = Start(Options());
    EXPECT_EQ(started.failure, "");
    ExpectNamed(started, {"the sandbox's accounts", "read-only", "the file is left as it is"});
    EXPECT_EQ(ReadFile(backendFile), before);
}

// With the support report's mail set up (without it the start warns that the report is not mailed), a
// healthy start has nothing to say on standard error.
TEST_F(StartupFaultsTest, AHealthyStartSaysNothingOnStandardError) {
    WriteFile(data / "mail.json", R"({"sender": "client@example.com", "password": "pw", )"
                                  R"("support": "support@example.com", "host": "smtp.example.com"})");
    fs::permissions(data / "mail.json", fs::perms::owner_read | fs::perms::owner_write);
    const Started started = Start(Options());
    EXPECT_EQ(started.failure, "");
    EXPECT_EQ(started.errors, "");
    EXPECT_THAT(started.log, HasSubstr("Game server: serving battles"));
}

TEST_F(StartupFaultsTest, TheDeviceIdentifierIsWrittenWholeOrNotAtAllAndNeverReplaced) {
    struct Case {
        const char* what;
        std::optional<std::string> content; // absent: no file
        bool accepted;
        const char* reason;
    };
    const Case cases[] = {
        {"no file yet", std::nullopt, true, ""},
        {"as written", std::string("0123456789abcdef0123456789ABCDEF\n"), true, ""},
        {"without its line end", std::string("0123456789abcdef0123456789abcdef"), true, ""},
        {"empty", std::string(), false, "is empty"},
        {"not hexadecimal", std::string("not-a-device-identifier-at-all!!\n"), false, "is malformed"},
        {"a digit short", std::string("0123456789abcdef0123456789abcde\n"), false, "is malformed"},
        {"two lines", std::string("0123456789abcdef0123456789abcdef\nmore\n"), false, "is malformed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const fs::path file = data / "device-id";
        if (c.content)
            WriteFile(file, *c.content);
        const auto id = app::Client::DeviceId(data);
        ASSERT_EQ(id.ok(), c.accepted) << id.error();
        EXPECT_FALSE(fs::exists(data / "device-id.tmp"));
        if (!c.accepted) {
            EXPECT_THAT(id.error(), HasSubstr(c.reason));
            EXPECT_THAT(id.error(), HasSubstr(file.string()));
            EXPECT_EQ(ReadFile(file), *c.content);
            continue;
        }
        if (!c.content)
            EXPECT_EQ(ReadFile(file), id.value() + "\n");
        EXPECT_EQ(app::Client::DeviceId(data).value(), id.value());
    }

    // A folder the file cannot be written to, and a file that is a folder: errors, never a new id.
    const auto unwritable = app::Client::DeviceId(data / "no-such-folder");
    ASSERT_FALSE(unwritable.ok());
    EXPECT_THAT(unwritable.error(), HasSubstr("could not be written"));
    EXPECT_FALSE(fs::exists(data / "no-such-folder"));
    fs::remove(data / "device-id");
    fs::create_directories(data / "device-id");
    const auto folderId = app::Client::DeviceId(data);
    ASSERT_FALSE(folderId.ok());
    EXPECT_THAT(folderId.error(), HasSubstr("cannot be read"));
}

TEST_F(StartupFaultsTest, AnUnreadableDeviceIdentifierStopsTheStartWithItsReason) {
    WriteFile(data / "device-id", "");
    const Started started = Start(Options());
    EXPECT_THAT(started.failure, HasSubstr("device-id is empty"));
    ExpectNamed(started, {"device-id is empty", "the client stops"});
    EXPECT_EQ(ReadFile(data / "device-id"), "");
}

} // namespace
