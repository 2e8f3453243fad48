// Floating numbers: one per stat type on a unit, counting on to the new total while shown.
#include "PlaybackFixture.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Text.h"

#include <gmock/gmock.h>

#include <limits>
#include <string>
#include <vector>

namespace playback_test {
namespace {

class StatNumberTest : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        unit = &Hero("u", 2, 2, Record("Squire"));
    }

    game::StatNumber& Number(const std::string& type) {
        game::StatNumber* number = unit->GetStatNumber(type);
        EXPECT_TRUE(number);
        return *number;
    }

    // Frames until the number of type is gone, the label seen on each.
    std::vector<std::string> LabelsUntilGone(const std::string& type, int limit = 2000) {
        std::vector<std::string> seen;
        for (int frame = 0; frame < limit && unit->GetStatNumber(type); ++frame) {
            const std::string& shown = unit->GetStatNumber(type)->Shown();
            if (seen.empty() || seen.back() != shown)
                seen.push_back(shown);
            engine.RunFrames(1);
        }
        return seen;
    }

    UnitView* unit = nullptr;
};

TEST_F(StatNumberTest, ASecondHitCountsOnOnePerFrameAndTheNumberGoesHalfASecondAfter) {
    unit->AddStatNumber(-50, UnitView::kHealth);
    EXPECT_EQ(Number(UnitView::kHealth).Shown(), "-50");
    const engine::Color decrement = Number(UnitView::kHealth).statsColor[0].decrementColor;
    EXPECT_EQ(Number(UnitView::kHealth).statValue->color, decrement);
    engine.RunFor(0.3);
    unit->AddStatNumber(-30, UnitView::kHealth);
    EXPECT_EQ(unit->StatNumberCount(), 1u);

    std::vector<std::string> expected;
    for (int shown = 50; shown <= 80; ++shown)
        expected.push_back("-" + std::to_string(shown));
    const double countStart = engine.clock().time();
    EXPECT_EQ(LabelsUntilGone(UnitView::kHealth), expected);
    // 30 frames of count-up, then the half second and one frame of the removal.
    const double frame = 1.0 / 60.0;
    EXPECT_NEAR(engine.clock().time() - countStart, 31 * frame + 0.5 + frame, 2 * frame);
    EXPECT_EQ(unit->StatNumberCount(), 0u);
}

TEST_F(StatNumberTest, AValueArrivingLateInTheRiseOrAfterItStillCountsToItsTotal) {
    // The second value's count-up ends during the rise; a third arrives after the rise ended.
    unit->AddStatNumber(-50, UnitView::kHealth);
    engine.RunFor(0.1);
    unit->AddStatNumber(-5, UnitView::kHealth);
    engine.RunFor(0.45); // the rise has ended, the count-up's removal is pending
    ASSERT_TRUE(unit->GetStatNumber(UnitView::kHealth));
    unit->AddStatNumber(-200, UnitView::kHealth);
    const std::vector<std::string> seen = LabelsUntilGone(UnitView::kHealth);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "-255");
}

TEST_F(StatNumberTest, ALargeGapClosesFastAndSlowsAsItShrinks) {
    unit->AddStatNumber(-1, UnitView::kHealth);
    game::StatNumber& number = Number(UnitView::kHealth);
    number.UpdateValue(-3000, nullptr);
    // Per frame: 20 above 1500 left, 12 above 1000, then 4, 2 and 1 past 500 and 100.
    std::vector<int> steps;
    int last = number.CurrentValue();
    while (number.CurrentValue() < number.TotalValue()) {
        engine.RunFrames(1);
        const int step = number.CurrentValue() - last;
        if (steps.empty() || steps.back() != step)
            steps.push_back(step);
        last = number.CurrentValue();
    }
    EXPECT_THAT(steps, ::testing::ElementsAre(20, 12, 4, 2, 1));
    EXPECT_EQ(number.CurrentValue(), 3001);
    engine.RunFrames(1);
    EXPECT_EQ(number.Shown(), "-3001");
}

TEST_F(StatNumberTest, AHugeAmountIsHeldAtTheLargestAndReachedInAboutTheTimeOfAnOrdinaryOne) {
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    unit->AddStatNumber(lowest, UnitView::kHealth);
    game::StatNumber& number = Number(UnitView::kHealth);
    EXPECT_EQ(number.TotalValue(), highest);
    EXPECT_EQ(number.Shown(), "-" + std::to_string(highest));
    number.UpdateValue(lowest, nullptr);
    EXPECT_EQ(number.TotalValue(), highest);

    // Frames a count-up of gap takes to reach its total.
    const auto framesToCount = [&](const std::string& type, int gap) {
        unit->AddStatNumber(1, type);
        game::StatNumber& counting = Number(type);
        counting.UpdateValue(gap, nullptr);
        int frames = 0;
        while (counting.CurrentValue() < counting.TotalValue() && frames < 100000) {
            engine.RunFrames(1);
            ++frames;
        }
        EXPECT_EQ(counting.CurrentValue(), counting.TotalValue());
        return frames;
    };
    const int ordinary = framesToCount(UnitView::kMana, 5000);
    engine.RunFor(2); // the number goes
    const int huge = framesToCount(UnitView::kMana, highest);
    EXPECT_LE(huge, ordinary + 40) << "ordinary " << ordinary;
}

TEST_F(StatNumberTest, AHealOnADamageNumberSwitchesTheSignAndKeepsTheColour) {
    unit->AddStatNumber(-50, UnitView::kHealth);
    const engine::Color colour = Number(UnitView::kHealth).statValue->color;
    unit->AddStatNumber(20, UnitView::kHealth);
    const std::vector<std::string> seen = LabelsUntilGone(UnitView::kHealth);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "+50");
    EXPECT_EQ(seen.back(), "+70");
    EXPECT_EQ(unit->StatNumberCount(), 0u);
    unit->AddStatNumber(20, UnitView::kHealth);
    EXPECT_NE(Number(UnitView::kHealth).statValue->color, colour); // a new heal has the increment colour
}

TEST_F(StatNumberTest, EachStatTypeHasItsOwnNumberOffsetByHowManyAreShownAndItsOwnEnd) {
    unit->AddStatNumber(0, UnitView::kHealth); // nothing to show
    EXPECT_EQ(unit->StatNumberCount(), 0u);
    unit->AddStatNumber(-50, UnitView::kHealth);
    engine.RunFor(0.2);
    unit->AddStatNumber(40, UnitView::kMana);
    ASSERT_EQ(unit->StatNumberCount(), 2u);
    game::StatNumber& health = Number(UnitView::kHealth);
    game::StatNumber& mana = Number(UnitView::kMana);
    engine.RunFor(0.6);
    EXPECT_FLOAT_EQ(health.transform().localPosition.x, 100);
    EXPECT_FLOAT_EQ(health.transform().localPosition.y, 50);
    EXPECT_FLOAT_EQ(mana.transform().localPosition.x, 200);
    EXPECT_FLOAT_EQ(mana.transform().localPosition.y, 100);
    EXPECT_EQ(mana.Shown(), "+40");

    // Health rose by 0.5 s and goes 0.5 s and a frame later; mana 0.2 s after it.
    engine.RunFor(0.35);
    EXPECT_FALSE(unit->GetStatNumber(UnitView::kHealth));
    EXPECT_TRUE(unit->GetStatNumber(UnitView::kMana));
    engine.RunFor(0.2);
    EXPECT_FALSE(unit->GetStatNumber(UnitView::kMana));
    // The next number of a type starts again at the first offset.
    unit->AddStatNumber(40, UnitView::kMana);
    engine.RunFor(0.6);
    EXPECT_FLOAT_EQ(Number(UnitView::kMana).transform().localPosition.x, 100);
}

} // namespace
} // namespace playback_test
