// Pointer arithmetic of the wave view, checked without a window: rows under
// the pointer, insertion points, divider limits, selection clicks, status text
// and where a click puts a cursor.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <map>

#include "database/signal_database.h"
#include "tracelist/trace_list.h"
#include "ui/common/wheel_steps.h"
#include "ui/wave/cursor_rules.h"
#include "ui/wave/pointer_rules.h"
#include "ui/wave/selection_click_rules.h"

namespace {

TEST(RowAtOffset, CountsRowsFromFivePixelsBelowTheTop)
{
    struct Case { int vOffset, y, expected; };
    const Case cases[] = {
        {0, 0, 0},     // the 5 pixels above the first row still belong to it
        {0, 4, 0},
        {0, 5, 0},
        {0, 16, 0},
        {0, 17, 1},
        {24, 5, 2},    // scrolled down by two rows
        {0, -6, 0},    // -11 / 12 truncates toward zero
        {0, -20, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "V=" << c.vOffset << " y=" << c.y);
        EXPECT_EQ(RowAtOffset(c.vOffset, c.y, 12), c.expected);
    }
    EXPECT_EQ(RowAtOffset(0, 10, 0), -1);
}

TEST(InsertPointAboveRowAt, FollowsTheRowTopsAndStopsAfterTheLastRow)
{
    // View y with the columns starting at 30 and 12-pixel rows: row r's text
    // starts at 35 + 12r, and its insertion line at the same y.
    struct Case { int vOffset, y, rows, expected; };
    const Case cases[] = {
        {0, 30, 4, 0},
        {0, 41, 4, 0},
        {0, 42, 4, 1},   // lowest 5 pixels of row 0: before row 1
        {0, 60, 4, 2},
        {0, 500, 4, 4},  // below the last row: after it
        {12, 30, 4, 1},
        {0, 500, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "V=" << c.vOffset << " y=" << c.y);
        EXPECT_EQ(InsertPointAboveRowAt(c.vOffset, c.y, 30, 12, c.rows), c.expected);
    }
}

TEST(DividerLimits, FollowOnlyStrictlyInsideTheMargins)
{
    // Names column from 10, wave area from 250: the divider follows for 21..239.
    EXPECT_FALSE(NamesDividerFollows(20, 10, 250, 0));
    EXPECT_TRUE(NamesDividerFollows(21, 10, 250, 0));
    EXPECT_TRUE(NamesDividerFollows(239, 10, 250, 0));
    EXPECT_FALSE(NamesDividerFollows(240, 10, 250, 0));
    EXPECT_FALSE(NamesDividerFollows(100, 10, 250, 100));  // no move: nothing to do

    // Values column from 130, wave area ending at 974.
    EXPECT_FALSE(ValuesDividerFollows(140, 130, 974, 0));
    EXPECT_TRUE(ValuesDividerFollows(141, 130, 974, 0));
    EXPECT_TRUE(ValuesDividerFollows(963, 130, 974, 0));
    EXPECT_FALSE(ValuesDividerFollows(964, 130, 974, 0));
    EXPECT_FALSE(ValuesDividerFollows(300, 130, 974, 300));
}

class ListRules : public testing::Test {
protected:
    void SetUp() override
    {
        traces.Init();
        for (int i = 0; i < 10; ++i)
            traces.Append(i + 1, std::string("n").append(std::to_string(i)), "top.cpu");
    }
    void TearDown() override { traces.FreeAll(); }

    std::vector<int> Selected() const
    {
        std::vector<int> rows;
        for (int i = 0; i < traces.GetCount(); ++i)
            if (traces.IsSelected(i))
                rows.push_back(i);
        return rows;
    }

    TraceList traces;
};

TEST_F(ListRules, PlainClickLeavesOnlyTheClickedRow)
{
    traces.Select(1);
    traces.Select(5);
    EXPECT_TRUE(ApplySelectionClick(traces, 3, false, false));
    EXPECT_EQ(Selected(), (std::vector<int>{3}));
    // A plain click on the selected row keeps it selected.
    EXPECT_TRUE(ApplySelectionClick(traces, 3, false, false));
    EXPECT_EQ(Selected(), (std::vector<int>{3}));
}

TEST_F(ListRules, CtrlClickTogglesOneRowWithOrWithoutShift)
{
    traces.Select(1);
    ApplySelectionClick(traces, 3, true, false);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 3}));
    ApplySelectionClick(traces, 3, true, false);
    EXPECT_EQ(Selected(), (std::vector<int>{1}));
    ApplySelectionClick(traces, 7, true, true);  // Ctrl wins over Shift
    EXPECT_EQ(Selected(), (std::vector<int>{1, 7}));
}

TEST_F(ListRules, ShiftClickExtendsFromTheNearestSelectedRow)
{
    traces.Select(2);
    traces.Select(9);
    ApplySelectionClick(traces, 6, false, true);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4, 5, 6, 9}));

    traces.SelectNone();
    traces.Select(4);
    ApplySelectionClick(traces, 1, false, true);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3, 4}));

    traces.SelectNone();
    ApplySelectionClick(traces, 5, false, true);
    EXPECT_EQ(Selected(), (std::vector<int>{5}));
}

TEST_F(ListRules, ClicksOutsideTheListChangeNothing)
{
    traces.Select(4);
    EXPECT_FALSE(ApplySelectionClick(traces, 10, false, false));
    EXPECT_FALSE(ApplySelectionClick(traces, -1, true, false));
    EXPECT_EQ(Selected(), (std::vector<int>{4}));
}

TEST_F(ListRules, StatusTextJoinsScopeAndName)
{
    traces.AppendComment("bus signals");
    traces.Append(20, "clk", "");
    EXPECT_EQ(RowStatusText(traces, 0), "top.cpu.n0");
    EXPECT_EQ(RowStatusText(traces, 10), ".bus signals");
    EXPECT_EQ(RowStatusText(traces, 11), ".clk");
    EXPECT_EQ(RowStatusText(traces, 12), "");
    EXPECT_EQ(RowStatusText(traces, -1), "");
}

// A 1000-unit file shown in a 1000-pixel area: one pixel per time unit, so
// the snapping distances below are plain time differences.
const char* const kEdgesVcd = R"($timescale 1ns $end
$scope module top $end
$var wire 1 ! clk $end
$var wire 1 " tick $end
$upscope $end
$enddefinitions $end
#0
$dumpvars
0!
0"
$end
#100
1!
#200
0!
#300
1!
#400
1"
#408
0"
#1000
0!
)";

class CursorPlacement : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const std::string path = dir.filePath("edges.vcd").toStdString();
        std::ofstream(path) << kEdgesVcd;
        ASSERT_EQ(db.LoadVcd(path), 0) << db.message;
        ASSERT_EQ(db.currentTime, 1000);
        db.ResetToTop();
        ASSERT_EQ(db.EnterScope("top"), 0);
        for (const char* net = db.FirstNet(); net; net = db.NextNet())
            nodes[net] = db.GetLastNet();
        traces.Init();
        traces.Append(nodes["clk"], "clk", "top");   // row 0: y 0..16
        traces.AppendComment("gap");                 // row 1: y 17..28
        traces.Append(nodes["tick"], "tick", "top"); // row 2: y 29..40
        db.window.SetTimeRange(0, 1000);
        db.window.SetDrawingArea(0, 0, 1000, 8);
        area.width = 1000;
        area.rowHeight = 12;
    }
    void TearDown() override { traces.FreeAll(); }

    QTemporaryDir dir;
    SignalDatabase db;
    TraceList traces;
    std::map<std::string, int> nodes;
    WaveAreaView area;
};

TEST_F(CursorPlacement, SnapsToEdgesFewerThanFivePixelsAway)
{
    struct Case { int x, y; int64_t expected; const char* why; };
    const Case cases[] = {
        {0, 10, 0, "left edge"},
        {1000, 10, 1000, "right edge: the last time"},
        {999, 60, 999, "right edge below the list: no snap"},
        {103, 10, 100, "3 pixels after an edge"},
        {104, 10, 100, "4 pixels after an edge"},
        {105, 10, 105, "5 pixels is too far"},
        {97, 10, 100, "3 pixels before an edge"},
        {95, 10, 95, "5 pixels before is too far"},
        {404, 35, 400, "tie between edges 400 and 408: the previous wins"},
        {405, 35, 408, "nearer to the next edge"},
        {103, 20, 103, "comment rows do not snap"},
        {103, 60, 103, "below the last row nothing snaps"},
        {3, 35, 0, "3 pixels after tick's first change at 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(CursorTimeAtPoint(db, traces, area, c.x, c.y), c.expected);
    }
}

TEST_F(CursorPlacement, StaysWithinTheFileWhenTheViewReachesPastItsEnd)
{
    // Zoom 2 at position 8000 (kept after a Zoom Out) shows 799 .. 1299.
    area.zoom = 2.0f;
    area.scrollPos = 8000;
    db.window.SetTimeRange(799, 1299);
    EXPECT_EQ(CursorTimeAtPoint(db, traces, area, 900, 60), 1000);
    EXPECT_EQ(CursorTimeAtPoint(db, traces, area, 900, 10), 1000);
}

TEST_F(CursorPlacement, StepsAlongTheFirstSelectedNet)
{
    traces.Select(0);
    struct Case { int64_t c1; StepDirection dir; int64_t expected; };
    const Case cases[] = {
        {100, StepDirection::Next, 200},      // from a transition to the next one
        {100, StepDirection::Previous, 0},
        {150, StepDirection::Next, 200},      // from between transitions
        {150, StepDirection::Previous, 100},
        {1000, StepDirection::Next, 1000},    // after the last: the visible end, at most L
        {0, StepDirection::Previous, 0},
    };
    db.window.SetTimeRange(0, 1200);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "C1=" << c.c1);
        EXPECT_EQ(SteppedCursorTime(db, traces, c.c1, c.dir), c.expected);
    }
    db.window.SetTimeRange(50, 900);
    EXPECT_EQ(SteppedCursorTime(db, traces, 1000, StepDirection::Next), 900);
    EXPECT_EQ(SteppedCursorTime(db, traces, 0, StepDirection::Previous), 50);
}

TEST_F(CursorPlacement, StepsSkipSelectedCommentsAndNeedANet)
{
    EXPECT_EQ(SteppedCursorTime(db, traces, 100, StepDirection::Next), std::nullopt);
    traces.Select(1);  // only the comment
    EXPECT_EQ(SteppedCursorTime(db, traces, 100, StepDirection::Next), std::nullopt);
    traces.Select(2);  // the comment and tick: tick is the first selected net
    EXPECT_EQ(SteppedCursorTime(db, traces, 100, StepDirection::Next), 400);
    traces.Select(0);  // clk comes first now
    EXPECT_EQ(SteppedCursorTime(db, traces, 100, StepDirection::Next), 200);
}

}  // namespace

namespace {

// A notch of a common wheel gives its steps at once; the small deltas of a
// high-resolution wheel add up to the same, with nothing lost on the way.
TEST(WheelSteps, NotchesAndTheirPartsAddUp)
{
    WheelSteps notch;
    EXPECT_EQ(notch.Take(-120, 3), -3);
    EXPECT_EQ(notch.Take(240, 3), 6);

    WheelSteps fine;
    int total = 0;
    for (int i = 0; i < 15; ++i)
        total += fine.Take(8, 3);  // 15 eighths of a notch: one notch
    EXPECT_EQ(total, 3);
    EXPECT_EQ(fine.Take(30, 3), 0);   // three quarters of a step kept...
    EXPECT_EQ(fine.Take(-30, 3), 0);  // ...and given back by motion the other way
    EXPECT_EQ(fine.Take(40, 3), 1);
    fine.Reset();
    EXPECT_EQ(fine.Take(20, 3), 0);  // half a step: nothing carried from before
}

}  // namespace
