/*
 * Checks that a seed fixes the sequence of draws, that whole-number and fractional ranges keep
 * their bounds, and that an engine's own generator begins at the default seed. Fixed seeds make
 * the statistical checks give the same result on each run.
 */
#include "engine/Random.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using engine::Random;

TEST(RandomTest, TheSameSeedDrawsTheSameNumbersAndAnotherSeedOthers) {
    Random a(42);
    Random b(42);
    Random c(43);
    std::vector<int> first;
    std::vector<int> second;
    std::vector<int> third;
    for (int i = 0; i < 20; ++i) {
        first.push_back(a.Range(0, 1000));
        second.push_back(b.Range(0, 1000));
        third.push_back(c.Range(0, 1000));
    }
    EXPECT_EQ(first, second);
    EXPECT_NE(first, third);
    // Seeding again rewinds the generator to its first draw, although 20 numbers were already
    // taken.
    a.Seed(42);
    EXPECT_EQ(a.Range(0, 1000), first.front());
}

// Every value of a range comes up about equally often, and none outside it.
TEST(RandomTest, WholeNumbersFillTheirRangeEvenlyAndEmptyRangesGiveTheirStart) {
    Random random(7);
    std::array<int, 5> counts{};
    constexpr int kDraws = 50'000;
    for (int i = 0; i < kDraws; ++i) {
        const int value = random.Range(-2, 3);
        ASSERT_GE(value, -2);
        ASSERT_LT(value, 3);
        // Adding 2 maps the values -2 to 2 onto the slots 0 to 4.
        ++counts[static_cast<std::size_t>(value + 2)];
    }
    // With 50,000 draws over 5 values, 10,000 are expected for a value and 1,000 either way are
    // tolerated.
    for (int count : counts)
        EXPECT_NEAR(count, kDraws / 5, kDraws / 50);
    EXPECT_EQ(random.Range(4, 4), 4);
    EXPECT_EQ(random.Range(4, 1), 4);
    for (int i = 0; i < 100; ++i) {
        // The width of this range is 2^32 - 1, which overflows an int if computed as one.
        const int wide = random.Range(INT32_MIN, INT32_MAX);
        EXPECT_LT(wide, INT32_MAX);
    }
}

TEST(RandomTest, NumbersBetweenTwoBoundsStayWithinThem) {
    Random random(9);
    float lowest = 1e9f;
    float highest = -1e9f;
    for (int i = 0; i < 10'000; ++i) {
        const float value = random.Range(30.0f, 150.0f);
        // The fractional range may return its upper bound, unlike the whole-number range and
        // Value().
        ASSERT_GE(value, 30.0f);
        ASSERT_LE(value, 150.0f);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
        const double unit = random.Value();
        ASSERT_GE(unit, 0.0);
        ASSERT_LT(unit, 1.0);
    }
    EXPECT_LT(lowest, 31.0f);
    EXPECT_GT(highest, 149.0f);
    EXPECT_EQ(random.Range(5.0f, 5.0f), 5.0f);
    EXPECT_EQ(random.Range(5.0f, 1.0f), 5.0f);
}

// Each engine starts from the same seed, so a test that does not seed is still repeatable.
TEST(RandomTest, AnEngineStartsFromTheDefaultSeed) {
    int first = 0;
    {
        engine::Engine engine;
        first = engine.random().Range(0, 1'000'000);
    }
    engine::Engine engine;
    EXPECT_EQ(engine.random().Range(0, 1'000'000), first);
    EXPECT_EQ(Random(Random::kDefaultSeed).Range(0, 1'000'000), first);
}

} // namespace
