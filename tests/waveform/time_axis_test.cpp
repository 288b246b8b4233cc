/*
 * Checks the conversions between times and pixel columns, and the time texts, at their edges:
 * rounding, zero spans and widths, and values near the 64-bit limits. TimeToX is compared with a
 * single-precision reference where that one is exact, and with known columns where it is not.
 * FirstTimeBeyond is checked against TimeToX itself on random windows. The other tests run tables
 * of inputs and expected results, with a trace that names the failing case.
 */
#include "waveform/time_axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// The vertical extent is fixed at 10 rows because no test here looks at rows.
TimeWindow Window(int64_t start, int64_t end, int width, int originX = 0)
{
    TimeWindow w;
    w.SetTimeRange(start, end);
    w.SetDrawingArea(originX, 0, width, 10);
    return w;
}

// The mapping with single-precision factors and the low 32 bits of the span,
// as the columns were first computed.
int SinglePrecisionColumn(const TimeWindow& w, int64_t t)
{
    // Going through uint32_t keeps the low 32 bits, so a span of 2^32 would become 0; the
    // reference is for short spans only.
    const auto span32 = static_cast<int32_t>(static_cast<uint32_t>(w.endTime - w.startTime));
    const float scale = static_cast<float>(w.width) / static_cast<float>(span32);
    // Adding 0.5 and then truncating rounds to nearest for positive columns, but negative ones
    // move toward zero. Storing the sum as a float is what loses precision when startTime is
    // large.
    const float offset = static_cast<float>(w.originX - static_cast<double>(w.startTime) * scale + 0.5);
    return static_cast<int>(static_cast<int64_t>(static_cast<double>(t) * scale + offset));
}

TEST(TimeToX, SameColumnsAsSinglePrecisionWhereThatWasExact)
{
    // Windows whose scale and offset are exact in single precision.
    const std::vector<TimeWindow> windows = {
        Window(0, 1000, 1000), Window(0, 500, 1000), Window(0, 4000, 1000),
        Window(100, 1124, 1000), Window(-64, 192, 512, 7), Window(3, 11, 1000),
    };
    for (const TimeWindow& w : windows) {
        const TimeToX toX(w);
        // Running 50 ticks past both ends also compares columns left of the window, where
        // truncation toward zero shows.
        for (int64_t t = w.startTime - 50; t <= w.endTime + 50; ++t) {
            SCOPED_TRACE("window " + std::to_string(w.startTime) + ".." + std::to_string(w.endTime) +
                         " t " + std::to_string(t));
            ASSERT_EQ(toX(t), SinglePrecisionColumn(w, t));
        }
    }
}

TEST(TimeToX, KeepsEveryColumnAtDeepZoomLateInALongFile)
{
    // The scale is exactly 1 here, so the error comes from the offset alone. Floats near 10^9 are
    // 64 apart: -999998999.5 is stored as -999998976, which shifts the reference by about 24
    // columns.
    const TimeWindow w = Window(999999000, 1000000000, 1000);
    const TimeToX toX(w);
    int worstFloatError = 0;
    for (int64_t t = w.startTime; t <= w.endTime; ++t) {
        ASSERT_EQ(toX(t), t - w.startTime);
        worstFloatError = std::max<int>(worstFloatError, std::abs(SinglePrecisionColumn(w, t) - int(t - w.startTime)));
    }
    EXPECT_GT(worstFloatError, 8);  // what the single-precision offset got wrong there
}

TEST(TimeToX, UsesTheFullSixtyFourBitSpan)
{
    // This span is 2^64 - 1, which does not fit a signed 64-bit integer, so end minus start must
    // not be computed as one. The 2^40 span below has low 32 bits of zero, and half of it gives
    // 500 + 20 = 520.
    const TimeToX whole(Window(kMin, kMax, 1000));
    EXPECT_EQ(whole(kMin), 0);
    EXPECT_EQ(whole(0), 500);
    EXPECT_EQ(whole(kMax), 1000);
    const TimeToX wide(Window(0, int64_t{1} << 40, 1000, 20));
    EXPECT_EQ(wide(int64_t{1} << 39), 520);
    EXPECT_EQ(wide(int64_t{3} << 38), 770);
}

TEST(TimeToX, SpanZeroHoldsOneInstantAndNeverDivides)
{
    // With no span there is no scale: the one instant lands on originX, and times before or after
    // it go to the limits.
    const TimeToX toX(Window(7, 7, 100, 3));
    EXPECT_EQ(toX(7), 3);
    EXPECT_EQ(toX(6), -kColumnLimit);
    EXPECT_EQ(toX(8), kColumnLimit);
    const TimeToX empty{TimeWindow{}};
    EXPECT_EQ(empty(0), 0);
}

TEST(TimeToX, ClampsColumnsFarOutsideTheWindow)
{
    // At 100 columns per tick, time 10^9 would be column 10^11, too large for an int, so the
    // result must be clamped before it is converted.
    const TimeToX toX(Window(0, 10, 1000));
    EXPECT_EQ(toX(kMax), kColumnLimit);
    EXPECT_EQ(toX(kMin), -kColumnLimit);
    EXPECT_EQ(toX(-5), -499);  // -499.5 truncates toward zero
    EXPECT_EQ(toX(1000000000), kColumnLimit);
}

TEST(TimeToX, FirstTimeBeyondIsTheFirstTimeOfTheNextColumn)
{
    // The fixed seed makes each run repeat the same windows.
    std::mt19937_64 rng(7);
    for (int round = 0; round < 2000; ++round) {
        const int64_t start = static_cast<int64_t>(rng() % 2000000) - 1000000;
        // Spans below 50 usually leave several columns per tick, so some columns have no time of
        // their own; the long spans put many ticks in one column. Span 0 and width 0 can also come
        // up.
        const int64_t span = static_cast<int64_t>(rng() % (round % 3 == 0 ? 50 : 5000000));
        const int width = static_cast<int>(rng() % 1500);
        const int originX = static_cast<int>(rng() % 40) - 20;
        const TimeToX toX(Window(start, start + span, width, originX));
        // Takes the column of a time from start to two ticks past the end, then moves it by -1, 0
        // or +1, so columns just outside the window are tried too.
        const int column = toX(start + static_cast<int64_t>(rng() % (span + 3))) - 1 + static_cast<int>(rng() % 3);
        const std::optional<int64_t> t = toX.FirstTimeBeyond(column);
        SCOPED_TRACE("start " + std::to_string(start) + " span " + std::to_string(span) + " width " +
                     std::to_string(width) + " column " + std::to_string(column));
        // No answer is right only if even the largest time does not get past the column.
        if (!t) {
            EXPECT_LE(toX(kMax), column);
            continue;
        }
        // Since columns never decrease with time, these two checks prove that t is the first such
        // time: t is past the column and t - 1 is not. The guard keeps t - 1 from overflowing at
        // kMin.
        EXPECT_GT(toX(*t), column);
        if (*t > kMin) {
            EXPECT_LE(toX(*t - 1), column);
        }
    }
}

TEST(VisibleRange, StartKeepsTheSinglePrecisionTenThousandth)
{
    struct Case {
        int64_t last;
        double pos;
        float zoom;
        int64_t start;
        int64_t span;
    };
    // Positions count in ten-thousandths of the file. The float nearest to 0.0001 is slightly
    // smaller, so 1000000 * 5000 * 0.0001f is about 499999.99 and is cut to 499999, not 500000.
    // The span is the file length divided by the zoom, also cut: 1000 / 3 gives 333.
    const std::vector<Case> cases = {
        {1000000, 5000, 1.0f, 499999, 1000000},
        {1000000, 0, 1.0f, 0, 1000000},
        {1000, 9999, 1.0f, 999, 1000},
        {10000, 1, 1.0f, 0, 10000},
        {0, 0, 1.0f, 0, 0},
        {1000001, 0, 2.0f, 0, 500000},
        {1000, 0, 3.0f, 0, 333},
        {1000, 0, 0.5f, 0, 2000},
        {1000000000, 0, 1e9f, 0, 1},
        // Fractional positions, as fine scrolling keeps them.
        {1000000, 2500.5, 1.0f, 250049, 1000000},
        // L * P beyond 64 bits: computed without overflow.
        {int64_t{1} << 62, 9999, 1.0f, 4611224733336207360, int64_t{1} << 62},
        // A zoom that is not a positive number shows the whole file.
        {5000, 0, 0.0f, 0, 5000},
        {5000, 0, -2.0f, 0, 5000},
        {5000, 0, std::nanf(""), 0, 5000},
        {5000, 0, std::numeric_limits<float>::infinity(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("L " + std::to_string(c.last) + " P " + std::to_string(c.pos) + " Z " + std::to_string(c.zoom));
        const VisibleSpan r = VisibleRange(c.last, c.pos, c.zoom);
        EXPECT_EQ(r.start, c.start);
        EXPECT_EQ(r.span, c.span);
    }
}

TEST(VisibleRange, EndNeverOverflows)
{
    // Dividing by a zoom this small gives a span far beyond 64 bits. As the start is positive,
    // adding the two would overflow, so end() has to stop at kMax.
    const VisibleSpan r = VisibleRange(kMax, 9999, 1e-20f);
    EXPECT_GT(r.start, 0);
    EXPECT_EQ(r.end(), kMax);
}

TEST(CursorColumn, ColumnsInsideTheRangeAndMinusOneOutside)
{
    struct Case {
        VisibleSpan range;
        int width;
        int64_t t;
        int column;
    };
    const int64_t big = int64_t{1} << 40;
    // Both ends belong to the range, so its last time gives column 1000, one past the last pixel
    // of a 1000-wide area. Inside, columns round to nearest: with 3 ticks per column, time 1 is
    // 0.33 and gives 0, time 2 is 0.67 and gives 1. With 2^61 and width 100000 the product no
    // longer fits 64 bits.
    const std::vector<Case> cases = {
        {{100, 1000}, 1000, 100, 0},
        {{100, 1000}, 1000, 1100, 1000},
        {{100, 1000}, 1000, 99, -1},
        {{100, 1000}, 1000, 1101, -1},
        {{0, 1000}, 1000, 1, 1},
        {{0, 3000}, 1000, 1, 0},
        {{0, 3000}, 1000, 2, 1},
        {{0, 3000}, 1000, 1500, 500},
        {{0, big}, 1000, big / 2, 500},
        {{999999000, 1000}, 1000, 999999999, 999},  // deep zoom late in a long file
        {{0, int64_t{1} << 62}, 100000, int64_t{1} << 61, 50000},
        {{5, 0}, 1000, 5, 0},
        {{5, 0}, 1000, 4, -1},
        {{0, 1000}, 0, 500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("t " + std::to_string(c.t));
        EXPECT_EQ(CursorColumn(c.t, c.range, c.width), c.column);
    }
}

TEST(ColumnToTime, TimeUnderAColumn)
{
    struct Case {
        VisibleSpan range;
        int width;
        int x;
        int64_t t;
    };
    const int64_t big = int64_t{1} << 40;
    // The offset from the start is rounded by adding 0.5 and truncating: column -6 at a quarter
    // tick each is -1.5 + 0.5 = -1. A width of 0 gives the start itself, and column 40 of the last
    // range lies 20 ticks past kMax - 5, so it stops at kMax.
    const std::vector<Case> cases = {
        {{0, 1000}, 1000, 0, 0},
        {{0, 1000}, 1000, 1000, 1000},
        {{0, 1000}, 1000, 500, 500},
        {{0, 1000}, 1000, -10, -9},  // -9.5 truncates toward zero
        {{100, 3000}, 1000, 1, 103},
        {{0, 1000}, 3, 1, 333},
        {{0, big}, 1000, 500, big / 2},
        {{999999000, 1000}, 1000, 999, 999999999},
        {{0, 1}, 4, -1, 0},
        {{0, 1}, 4, -6, -1},
        {{42, 1000}, 0, 17, 42},
        {{kMax - 5, 5}, 10, 40, kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("x " + std::to_string(c.x));
        EXPECT_EQ(ColumnToTime(c.x, c.range, c.width), c.t);
    }
}

TEST(FormatTime, TextsWithTheirUnits)
{
    struct Case {
        const char* timescale;
        int64_t t;
        const char* text;
    };
    // A value of 1000 or more moves up one unit per factor of 1000, at most three units and never
    // past seconds. Decimals are cut, not rounded: 123456789ns is 123.456789ms and prints as
    // 123.456ms. The last two cases need care with width: 100 * kMax exceeds 64 bits, and kMin has
    // no positive counterpart in int64_t.
    const std::vector<Case> cases = {
        {"1ns", 999, "999ns"},
        {"1ns", 1000, "1.000us"},
        {"1ns", 123456789, "123.456ms"},
        {"1ns", -1500, "-1.500us"},
        {"1ns", 5000000000000, "5000.000s"},
        {"1ns", 0, "0ns"},
        {"1ns", 999999, "999.999us"},
        {"1ns", -999, "-999ns"},
        {"1ps", -500, "-500ps"},
        {"1ps", 1234567890123, "1234.567ms"},  // three units up at most
        {"1us", 1500000, "1.500s"},
        {"1us", 5000000000, "5000.000s"},
        {"1ms", 2500, "2.500s"},
        {"1ms", 5000000000, "5000000.000s"},
        // The timescale's number multiplies, and every unit from fs to s counts.
        {"10ps", 5, "50ps"},
        {"100ps", 12, "1.200ns"},
        {"10ns", 5, "50ns"},
        {"100us", 123, "12.300ms"},
        {"1s", 5, "5s"},
        {"1s", 1500, "1500.000s"},
        {"100fs", 7, "700fs"},
        {"1 fs", 1500, "1.500ps"},
        {"1fs", 5000000000000, "5000.000us"},
        {"1 ns", 2000, "2.000us"},
        {"100s", kMax, "922337203685477580700.000s"},
        {"1ns", kMin, "-9223372036.854s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.timescale) + " " + std::to_string(c.t));
        EXPECT_EQ(FormatTime(c.t, c.timescale), c.text);
    }
}

TEST(FormatTime, UnreadableTimescalesFallBackToTheUnitTheyContain)
{
    // Text without a known unit counts as picoseconds. Where a unit is found inside other text the
    // multiplier is 1, so 1500 with "x ms y" is 1500ms, or 1.500s.
    EXPECT_EQ(FormatTime(5, ""), "5ps");
    EXPECT_EQ(FormatTime(5, "weird"), "5ps");
    EXPECT_EQ(FormatTime(1500, "1.0ns"), "1.500us");
    EXPECT_EQ(FormatTime(1500, "x ms y"), "1.500s");
}

}  // namespace
