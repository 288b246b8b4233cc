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
