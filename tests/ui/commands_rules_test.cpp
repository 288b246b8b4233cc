// Zoom arithmetic of the wave view's commands, checked without a window.
#include <gtest/gtest.h>

#include <cstdint>

#include "ui/wave/zoom_rules.h"
#include "waveform/time_axis.h"

namespace {

TEST(ZoomIn, DoublesUntilLessThanOneTimeUnitWouldShow)
{
    EXPECT_EQ(ZoomedIn(1.0f, 1000), 2.0f);
    EXPECT_EQ(ZoomedIn(ZoomedIn(1.0f, 1000), 1000), 4.0f);
    EXPECT_EQ(ZoomedIn(256.0f, 1000), 512.0f);   // 1000 / 512: one unit still shows
    EXPECT_EQ(ZoomedIn(512.0f, 1000), 512.0f);   // 1000 / 1024 would show none
    EXPECT_EQ(ZoomedIn(1.0f, 0), 1.0f);          // nothing loaded
    EXPECT_EQ(ZoomedIn(1.0f, 1), 1.0f);
}

TEST(ZoomOut, HalvesButNeverBelowTheWholeFile)
{
    EXPECT_EQ(ZoomedOut(4.0f), 2.0f);
    EXPECT_EQ(ZoomedOut(1.5f), 1.0f);
    EXPECT_EQ(ZoomedOut(1.0f), 1.0f);
    EXPECT_EQ(ZoomedOut(0.5f), 1.0f);
}

TEST(ZoomBetweenCursors, ShowsTheSpanBetweenTheCursors)
{
    struct Case { int64_t c1, c2, last; float zoom; double pos; };
    const Case cases[] = {
        {300, 100, 1000, 5.0f, 1000.0},
        {100, 300, 1000, 5.0f, 1000.0},
        {400, 400, 1000, 1000.0f, 4000.0},   // equal cursors: one time unit
        {2000, 4000, 1000, 0.5f, 20000.0},   // cursors kept from a longer file: not raised
        {0, 1000, 1000, 1.0f, 0.0},
        {1, 2, 3, 3.0f, 10000.0 / 3.0},       // exact position, not whole ten-thousandths
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.c1 << ", " << c.c2 << " in " << c.last);
        const auto zoom = ZoomBetweenCursors(c.c1, c.c2, c.last);
        ASSERT_TRUE(zoom.has_value());
        EXPECT_EQ(zoom->zoom, c.zoom);
        EXPECT_DOUBLE_EQ(zoom->scrollPos, c.pos);
    }
}

TEST(ZoomBetweenCursors, DoesNothingWithoutATimeAxis)
{
    EXPECT_FALSE(ZoomBetweenCursors(300, 100, 0).has_value());
}

TEST(ZoomBetweenCursors, KeepsOneUnitVisibleWhenTheFactorRoundsUp)
{
    // 16777219 rounds up to 16777220 in single precision: L / zoom < 1.
    const int64_t last = 16777219;
    const auto zoom = ZoomBetweenCursors(5000, 5000, last);
    ASSERT_TRUE(zoom.has_value());
    EXPECT_GE(VisibleRange(last, zoom->scrollPos, zoom->zoom).span, 1);
    EXPECT_GT(zoom->zoom, 16777000.0f);
}

TEST(ZoomBetweenCursors, LateTimesInLongFilesDoNotOverflow)
{
    // lo * 10000 would pass 2^63 here.
    const int64_t last = int64_t{1} << 62;
    const auto zoom = ZoomBetweenCursors(last / 2, last / 2 + (int64_t{1} << 40), last);
    ASSERT_TRUE(zoom.has_value());
    EXPECT_DOUBLE_EQ(zoom->scrollPos, 5000.0);
    EXPECT_FLOAT_EQ(zoom->zoom, 4194304.0f);
}

}  // namespace

namespace {

// Ctrl+wheel keeps the time under the pointer in place, within the whole file.
TEST(WheelZoom, ZoomsAroundThePointersTime)
{
    struct Case {
        const char* what;
        float zoom;
        double pos, pointer, notches;
        float zoomAfter;
        double posAfter;
    } const cases[] = {
        {"in at the middle", 1.0f, 0, 0.5, 1, 2.0f, 2500},
        {"in near the left edge", 1.0f, 0, 0.1, 1, 2.0f, 500},
        {"in at the right edge", 2.0f, 5000, 1.0, 1, 4.0f, 7500},
        {"out past the end is pulled back", 4.0f, 7500, 0.0, -1, 2.0f, 5000},
        {"out of the whole file", 1.0f, 0, 0.3, -1, 1.0f, 0},
        {"half a notch", 1.0f, 0, 0.0, 0.5, 1.41421354f, 0},
        {"never below one time unit", 512.0f, 0, 0.0, 3, 1000.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CursorZoom z = WheelZoom(1000, c.zoom, c.pos, c.pointer, c.notches);
        EXPECT_FLOAT_EQ(z.zoom, c.zoomAfter);
        EXPECT_NEAR(z.scrollPos, c.posAfter, 1e-6);
    }
    const CursorZoom none = WheelZoom(0, 1.0f, 0, 0.5, 1);
    EXPECT_EQ(none.zoom, 1.0f);
    EXPECT_EQ(none.scrollPos, 0);
}

TEST(WheelZoom, TheTimeUnderThePointerStaysThere)
{
    const int64_t last = 123'456'789;
    const int width = 1000;
    float zoom = 1.0f;
    double pos = 0;
    for (int notch = 0; notch < 12; ++notch) {
        const VisibleSpan before = VisibleRange(last, pos, zoom);
        const int64_t pointed = ColumnToTime(300, before, width);
        const CursorZoom z = WheelZoom(last, zoom, pos, 0.3, 1);
        zoom = z.zoom;
        pos = z.scrollPos;
        const VisibleSpan after = VisibleRange(last, pos, zoom);
        // Within a column of the new span and the single-precision start's error.
        EXPECT_NEAR(static_cast<double>(ColumnToTime(300, after, width)), static_cast<double>(pointed),
                    after.span / width + last * 1e-7 + 1)
            << "notch " << notch;
    }
}

TEST(CentredPosition, PutsTheTimeInTheMiddleWherePossible)
{
    EXPECT_DOUBLE_EQ(CentredPosition(500, 1000, 4.0f), 3750);  // span 250 from 375
    EXPECT_DOUBLE_EQ(CentredPosition(10, 1000, 4.0f), 0);      // the start of the file
    EXPECT_DOUBLE_EQ(CentredPosition(990, 1000, 4.0f), 7500);  // its end
    EXPECT_DOUBLE_EQ(CentredPosition(500, 1000, 1.0f), 0);     // all of it shows
    EXPECT_DOUBLE_EQ(CentredPosition(500, 0, 1.0f), 0);
}

}  // namespace
