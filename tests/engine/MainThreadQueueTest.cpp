/*
 * Checks a queue that takes actions from any thread and runs them on the main thread when the
 * engine runs a frame. Post only stores an action and Pending counts those waiting, so the tests
 * post, run a frame and then look at what ran. The queue is held by shared_ptr and can outlive its
 * engine, after which it is closed and refuses posts. Log lines written on a worker thread also
 * wait for the next frame before they reach listeners.
 */
#include "engine/MainThreadQueue.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::LogType;
using testing_support::TestWorld;

struct MainThreadQueueTest : ::testing::Test {
    TestWorld world;
    engine::Engine& engine = world.engine();
    // A plain reference: it relies on the engine in world to keep the queue alive for the whole
    // test.
    engine::MainThreadQueue& queue = *engine.mainThreadQueue();
};

TEST_F(MainThreadQueueTest, PostsFromManyThreadsRunInTheNextFrameInEachThreadsOrder) {
    constexpr int kThreads = 8;
    constexpr int kPosts = 1000;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(kThreads);
    int offMainThread = 0;
    {
        // A jthread joins in its destructor, so the end of this block waits until every worker has
        // posted, and the count below is final.
        std::vector<std::jthread> workers;
        for (int t = 0; t < kThreads; ++t)
            workers.emplace_back([&, t] {
                // The thread number and i are captured by value, since the action runs long after
                // the loop has moved on. An ASSERT here ends only this worker's function, not the
                // test.
                for (int i = 0; i < kPosts; ++i)
                    ASSERT_TRUE(queue.Post([&, t, i] {
                        // The counter and the vectors have no lock: they rely on the actions all
                        // running on one thread.
                        offMainThread += std::this_thread::get_id() == mainThread ? 0 : 1;
                        seen[t].push_back(i);
                    }));
            });
    }
    // 8 threads with 1000 posts each leave 8000 waiting.
    EXPECT_EQ(queue.Pending(), std::size_t(kThreads * kPosts));
    for (auto& actions : seen)
        EXPECT_TRUE(actions.empty()) << "nothing runs before the frame";

    engine.RunFrames(1);
    EXPECT_EQ(queue.Pending(), 0u);
    EXPECT_EQ(offMainThread, 0);
    // Only the order within a thread is checked; how the threads' posts interleave is up to the
    // scheduler.
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), std::size_t(kPosts)) << "thread " << t;
        for (int i = 0; i < kPosts; ++i)
            ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

// A drain runs what was waiting when it began. If it went on until the queue was empty, an action
// that posts itself again would never let the frame end.
TEST_F(MainThreadQueueTest, ActionPostedDuringADrainRunsOnTheNextDrain) {
    std::vector<std::string> ran;
    queue.Post([&] {
        ran.push_back("first");
        queue.Post([&] { ran.push_back("posted meanwhile"); });
    });
    queue.Post([&] { ran.push_back("second"); });

    engine.RunFrames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(queue.Pending(), 1u);
    engine.RunFrames(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "posted meanwhile"}));
}

TEST_F(MainThreadQueueTest, ExceptionInAnActionIsLoggedAndTheRestStillRun) {
    std::vector<int> ran;
    queue.Post([&] { ran.push_back(1); });
    queue.Post([] { throw std::runtime_error("wallet reply broken"); });
    // Not a std::exception, so a handler for that type alone would let it through; it must be
    // logged like the one before it.
    queue.Post([] { throw 42; });
    queue.Post([&] { ran.push_back(2); });

    engine.RunFrames(1);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    const auto exceptions = world.log().Of(LogType::Exception);
    ASSERT_EQ(exceptions.size(), 2u);
    EXPECT_NE(exceptions[0].message.find("wallet reply broken"), std::string::npos) << exceptions[0].message;

    // The queue is not left half-drained.
    queue.Post([&] { ran.push_back(3); });
    engine.RunFrames(1);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(MainThreadQueueTest, EmptyActionIsRefused) {
    EXPECT_FALSE(queue.Post({}));
    EXPECT_EQ(queue.Pending(), 0u);
}

TEST(MainThreadQueueClosedTest, AfterTheEngineIsDestroyedPostsAreDroppedAndNeverRun) {
    int ran = 0;
    // Its use count shows whether the queue still holds the action: the captured copy makes it 2,
    // and 1 means the action itself was destroyed.
    auto held = std::make_shared<int>(0);
    std::shared_ptr<engine::MainThreadQueue> queue;
    {
        TestWorld world;
        // This copy of the pointer keeps the queue usable after the block ends and the world is
        // gone.
        queue = world.engine().mainThreadQueue();
        // Posted but never drained: dropped, with what it holds, when the engine goes.
        ASSERT_TRUE(queue->Post([&ran, held] { ++ran; }));
    }
    EXPECT_TRUE(queue->closed());
    EXPECT_EQ(held.use_count(), 1);

    bool posted = true;
    std::thread worker([&] { posted = queue->Post([&ran] { ++ran; }); });
    // Joined before posted is read, so the main thread sees the worker's result without a race.
    worker.join();
    EXPECT_FALSE(posted);
    EXPECT_EQ(queue->Pending(), 0u);
    EXPECT_EQ(queue->Drain(), 0u);
    EXPECT_EQ(ran, 0);

    // A later engine has a queue of its own.
    TestWorld next;
    EXPECT_FALSE(next.engine().mainThreadQueue()->closed());
}

TEST_F(MainThreadQueueTest, ErrorLoggedOnAWorkerReachesListenersOnTheMainThreadAtTheNextFrame) {
    std::optional<std::thread::id> deliveredOn;
    engine.logger().messageReceived.Add(
        [&](const engine::LogEntry&) { deliveredOn = std::this_thread::get_id(); });

    std::thread worker([] { engine::Log::Error("HTTP request {} failed", 7); });
    worker.join();
    EXPECT_FALSE(deliveredOn.has_value());
    // The world's own capture waits as well: after the worker has ended, the entry is still held
    // back until a frame runs.
    EXPECT_TRUE(world.log().entries().empty());

    engine.RunFrames(1);
    ASSERT_TRUE(deliveredOn.has_value());
    EXPECT_EQ(*deliveredOn, std::this_thread::get_id());
    const auto errors = world.log().Of(LogType::Error, "HTTP request 7 failed");
    ASSERT_EQ(errors.size(), 1u);
}

} // namespace
