/*
 * Pins down Evaluate, which turns a time t into progress along a chosen Ease curve. One test runs
 * every listed curve through its ends and through input outside 0 to 1, a second compares single
 * points with values worked out by hand, a third ties Out curves to their In partners, and the
 * last samples the curves in steps of a hundredth. The tests share only a constant list, so they
 * can run in any order.
 */
#include "engine/Easing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::Ease;
using engine::Evaluate;

// Written out by hand: a new Ease gets the end and clamp checks only once it is added here as
// well.
const std::vector<Ease> kAllEases{Ease::Linear,    Ease::InQuad,     Ease::OutQuad,    Ease::InOutQuad,
                                  Ease::InCubic,   Ease::OutCubic,   Ease::InOutCubic, Ease::InSine,
                                  Ease::OutSine,   Ease::InOutSine,  Ease::InBack,     Ease::OutBack,
                                  Ease::InOutBack, Ease::OutElastic, Ease::OutBounce};

TEST(EasingTest, EveryEaseStartsAtZeroEndsAtOneAndClampsOutside) {
    for (Ease ease : kAllEases) {
        SCOPED_TRACE(static_cast<int>(ease));
        // The ends are compared exactly, so a curve that rounds to just under 1 at t = 1 fails.
        EXPECT_EQ(Evaluate(ease, 0), 0.0f);
        EXPECT_EQ(Evaluate(ease, 1), 1.0f);
        EXPECT_EQ(Evaluate(ease, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(ease, 7), 1.0f);
        // NaN is neither below 0 nor above 1, so a clamp made of those two comparisons alone would
        // let it through. It has to come out as 0.
        EXPECT_EQ(Evaluate(ease, std::nanf("")), 0.0f);
        // Close to the ends the curve is close to its end values: no jump at either end.
        EXPECT_NEAR(Evaluate(ease, 1e-4f), 0.0f, 0.01f);
        EXPECT_NEAR(Evaluate(ease, 1 - 1e-4f), 1.0f, 0.01f);
    }
}

TEST(EasingTest, KnownValuesAtHalfAndQuarter) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    const float pi = 3.14159265f;
    // The InOut values come from joining two half-size curves: InOutCubic at 0.25 is 4 * 0.25^3 =
    // 0.0625, and at 0.75 it is the mirrored 1 - 0.0625 = 0.9375.
    const std::vector<Case> cases{
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.5f, 0.5f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutCubic, 0.75f, 0.9375f},
        {Ease::InSine, 0.5f, 1 - std::cos(pi / 4)},
        {Ease::OutSine, 0.5f, std::sin(pi / 4)},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InOutBack, 0.5f, 0.5f},
        // The first bounce lands exactly on the end value.
        {Ease::OutBounce, 1 / 2.75f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
    }
}

TEST(EasingTest, OutIsTheMirrorOfIn) {
    const std::vector<std::pair<Ease, Ease>> pairs{{Ease::InQuad, Ease::OutQuad},
                                                   {Ease::InCubic, Ease::OutCubic},
                                                   {Ease::InSine, Ease::OutSine},
                                                   {Ease::InBack, Ease::OutBack}};
    for (auto [in, out] : pairs)
        for (float t = 0.05f; t < 1; t += 0.1f) {
            SCOPED_TRACE(std::to_string(static_cast<int>(in)) + " at " + std::to_string(t));
            // This is half a turn about the point (0.5, 0.5). For the quadratic pair at t = 0.25,
            // In(0.75) is 0.5625, so Out(0.25) must be 0.4375.
            EXPECT_NEAR(Evaluate(out, t), 1 - Evaluate(in, 1 - t), 1e-5f);
        }
}

TEST(EasingTest, BackElasticAndBounceLeaveTheRangeOnlyWhereTheyShould) {
    float lowestInBack = 1;
    float highestOutBack = 0;
    float highestElastic = 0;
    for (int step = 1; step < 100; ++step) {
        const float t = step / 100.0f;
        lowestInBack = std::min(lowestInBack, Evaluate(Ease::InBack, t));
        highestOutBack = std::max(highestOutBack, Evaluate(Ease::OutBack, t));
        highestElastic = std::max(highestElastic, Evaluate(Ease::OutElastic, t));
        // Bounce stays within the way; the plain curves only climb.
        EXPECT_GE(Evaluate(Ease::OutBounce, t), 0);
        EXPECT_LE(Evaluate(Ease::OutBounce, t), 1.0f + 1e-6f);
        // Each sample is compared with the one after it; at step 99 that is t = 1, so the climb
        // into the end value is covered too.
        for (Ease ease : {Ease::InQuad, Ease::OutCubic, Ease::InOutSine, Ease::InOutCubic})
            EXPECT_LT(Evaluate(ease, t), Evaluate(ease, (step + 1) / 100.0f)) << t;
    }
    // The usual overshoot of Back is about a tenth of the way.
    EXPECT_NEAR(lowestInBack, -0.1f, 0.01f);
    EXPECT_NEAR(highestOutBack, 1.1f, 0.01f);
    EXPECT_GT(highestElastic, 1.2f);
}

} // namespace
