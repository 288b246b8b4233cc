#include "waveform/time_ruler.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

TEST(RulerStep, SmallestOneTwoFiveStepAtLeastTheMinimumSpacingApart)
{
    struct Case {
        int64_t span;
        int width;
        int64_t step;
    } const cases[] = {
        {1000, 1000, 100},                         // 70 units needed: 100 is the next 1-2-5 step
        {1500, 1200, 100},                         // 87.5 needed
        {1400, 1000, 100},                         // exactly 98: 100
        {1000, 700, 100},                          // exactly 100: 100 itself
        {3000, 1000, 500},                         // 210 needed
        {10, 1200, 1},                             // never below one time unit
        {1, 1, 100},                               // one unit over one pixel
        {3'000'000'000'000'000'000, 1000, 500'000'000'000'000'000},
        {kMax, 1, kMax},                           // no step fits: the largest time
        {0, 1000, 0},
        {-5, 1000, 0},
        {1000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.span) + " over " + std::to_string(c.width));
        EXPECT_EQ(RulerStep(c.span, c.width), c.step);
    }
}

TEST(RulerTicks, MultiplesOfTheStepLabelledInTheUnitOfTheSpan)
{
    // 1.5 us over 1200 pixels: a tick every 100 ns, 80 pixels apart, in us.
    const std::vector<RulerTick> ticks = RulerTicks({150, 1500}, 1200, "1ns");
    ASSERT_EQ(ticks.size(), 15u);  // 200 .. 1600
    EXPECT_EQ(ticks.front(), (RulerTick{40, 200, "0.200us"}));
    EXPECT_EQ(ticks[1], (RulerTick{120, 300, "0.300us"}));
    EXPECT_EQ(ticks.back(), (RulerTick{1160, 1600, "1.600us"}));

    // A span below 1000 units keeps the file's unit and whole numbers; the
    // timescale's number scales the texts.
    const std::vector<RulerTick> near = RulerTicks({0, 50}, 1000, "10ps");
    ASSERT_EQ(near.size(), 11u);
    EXPECT_EQ(near.front(), (RulerTick{0, 0, "0ps"}));
    EXPECT_EQ(near[1].text, "50ps");
    EXPECT_EQ(near.back(), (RulerTick{1000, 50, "500ps"}));
    EXPECT_EQ(RulerTicks({0, 2000}, 1000, "10ps")[1].text, "2.000ns");

    // Late in a long file the labels stay in the span's unit.
    EXPECT_EQ(RulerTicks({1'234'567, 1500}, 1200, "1ns").front().text, "1234.600us");
    // Negative times (a range starting before 0) keep their sign below one unit.
    EXPECT_EQ(RulerTicks({-250, 2000}, 1000, "1ns").front().text, "-0.200us");
    EXPECT_TRUE(RulerTicks({0, 0}, 1000, "1ns").empty());
    EXPECT_TRUE(RulerTicks({0, 1000}, 0, "1ns").empty());
}

// Whatever the range and width, ticks are ascending multiples of the step,
// inside the area, and 70 to 175 pixels apart (give or take a column of rounding).
TEST(RulerTicks, SpacingAboutEveryHundredPixels)
{
    std::mt19937_64 rng(7);
    for (int round = 0; round < 2000; ++round) {
        const int width = 100 + static_cast<int>(rng() % 3000);
        const int64_t span = 1 + static_cast<int64_t>(rng() % (int64_t{1} << (rng() % 62)));
        const int64_t start = static_cast<int64_t>(rng() % (int64_t{1} << 40));
        const std::vector<RulerTick> ticks = RulerTicks({start, span}, width, "1fs");
        const int64_t step = RulerStep(span, width);
        SCOPED_TRACE("span " + std::to_string(span) + " width " + std::to_string(width));
        for (size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_EQ(ticks[i].time % step, 0);
            EXPECT_GE(ticks[i].column, 0);
            EXPECT_LE(ticks[i].column, width);
            if (i == 0)
                continue;
            EXPECT_EQ(ticks[i].time - ticks[i - 1].time, step);
            const int gap = ticks[i].column - ticks[i - 1].column;
            if (step > 1) {  // a step of one unit may lie far more than 70 pixels apart
                EXPECT_GE(gap, kRulerMinSpacing - 1);
                EXPECT_LE(gap, kRulerMinSpacing * 5 / 2 + 1);
            }
        }
        if (HasFailure())
            return;
    }
}

}  // namespace
