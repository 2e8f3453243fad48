/*
 * Checks what becomes of a line written through the static Log functions: it is formatted, given a
 * type and tag, and delivered to the messageReceived listeners of the running engine, the test
 * world's own capture among them. The tests also cover listeners that log or throw, the standard
 * error output used when there is no engine, and the stack stored with an entry. Most create a
 * TestWorld first, because the static functions find their engine through the current one.
 */
#include "engine/Log.h"
#include "engine/Engine.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Log;
using engine::LogEntry;
using engine::LogType;
using testing_support::TestWorld;

// The call is kept in a function because the cases are built when GoogleTest registers the tests,
// before a test body has created an engine; it has to run inside the test.
struct LevelCase {
    const char* name;
    std::function<void()> write;
    LogType type;
    std::string tag;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LevelCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LevelCase& level, std::ostream* out) {
    *out << level.name;
}

class LogLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LogLevelTest, EntryReachesListenersWithItsTypeAndTag) {
    TestWorld world;
    std::vector<LogEntry> heard;
    // Stores a copy of the entry, so the checks don't depend on how long the delivered reference
    // lives.
    world.engine().logger().messageReceived.Add([&](const LogEntry& entry) { heard.push_back(entry); });

    GetParam().write();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].type, GetParam().type);
    EXPECT_EQ(heard[0].message, "value 3 of ok");
    EXPECT_EQ(heard[0].tag, GetParam().tag);
    EXPECT_EQ(world.log().entries().size(), 1u);
}

// All cases pass the same format and arguments, so one expected message serves them all. Failure
// has the type of Error and differs by its tag alone. The last lambda turns the case name into the
// test's suffix, which GoogleTest requires to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Levels, LogLevelTest,
    ::testing::Values(
        LevelCase{"Message", [] { Log::Message("value {} of {}", 3, "ok"); }, LogType::Log, ""},
        LevelCase{"Warning", [] { Log::Warning("value {} of {}", 3, "ok"); }, LogType::Warning, ""},
        LevelCase{"Error", [] { Log::Error("value {} of {}", 3, "ok"); }, LogType::Error, ""},
        LevelCase{"Failure", [] { Log::Failure("value {} of {}", 3, "ok"); }, LogType::Error, "failure"},
        LevelCase{"Exception", [] { Log::Exception("value {} of {}", 3, "ok"); }, LogType::Exception, ""},
        LevelCase{"Assert", [] { Log::Assert(false, "value {} of {}", 3, "ok"); }, LogType::Assert, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogTest, AssertLogsOnlyWhenFalseAndReturnsTheCondition) {
    TestWorld world;
    EXPECT_TRUE(Log::Assert(true, "never {}", 1));
    EXPECT_TRUE(world.log().entries().empty());
    EXPECT_FALSE(Log::Assert(false, "broken {}", 2));
    ASSERT_EQ(world.log().entries().size(), 1u);
    EXPECT_EQ(world.log().entries()[0].message, "broken 2");
    // A failed assertion counts among the faults as well as the entries.
    EXPECT_EQ(world.log().Faults().size(), 1u);
}

// Trace for "one": the listener notes it and logs "seen: one"; that is delivered next, noted too,
// and answered with "seen: seen: one", which is dropped. Each message from outside thus adds two
// lines to seen.
TEST(LogTest, WhatAListenerLogsIsDeliveredOnceAfterTheEntryWithoutRecursion) {
    TestWorld world;
    std::vector<std::string> seen;
    world.engine().logger().messageReceived.Add([&](const LogEntry& entry) {
        seen.push_back(entry.message);
        Log::Warning("seen: {}", entry.message);
    });

    Log::Message("one");
    // The listener's own line reaches every listener, the capture included; the line it writes about
    // that one is dropped, so the chain ends.
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "seen: one"}));
    EXPECT_TRUE(world.log().Contains("seen: one"));
    EXPECT_FALSE(world.log().Contains("seen: seen: one"));
    Log::Message("two");
    // Two more for "two", which shows that dropping a line ended that chain only and not later
    // delivery.
    EXPECT_EQ(seen.size(), 4u);
}

TEST(LogTest, ThrowingListenerDoesNotEscapeTheLogNorSilenceIt) {
    TestWorld world;
    world.engine().logger().messageReceived.Add(
        [](const LogEntry&) { throw std::runtime_error("listener"); });
    EXPECT_NO_THROW(Log::Error("first"));
    // The second call matters: it shows the logger still delivers after a listener has thrown
    // inside it.
    EXPECT_NO_THROW(Log::Error("second"));
    EXPECT_TRUE(world.log().Contains("second"));
}

TEST(LogTest, WithoutAnEngineEntriesGoToStandardError) {
    // Stops the test if an engine is still current, since the line would then go to its listeners
    // and not to standard error.
    ASSERT_EQ(engine::Engine::CurrentOrNull(), nullptr);
    ::testing::internal::CaptureStderr();
    Log::Warning("no engine {}", 1);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("[Warning] no engine 1"), std::string::npos) << printed;
}

} // namespace

// Outside the unnamed namespace: the test's function must have an exported symbol to appear by name.
namespace log_stack_trace {

TEST(LogStackTraceTest, EntryCarriesTheStackOfItsCaller) {
    testing_support::TestWorld world;
    engine::Log::Error("with a trace");
    ASSERT_EQ(world.log().entries().size(), 1u);
    const std::string& trace = world.log().entries()[0].stackTrace.text();
    ASSERT_FALSE(trace.empty());

    // Without a newline, find gives npos and substr takes the whole text, so a trace of one frame
    // works too.
    const std::string first = trace.substr(0, trace.find('\n'));
    // Symbols are named only where the platform resolves them; then the caller is the first frame.
    if (trace.find("testing::") != std::string::npos) {
        // GoogleTest puts the test body in a class named after suite and test with "_Test" at the
        // end; that name must be in the top frame.
        EXPECT_NE(first.find("LogStackTraceTest_EntryCarriesTheStackOfItsCaller_Test"), std::string::npos)
            << trace;
        // The logger's own frames must be left out, or the top of the trace would show the logger
        // and not its caller.
        EXPECT_EQ(trace.find("engine::Log::"), std::string::npos) << trace;
    }
}

} // namespace log_stack_trace
