// The selector's arithmetic without a window: area geometry, pane test,
// column flow with its hit tests, scroll state, and chosen-list clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tracelist/trace_list.h"
#include "ui/common/scroll_model.h"
#include "ui/selector/chosen_list_rules.h"
#include "ui/selector/column_flow.h"
#include "ui/selector/selector_geometry.h"

namespace {

TEST(SelectorGeometry, AreasForAnOrdinaryClient)
{
    // H = 722: the pane height 600 splits 200 / 400.
    const SelectorGeometry g = ComputeSelectorGeometry(990, 722);
    EXPECT_EQ(g.rightWidth, 686);
    EXPECT_EQ(g.captionWidth, 514);
    EXPECT_EQ(g.moduleHeight, 200);
    EXPECT_EQ(g.netHeight, 400);
    EXPECT_EQ(g.netCaptionTop, 264);
    EXPECT_EQ(g.netTop, 294);
    EXPECT_EQ(g.bottomBarTop, 696);

    EXPECT_EQ(g.ChosenPane(), (EdgeRect{10, 10, 270, 694}));
    EXPECT_EQ(g.ListVBar(), (EdgeRect{272, 10, 290, 694}));
    EXPECT_EQ(g.ListHBar(), (EdgeRect{10, 696, 290, 716}));
    EXPECT_EQ(g.ModuleCaption(), (EdgeRect{300, 2, 814, 30}));
    EXPECT_EQ(g.ModuleFilter(), (EdgeRect{814, 2, 986, 30}));
    EXPECT_EQ(g.ModulePane(), (EdgeRect{300, 32, 986, 232}));
    EXPECT_EQ(g.ModuleHBar(), (EdgeRect{300, 234, 986, 254}));
    EXPECT_EQ(g.NetCaption(), (EdgeRect{300, 264, 814, 292}));
    EXPECT_EQ(g.NetFilter(), (EdgeRect{814, 264, 986, 292}));
    EXPECT_EQ(g.NetPane(), (EdgeRect{300, 294, 986, 694}));
    EXPECT_EQ(g.NetHBar(), (EdgeRect{300, 696, 986, 716}));
    EXPECT_EQ(g.ChosenVisibleWidth(), 263);
    EXPECT_EQ(g.ChosenVisibleHeight(), 684);
}

TEST(SelectorGeometry, HeightSplitTruncates)
{
    const SelectorGeometry g = ComputeSelectorGeometry(500, 300);  // 178 = 59 + 119
    EXPECT_EQ(g.moduleHeight, 59);
    EXPECT_EQ(g.netHeight, 119);
    EXPECT_EQ(g.netTop + g.netHeight, 300 - 28);
}

TEST(SelectorGeometry, NarrowAndLowClientsGiveNoNegativeRectangles)
{
    // 200 wide: the right-hand column is -104 wide; 100 high: the panes are negative.
    const SelectorGeometry g = ComputeSelectorGeometry(200, 100);
    EXPECT_EQ(g.rightWidth, -104);
    EXPECT_EQ(g.moduleHeight, -7);
    EXPECT_EQ(g.netHeight, -15);
    for (const EdgeRect& r : {g.ChosenPane(), g.ListVBar(), g.ListHBar(), g.ModuleCaption(), g.ModuleFilter(),
                              g.ModulePane(), g.ModuleHBar(), g.NetCaption(), g.NetFilter(), g.NetPane(),
                              g.NetHBar()}) {
        EXPECT_GE(r.Width(), 0);
        EXPECT_GE(r.Height(), 0);
    }
    // No point lies in either right-hand pane.
    for (int x = 0; x < 200; x += 7)
        for (int y = 0; y < 100; y += 3)
            EXPECT_NE(SelectorPaneAt(g, x, y), PaneModules) << x << "," << y;
}

TEST(SelectorGeometry, PaneTestIncludesEveryEdge)
{
    const SelectorGeometry g = ComputeSelectorGeometry(990, 722);
    struct Case {
        int x, y;
        SelectorPane pane;
    };
    const Case cases[] = {
        {300, 32, PaneModules},  {986, 232, PaneModules}, {299, 100, PaneNone},   {987, 100, PaneNone},
        {500, 31, PaneNone},     {500, 233, PaneNone},    {500, 293, PaneNone},   {500, 294, PaneNets},
        {986, 694, PaneNets},    {500, 695, PaneNone},    {10, 10, PaneChosen},   {270, 694, PaneChosen},
        {271, 100, PaneNone},    {9, 100, PaneNone},      {100, 9, PaneNone},     {100, 695, PaneNone},
        {295, 100, PaneNone},    {500, 15, PaneNone},  // caption row
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectorPaneAt(g, c.x, c.y), c.pane) << c.x << "," << c.y;
}

TEST(ColumnFlow, NamesFlowDownThenIntoTheNextColumn)
{
    // Pane 50 high, rows 12: y 5, 17, 29; at 41 + 12 >= 50 a new column starts.
    const ColumnFlow flow = FlowColumns({30, 70, 20, 40, 10}, 50, 12);
    ASSERT_EQ(flow.boxes.size(), 5u);
    const int expected[][4] = {{5, 5, 30, 0}, {5, 17, 70, 0}, {5, 29, 20, 0}, {85, 5, 40, 1}, {85, 17, 10, 1}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(flow.boxes[i].x, expected[i][0]);
        EXPECT_EQ(flow.boxes[i].y, expected[i][1]);
        EXPECT_EQ(flow.boxes[i].width, expected[i][2]);
        EXPECT_EQ(flow.boxes[i].column, expected[i][3]);
    }
    EXPECT_EQ(flow.columnWidths, (std::vector<int>{70, 40}));
    // The unfinished last column counts with its gap: 85 + 40 + 10.
    EXPECT_EQ(flow.totalWidth, 135);
}

TEST(ColumnFlow, Totals)
{
    EXPECT_EQ(FlowColumns({}, 100, 12).totalWidth, 5);                 // nothing: the start margin
    EXPECT_EQ(FlowColumns({30, 40, 50}, 53, 12).totalWidth, 5 + 50 + 10);  // one full column exactly
    EXPECT_EQ(FlowColumns({0}, 100, 12).totalWidth, 5);                // a zero-width name adds nothing
    EXPECT_EQ(FlowColumns({0}, 0, 12).totalWidth, 15);                 // ... unless it closed a column
}

TEST(ColumnFlow, PaneLowerThanOneRowStillPlacesEveryName)
{
    const ColumnFlow flow = FlowColumns({20, 30, 10}, 8, 12);
    ASSERT_EQ(flow.boxes.size(), 3u);
    EXPECT_EQ(flow.boxes[0].x, 5);
    EXPECT_EQ(flow.boxes[1].x, 35);
    EXPECT_EQ(flow.boxes[2].x, 75);
    for (const FlowBox& b : flow.boxes)
        EXPECT_EQ(b.y, 5);
    EXPECT_EQ(flow.totalWidth, 95);
}

TEST(ColumnFlow, HitTests)
{
    // Column 0: "short" (20) over "longer" (60); column 1 at x 75.
    const ColumnFlow flow = FlowColumns({20, 60, 30}, 41, 12);
    struct Case {
        int x, y, offset;
        int ownWidthHit;
        int columnHit;
    };
    const Case cases[] = {
        {5, 5, 0, 0, 0},      // top-left corner of the first name
        {25, 17, 0, 0, 0},    // right edge and bottom edge: the first hit wins
        {26, 10, 0, -1, 0},   // right of the short name, inside its column
        {65, 10, 0, -1, 0},   // the column's right edge
        {66, 10, 0, -1, -1},  // in the gap between the columns
        {74, 10, 0, -1, -1},
        {75, 10, 0, 2, 2},    // the second column
        {40, 25, 0, 1, 1},
        {4, 10, 0, -1, -1},   // left margin
        {10, 4, 0, -1, -1},   // top margin
        {10, 30, 0, -1, -1},  // below the column's last row
        {0, 10, 5, 0, 0},     // scrolled by 5: the first name starts at 0
        {-1, 10, 5, -1, -1},
        {-60, 10, 75, 0, 0},  // a column scrolled out to the left is still reached
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " offset " << c.offset);
        EXPECT_EQ(flow.NameAt(c.x, c.y, c.offset, 12), c.ownWidthHit);
        EXPECT_EQ(flow.ColumnEntryAt(c.x, c.y, c.offset, 12), c.columnHit);
    }
}

TEST(SelectorScroll, MeasureAndOffset)
{
    ScrollState s{ScrollKind::Pane};
    s.Measure(100, 5);  // nothing to scroll
    EXPECT_EQ(s.page, 10000);
    EXPECT_EQ(s.Offset(), 0);
    s.Measure(100, 100);  // exactly as wide as the pane
    EXPECT_EQ(s.page, 10000);
    s.pos = 3000;  // a stale position is harmless while everything fits
    EXPECT_EQ(s.Offset(), 0);

    s.Measure(100, 400);
    EXPECT_EQ(s.page, 2500);
    EXPECT_FLOAT_EQ(s.scale, 300.0f / 7500.0f);
    EXPECT_EQ(s.pos, 3000);  // measuring keeps the position
    EXPECT_EQ(s.Offset(), 120);
    s.pos = 7500;
    EXPECT_EQ(s.Offset(), 300);  // at the end the last pixel comes into view

    s.Measure(-104, 5);  // a pane squeezed below nothing
    EXPECT_EQ(s.page, 0);
}

TEST(SelectorScroll, StepsAndClamping)
{
    ScrollState s{ScrollKind::Pane};
    s.Measure(100, 400);  // page 2500, positions 0 .. 7500
    EXPECT_FALSE(s.Scroll(ScrollAction::LineBack, 0));
    EXPECT_TRUE(s.Scroll(ScrollAction::LineForward, 0));
    EXPECT_EQ(s.pos, 200);
    EXPECT_TRUE(s.Scroll(ScrollAction::PageForward, 0));
    EXPECT_EQ(s.pos, 2700);
    EXPECT_TRUE(s.Scroll(ScrollAction::Track, 7400));
    EXPECT_EQ(s.pos, 7400);
    EXPECT_TRUE(s.Scroll(ScrollAction::PageForward, 0));
    EXPECT_EQ(s.pos, 7500);
    EXPECT_FALSE(s.Scroll(ScrollAction::LineForward, 0));
    EXPECT_FALSE(s.Scroll(ScrollAction::Ignored, 0));
    EXPECT_EQ(s.pos, 7500);
    EXPECT_TRUE(s.Scroll(ScrollAction::PageBack, 0));
    EXPECT_EQ(s.pos, 5000);

    // Content that shrank leaves the position past the end until the next step.
    s.Measure(100, 200);  // page 5000
    EXPECT_EQ(s.pos, 5000);
    s.pos = 7000;
    EXPECT_TRUE(s.Scroll(ScrollAction::LineBack, 0));
    EXPECT_EQ(s.pos, 5000);
}

TEST(ChosenListRules, RowAndInsertPointFromThePointer)
{
    // Rows are 12 high and start 5 pixels into the pane.
    EXPECT_EQ(ChosenRowAt(0, 5, 12), 0);
    EXPECT_EQ(ChosenRowAt(0, 0, 12), 0);  // the top margin truncates to row 0
    EXPECT_EQ(ChosenRowAt(0, 17, 12), 1);
    EXPECT_EQ(ChosenRowAt(24, 5, 12), 2);  // scrolled by two rows

    // Client y: boundary 0 is drawn at 15, boundary 1 at 27.
    EXPECT_EQ(ChosenInsertPointAt(0, 10, 12, 5), 0);  // the margin above the first row
    EXPECT_EQ(ChosenInsertPointAt(0, 16, 12, 5), 0);
    EXPECT_EQ(ChosenInsertPointAt(0, 17, 12, 5), 1);  // 10 above line 1 ...
    EXPECT_EQ(ChosenInsertPointAt(0, 28, 12, 5), 1);  // ... to 2 below it
    EXPECT_EQ(ChosenInsertPointAt(0, 500, 12, 5), 5);  // below the last row: the end
    EXPECT_EQ(ChosenInsertPointAt(12, 17, 12, 5), 2);
}

TraceList ListOf(int n, std::vector<int> selected)
{
    TraceList list;
    list.Init();
    for (int i = 0; i < n; ++i)
        list.Append(i, std::string("n").append(std::to_string(i)), "top");
    for (int s : selected)
        list.Select(s);
    return list;
}

std::vector<int> SelectedRows(const TraceList& list)
{
    std::vector<int> rows;
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.IsSelected(i))
            rows.push_back(i);
    return rows;
}

TEST(ChosenListRules, Clicks)
{
    struct Case {
        const char* what;
        std::vector<int> before;
        int row;
        bool ctrl, shift;
        std::vector<int> after;
    };
    const Case cases[] = {
        {"plain click selects", {}, 2, false, false, {2}},
        {"plain click keeps the others", {0}, 2, false, false, {0, 2}},
        {"second plain click unselects", {2}, 2, false, false, {}},
        {"ctrl toggles", {1, 2}, 2, true, false, {1}},
        {"ctrl with shift toggles", {0}, 3, true, true, {0, 3}},
        {"shift with nothing selected", {}, 3, false, true, {3}},
        {"shift reaches up to the nearest above", {0, 2, 5}, 4, false, true, {0, 2, 3, 4, 5}},
        {"shift reaches down when nothing is above", {4}, 1, false, true, {1, 2, 3, 4}},
        {"shift on a selected row", {2}, 2, false, true, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TraceList list = ListOf(6, c.before);
        EXPECT_TRUE(ApplyChosenClick(list, c.row, c.ctrl, c.shift));
        EXPECT_EQ(SelectedRows(list), c.after);
    }
    TraceList list = ListOf(3, {1});
    EXPECT_FALSE(ApplyChosenClick(list, 3, false, false));
    EXPECT_FALSE(ApplyChosenClick(list, -1, false, true));
    EXPECT_EQ(SelectedRows(list), (std::vector<int>{1}));
}

}  // namespace
