// Geometry and scroll arithmetic of the waveform window, without a window.
#include <gtest/gtest.h>

#include "ui/common/scroll_model.h"
#include "ui/wave/view_layout.h"

namespace {

// Checks the pure functions behind the waveform window with plain numbers: ComputeViewLayout turns
// a window size and divider positions into rectangles, ComputeVisibleRowRange finds the rows to
// draw, and the scroll model maps content to positions on a scale of 0 to 10000. Layout tests pass
// their rectangles through EdgesOf and ExpectEdges, so the expected values read as edges. A scroll
// position may reach 10000 minus the page, and that limit ties the measuring, stepping and wheel
// tests together.
struct Edges {
    int left, top, right, bottom;
};

// Right and bottom are exclusive here: QRect::right() is x + width - 1, so the sums are used
// instead. Neighbouring areas then share a number, such as 125 for the end of the names and the
// start of their sizer.
Edges EdgesOf(const QRect& r)
{
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

void ExpectEdges(const QRect& r, Edges e, const char* what)
{
    // The trace puts the area's name into each failure, since all areas fail on the same lines
    // below.
    SCOPED_TRACE(what);
    const Edges got = EdgesOf(r);
    EXPECT_EQ(got.left, e.left);
    EXPECT_EQ(got.top, e.top);
    EXPECT_EQ(got.right, e.right);
    EXPECT_EQ(got.bottom, e.bottom);
}

TEST(ViewLayout, AreasAndBarsForTheDefaultDividers)
{
    // The margins follow from the size: the areas end 26 short of the window, at 800 - 26 = 774
    // and 600 - 26 = 574, and the bars' row starts at 600 - 24 = 576. Each sizer takes the 5
    // pixels before the next column, so the values run from 125 + 5 to 250 - 5.
    const ViewLayout l = ComputeViewLayout(800, 600, 125, 250, 30);
    EXPECT_EQ(l.scrollBarTop, 576);
    ExpectEdges(l.names, {10, 30, 125, 574}, "names");
    ExpectEdges(l.namesSizer, {125, 30, 130, 574}, "names sizer");
    ExpectEdges(l.values, {130, 30, 245, 574}, "values");
    ExpectEdges(l.valuesSizer, {245, 30, 250, 574}, "values sizer");
    ExpectEdges(l.wave, {250, 30, 774, 574}, "wave");
    ExpectEdges(l.readout, {10, 5, 774, 25}, "readout");
    ExpectEdges(l.namesBar, {10, 576, 125, 596}, "names bar");
    ExpectEdges(l.valuesBar, {130, 576, 245, 596}, "values bar");
    ExpectEdges(l.vertBar, {776, 30, 794, 574}, "vertical bar");
    ExpectEdges(l.timeBar, {250, 576, 792, 596}, "time bar");
}

TEST(ViewLayout, FollowsWindowSizeAndDividers)
{
    const ViewLayout l = ComputeViewLayout(1200, 800, 200, 420, 30);
    ExpectEdges(l.names, {10, 30, 200, 774}, "names");
    ExpectEdges(l.values, {205, 30, 415, 774}, "values");
    ExpectEdges(l.wave, {420, 30, 1174, 774}, "wave");
    ExpectEdges(l.timeBar, {420, 776, 1192, 796}, "time bar");
    ExpectEdges(l.vertBar, {1176, 30, 1194, 774}, "vertical bar");
}

TEST(ViewLayout, TinyWindowGivesEmptyAreasNotNegativeOnes)
{
    // At height 40 the areas would end at 40 - 26 = 14, above their top of 30, so their height has
    // to be held at 0.
    const ViewLayout l = ComputeViewLayout(200, 40, 125, 250, 30);
    for (const QRect* r : {&l.names, &l.values, &l.wave, &l.namesSizer, &l.valuesSizer, &l.vertBar}) {
        EXPECT_GE(r->width(), 0);
        EXPECT_GE(r->height(), 0);
    }
    EXPECT_EQ(l.wave.width(), 0);    // 200 - 26 lies left of the wave area's left edge
    EXPECT_EQ(l.names.height(), 0);  // the bars' row starts above the areas' top
    EXPECT_FALSE(l.wave.contains(l.wave.topLeft()));
}

TEST(VisibleRows, FromOffsetAndHeight)
{
    struct Case {
        int offset, rowHeight, areaHeight, rows;
        // First and last row, both inclusive, which is why an empty list gives a last row of -1.
        // At offset 0 the first row's formula yields -19 / 12 = -1 and has to be raised to 0.
        VisibleRows expected;
    } cases[] = {
        {0, 12, 100, 50, {0, 8}},      // (100 - 7) / 12 + 1
        {0, 12, 100, 5, {0, 4}},       // lowered to the last row
        {0, 12, 100, 0, {0, -1}},      // nothing to draw
        {120, 12, 100, 50, {8, 18}},   // (120 - 19) / 12 and 213 / 12 + 1
        {10, 12, 100, 50, {0, 9}},     // a small negative numerator truncates to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(ComputeVisibleRowRange(c.offset, c.rowHeight, c.areaHeight, c.rows), c.expected);
    }
}

TEST(ScrollModel, PageAndScaleFromContent)
{
    // 88 pixels of names width: a widest name of 78 (+10) still fits.
    EXPECT_EQ(MeasureScroll(88, 88), (ScrollMeasure{10000, 1.0f}));
    EXPECT_EQ(MeasureScroll(88, 50), (ScrollMeasure{10000, 1.0f}));
    // One pixel too many: the page is 88 * 10000 / 89, cut to 9887, and the one hidden pixel is
    // spread over the remaining 10000 - 9887 = 113 positions.
    const ScrollMeasure wider = MeasureScroll(88, 89);
    EXPECT_EQ(wider.page, 9887);
    EXPECT_FLOAT_EQ(wider.scale, 1.0f / 113.0f);
    // At the last position the offset is about content minus visible size
    // (single precision may land a hair below and truncate).
    EXPECT_NEAR(ScrollOffset(10000 - wider.page, wider.scale), 1, 1);

    const ScrollMeasure tall = MeasureScroll(400, 1205);  // 100 rows of 12 + 5
    EXPECT_EQ(tall.page, 3319);
    EXPECT_NEAR(ScrollOffset(10000 - tall.page, tall.scale), 805, 1);
}

TEST(ScrollModel, PagesStayWithinRange)
{
    // A column dragged narrower than its margins has no visible width, or a negative one. The page
    // must stop at 0, and empty content must not lead to a negative scale.
    EXPECT_EQ(MeasureScroll(0, 100).page, 0);
    EXPECT_EQ(MeasureScroll(-30, 100).page, 0);
    EXPECT_EQ(MeasureScroll(-30, 0).page, 0);
    EXPECT_GE(MeasureScroll(-30, 0).scale, 0.0f);
}

TEST(ScrollModel, StepRules)
{
    struct Case {
        const char* name;
        ScrollAction action;
        double position, page, line, thumb;
        // nullopt means the action is not handled, which differs from a target equal to the
        // current position, as in the page 0 cases.
        std::optional<double> expected;
    } cases[] = {
        {"line forward", ScrollAction::LineForward, 1000, 3000, 200, 0, 1200},
        {"line back clamps at 0", ScrollAction::LineBack, 100, 3000, 200, 0, 0},
        {"page forward", ScrollAction::PageForward, 1000, 3000, 200, 0, 4000},
        {"page forward clamps at 10000 - page", ScrollAction::PageForward, 6000, 3000, 200, 0, 7000},
        {"page back", ScrollAction::PageBack, 5000, 3000, 200, 0, 2000},
        {"thumb", ScrollAction::Track, 1000, 3000, 200, 2500, 2500},
        {"thumb clamps", ScrollAction::Track, 1000, 3000, 200, 9999, 7000},
        {"ignored", ScrollAction::Ignored, 1000, 3000, 200, 0, std::nullopt},
        {"page 10000 cannot move", ScrollAction::LineForward, 0, 10000, 200, 0, 0},
        {"page 0: page clicks move nothing", ScrollAction::PageForward, 4000, 0, 0, 0, 4000},
        {"page 0: line clicks move nothing", ScrollAction::LineForward, 4000, 0, 0, 0, 4000},
        {"page 0: the thumb still scrolls", ScrollAction::Track, 4000, 0, 0, 6000, 6000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScrollTarget(c.action, c.position, c.page, c.line, c.thumb), c.expected);
    }
}

TEST(ScrollModel, WheelMovesWithinTheRange)
{
    ScrollState s;
    s.page = 3000;
    s.pos = 1000;
    EXPECT_TRUE(s.ScrollBy(450));
    EXPECT_EQ(s.pos, 1450);
    EXPECT_TRUE(s.ScrollBy(9000));
    EXPECT_EQ(s.pos, 7000);  // 10000 - page
    // The result tells whether the position changed: at the limit of 7000 a further 10 is clamped
    // away.
    EXPECT_FALSE(s.ScrollBy(10));
    EXPECT_TRUE(s.ScrollBy(-8000));
    EXPECT_EQ(s.pos, 0);
    s.page = 10000;
    EXPECT_FALSE(s.ScrollBy(200));  // everything shows
}

TEST(ScrollModel, TimeArrowsMoveATenthOfThePage)
{
    EXPECT_EQ(TimeLineStep(10000), 1000);
    EXPECT_EQ(TimeLineStep(2500), 250);
    EXPECT_EQ(TimeLineStep(15), 1);    // whole units while a tenth is at least one
    EXPECT_EQ(TimeLineStep(5), 0.5);   // deep zoom: the exact tenth keeps moving
    EXPECT_EQ(TimeLineStep(0), 0);
}

}  // namespace
