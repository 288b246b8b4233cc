/*
 * Checks the drawing records that BuildShape and BuildShapeInto derive from a net's changes, the
 * display format and the window. The tests fill a NetBuilder with changes, set the time range and
 * drawing area on its database, then compare the resulting records with expected ones. Small
 * hand-written nets fix the rules for level lines, buses and text values. Random nets are compared
 * with LiteralShape, dense nets bound the size of the result, and the last test reuses one
 * ColumnGrid and one TraceShape while the window changes.
 */
#include "waveform/trace_shape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "waveform/column_grid.h"
#include "waveform/literal_shape.h"
#include "waveform/net_builder.h"
#include "waveform/shape_records.h"

namespace {

using F = DisplayFormat;
using K = ShapeKind;

// Window 0..1000 over 1000 columns, rows top 0, middle 4, bottom 8.
constexpr int kTop = 0;
constexpr int kMiddle = 4;
// The drawing area is 9 rows high, so its rows run from 0 to 8. A different height in the tests
// needs different row constants.
constexpr int kBottom = 8;
constexpr int kRight = 1000;

// Digits are written highest bit first. Shape passes the changes on in the order listed, so they
// are given in ascending time.
struct Net {
    int width;
    std::vector<std::pair<int64_t, std::string>> changes;
};

// The area stays 1000 columns wide whatever the range, so a caller that wants one column per time
// unit passes an end 1000 after the start.
TraceShape Shape(const Net& net, F format = F::Hex, int64_t start = 0, int64_t end = 1000)
{
    NetBuilder b;
    const int node = b.AddNet(net.width);
    for (const auto& [t, bits] : net.changes)
        b.Change(node, t, bits);
    b.db.window.SetTimeRange(start, end);
    b.db.window.SetDrawingArea(0, 0, 1000, 9);
    std::optional<TraceShape> shape = BuildShape(b.db, node, format);
    // A gtest ASSERT needs a void function, so this only records the failure. The empty shape
    // returned below then keeps a missing result from being dereferenced.
    EXPECT_TRUE(shape.has_value());
    return shape.value_or(TraceShape{});
}

// A level line that stops at an x or z run carries the column where that run starts in x2 and the
// bottom row in y2. A line that reaches the right border leaves both at 0, hence the defaults.
ShapeRecord Line(std::vector<ShapePoint> points, int x2 = 0, int y2 = 0)
{
    ShapeRecord r;
    r.kind = K::LevelLine;
    r.points = std::move(points);
    r.x2 = x2;
    r.y2 = y2;
    return r;
}

std::vector<K> Kinds(const TraceShape& s)
{
    std::vector<K> kinds;
    for (const ShapeRecord& r : s.records)
        kinds.push_back(r.kind);
    return kinds;
}

// Reports the first record that differs rather than both whole shapes.
void ExpectSameRecords(const std::vector<ShapeRecord>& actual, const std::vector<ShapeRecord>& expected)
{
    // Only the common part is walked here. Missing or surplus records at the end are caught by the
    // size comparison after the loop.
    const size_t n = std::min(actual.size(), expected.size());
    for (size_t i = 0; i < n; ++i)
        if (!(actual[i] == expected[i])) {
            ADD_FAILURE() << "record " << i << ": " << ::testing::PrintToString(actual[i]) << " instead of "
                          << ::testing::PrintToString(expected[i]);
            return;
        }
    EXPECT_EQ(actual.size(), expected.size());
}

// A 1 lies on the top row and a 0 on the bottom row, while neighbouring x or z changes merge into
// one run. A z run ended by another change reaches down to the bottom row, but one that lasts to
// the border stays on the middle row. The line after a z starts from the middle: in "0, z, 1" it
// goes from (300, 4) up to (300, 0). A repeated level still adds its points, so column 30 appears
// twice in "1, 0, 0".
TEST(BuildShape, OneBitRules)
{
    struct Case {
        const char* name;
        Net net;
        int64_t start;
        std::vector<ShapeRecord> records;
    };
    const std::vector<Case> cases = {
        {"0 all through the window", {1, {{0, "0"}}}, 0, {Line({{0, kBottom}, {kRight, kBottom}})}},
        {"0 from before the window", {1, {{50, "0"}}}, 100, {Line({{-49, kBottom}, {kRight, kBottom}})}},  // -49.5 truncated
        {"0, z, 1",
         {1, {{100, "0"}, {200, "z"}, {300, "1"}}},
         0,
         {Line({{100, kBottom}, {200, kBottom}}, 200, kBottom), Box(K::HighZRun, 200, kMiddle, 300, kBottom),
          Line({{300, kMiddle}, {300, kTop}, {kRight, kTop}})}},
        {"x, x, x", {1, {{10, "x"}, {20, "x"}, {30, "x"}}}, 0, {Box(K::UnknownRun, 10, kTop, kRight, kBottom)}},
        {"z, z", {1, {{10, "z"}, {20, "z"}}}, 0, {Box(K::HighZRun, 10, kMiddle, kRight, kMiddle)}},
        {"1, 0, 0",
         {1, {{10, "1"}, {20, "0"}, {30, "0"}}},
         0,
         {Line({{10, kTop}, {20, kTop}, {20, kBottom}, {30, kBottom}, {30, kBottom}, {kRight, kBottom}})}},
        {"1, x, 0",
         {1, {{10, "1"}, {20, "x"}, {30, "0"}}},
         0,
         {Line({{10, kTop}, {20, kTop}}, 20, kBottom), Box(K::UnknownRun, 20, kTop, 30, kBottom),
          Line({{30, kBottom}, {kRight, kBottom}})}},
        {"window before the first change", {1, {{500, "1"}}}, 0, {Line({{500, kTop}, {kRight, kTop}})}},
        {"only changes after the window", {1, {{1500, "1"}}}, 0, {}},
        {"no changes", {1, {}}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The end moves with the start, so the case that starts at 100 also keeps one time unit
        // per column.
        EXPECT_EQ(Shape(c.net, F::Hex, c.start, c.start + 1000).records, c.records);
    }
}

// Each interval between changes becomes a box with its compact hex value as label. The limit of 6
// columns is tested from both sides: 100 to 105 is 5 columns and loses its label, 105 to 111 is 6
// and keeps it.
TEST(BuildShape, BusRules)
{
    // Equal values in a row still give a box each.
    EXPECT_EQ(Shape({8, {{100, "00000001"}, {200, "00000001"}}}).records,
              (std::vector<ShapeRecord>{Box(K::BusSegment, 100, kTop, 200, kBottom, "01"),
                                        Box(K::BusSegment, 200, kTop, kRight, kBottom, "01")}));
    // An interval narrower than 6 columns has no label and is a plain box, even
    // all x; the last interval always counts as wide.
    EXPECT_EQ(Shape({4, {{100, "xxxx"}, {105, "xxxx"}, {111, "zzzz"}}}).records,
              (std::vector<ShapeRecord>{Box(K::BusSegment, 100, kTop, 105, kBottom, ""),
                                        Box(K::BusUnknown, 105, kTop, 111, kBottom, "X"),
                                        Box(K::BusHighZ, 111, kTop, kRight, kMiddle, "Z")}));
    // A change after the end is not drawn but decides the label before it.
    EXPECT_EQ(Shape({4, {{990, "0001"}, {1003, "0010"}}}).records,
              (std::vector<ShapeRecord>{Box(K::BusSegment, 990, kTop, kRight, kBottom, "1")}));
    // The distance to the next change counts, not the visible part: 1002 - 997 is 5 columns, so
    // the label is dropped. Without the change at 1002 this would be the last interval and would
    // count as wide.
    EXPECT_EQ(Shape({4, {{997, "0001"}, {1002, "0010"}}}).records,
              (std::vector<ShapeRecord>{Box(K::BusSegment, 997, kTop, kRight, kBottom, "")}));
    // A change exactly at the end is drawn.
    EXPECT_EQ(Kinds(Shape({4, {{10, "0001"}, {1000, "0010"}}})), (std::vector<K>{K::BusSegment, K::BusSegment}));
    // Width 0 has no digits: every interval is a plain box with an empty label.
    EXPECT_EQ(Shape({0, {{10, ""}, {20, ""}}}).records,
              (std::vector<ShapeRecord>{Box(K::BusSegment, 10, kTop, 20, kBottom, ""),
                                        Box(K::BusSegment, 20, kTop, kRight, kBottom, "")}));
}

TEST(BuildShape, RealsAndStringsAreBoxesLabelledWithTheirText)
{
    NetBuilder b;
    const int state = b.AddNet(1);
    // The first text lasts 3 columns, from 100 to 103, so its box has an empty label. The other
    // two are wide enough to show theirs.
    b.ChangeText(state, 100, SignalDatabase::Written::String, "X");
    b.ChangeText(state, 103, SignalDatabase::Written::String, "RUN");
    b.ChangeText(state, 200, SignalDatabase::Written::String, "Z");
    b.db.window.SetTimeRange(0, 1000);
    b.db.window.SetDrawingArea(0, 0, 1000, 9);
    // A 1-bit string is no level line, and a text of X or Z is no x or z block.
    EXPECT_EQ(BuildShape(b.db, state, F::Binary)->records,
              (std::vector<ShapeRecord>{Box(K::BusSegment, 100, kTop, 103, kBottom, ""),
                                        Box(K::BusSegment, 103, kTop, 200, kBottom, "RUN"),
                                        Box(K::BusSegment, 200, kTop, kRight, kBottom, "Z")}));
}

// In hex an upper-case X or Z makes the special box, and the decimal formats that fall back to hex
// text behave alike. Three x bits give a lower-case x and therefore a plain box. Binary text is
// lower case throughout, yet eight x digits count as unknown while seven followed by a 1 do not.
TEST(BuildShape, BusKindByTheFirstDigitsOfTheLabel)
{
    struct Case {
        int width;
        const char* bits;
        F format;
        K kind;
        const char* label;
    };
    const std::vector<Case> cases = {
        {3, "xxx", F::Hex, K::BusSegment, "x"},
        {4, "xxxx", F::Hex, K::BusUnknown, "X"},
        {8, "zzzzzzzz", F::Hex, K::BusHighZ, "ZZ"},
        {8, "zzzzzzzz", F::Binary, K::BusHighZ, "zzzzzzzz"},
        {8, "zzzzzzzz", F::Unsigned, K::BusHighZ, "ZZh"},
        {8, "xxxxxxxx", F::Signed, K::BusUnknown, "XXh"},
        {8, "xxxxxxxx", F::Binary, K::BusUnknown, "xxxxxxxx"},
        {8, "xxxxxxx1", F::Binary, K::BusSegment, "xxxxxxx1"},
        {8, "00000101", F::Unsigned, K::BusSegment, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bits) + " format " + std::to_string(static_cast<int>(c.format)));
        // A single change makes the last interval, which counts as wide, so the label is present
        // whatever its length.
        const TraceShape s = Shape({c.width, {{10, c.bits}}}, c.format);
        ASSERT_EQ(s.records.size(), 1u);
        EXPECT_EQ(s.records[0].kind, c.kind);
        EXPECT_EQ(s.records[0].label, c.label);
    }
}

TEST(BuildShape, NothingForAScopeOrABadNode)
{
    NetBuilder b;
    const int scope = b.AddScope();
    EXPECT_FALSE(BuildShape(b.db, scope, F::Hex).has_value());
    // The builder holds one node at this point, so 7 lies past the end and -1 before the start.
    EXPECT_FALSE(BuildShape(b.db, 7, F::Hex).has_value());
    EXPECT_FALSE(BuildShape(b.db, -1, F::Hex).has_value());

    // A kept shape that held a net's records holds none after them.
    const int net = b.AddNet(1);
    b.Change(net, 10, "1");
    b.Change(net, 20, "z");
    b.db.window.SetTimeRange(0, 1000);
    b.db.window.SetDrawingArea(0, 0, 1000, 9);
    TraceShape kept;
    ASSERT_TRUE(BuildShapeInto(b.db, net, F::Hex, kept));
    // The level line from 10 and the z run from 20 make two records. Checking them first proves
    // that the failing call below has something to clear.
    ASSERT_EQ(kept.records.size(), 2u);
    EXPECT_FALSE(BuildShapeInto(b.db, scope, F::Hex, kept));
    EXPECT_TRUE(kept.records.empty());
}

// Tells whether the literal comparison applies to this net. Times ascend, so two transitions that
// share a column are neighbours and comparing each with the one before is enough.
bool EveryVisitedTransitionHasItsOwnColumn(const SignalDatabase& db, int node)
{
    const SignalRecord& r = db.records[db.nodes[node].record];
    const TimeToX toX(db.window);
    int previous = 0;
    bool first = true;
    // With a window starting at 100 and changes at 50, 80 and 120, the one at 50 is skipped
    // because 80 is still at or before the start. The walk therefore begins at 80 and ends with
    // the last change not after the end time.
    for (int i = 0; i < r.transitionCount() && db.TransitionTime(r, i) <= db.window.endTime; ++i) {
        if (i + 1 < r.transitionCount() && db.TransitionTime(r, i + 1) <= db.window.startTime)
            continue;  // before the governing transition: not visited
        const int x = toX(db.TransitionTime(r, i));
        if (!first && x == previous)
            return false;
        previous = x;
        // A separate flag is needed because 0, the initial value of previous, is also a real
        // column.
        first = false;
    }
    return true;
}

// Random nets whose visited transitions each have a column of their own give
// exactly the one-primitive-per-transition records.
TEST(BuildShape, EqualsTheLiteralShapeWhereEveryTransitionHasItsOwnColumn)
{
    // The fixed seed repeats the same nets on each run, so a reported round can be reproduced.
    std::mt19937 rng(12345);
    int compared = 0;
    for (int round = 0; round < 400; ++round) {
        // One-bit nets are listed three times to exercise level lines more often. Widths such as
        // 17 and 33 leave the top hex digit partly filled, and 70 is beyond the decimal formats.
        const int width = std::vector<int>{0, 1, 1, 1, 2, 3, 4, 8, 16, 17, 33, 64, 70}[rng() % 13];
        const int columns = 20 + static_cast<int>(rng() % 1200);
        const int unitsPerColumn = 1 + static_cast<int>(rng() % 4);
        const int64_t start = static_cast<int64_t>(rng() % 5000) - 1000;
        const int64_t span = int64_t{columns} * unitsPerColumn;
        NetBuilder b;
        const int node = b.AddNet(width);
        // Starting up to 299 units before the window gives many nets a governing transition
        // outside the left border.
        int64_t t = start - static_cast<int64_t>(rng() % 300);
        const int changes = static_cast<int>(rng() % 300);
        // Some nets repeat a pattern: 0 and z, x and z alternating, 1 again and again.
        const char* pattern = std::vector<const char*>{"", "", "", "0z", "xz", "1"}[rng() % 6];
        for (int i = 0; i < changes; ++i) {
            std::string bits;
            const bool wild = rng() % 3 == 0;
            for (int k = 0; k < width; ++k)
                bits.push_back(*pattern ? pattern[i % std::strlen(pattern)]
                                        : wild ? "01xz"[rng() % 4] : "01"[rng() % 2]);
            // Random digits rarely make a wide value that is all x or all z, so one value in five
            // is forced to be.
            if (width > 1 && rng() % 5 == 0)
                bits = std::string(width, "xz"[rng() % 2]);
            b.Change(node, t, bits);
            // The step exceeds one column's worth of units, so changes inside the window do not
            // share a column.
            t += unitsPerColumn + 1 + static_cast<int64_t>(rng() % (rng() % 4 == 0 ? 40 : 4));
        }
        b.db.window.SetTimeRange(start, start + span);
        b.db.window.SetDrawingArea(static_cast<int>(rng() % 3), static_cast<int>(rng() % 3), columns,
                                   1 + static_cast<int>(rng() % 20));
        const F format = static_cast<F>(rng() % 4);
        if (!EveryVisitedTransitionHasItsOwnColumn(b.db, node))
            continue;  // truncation toward zero can join the first two columns
        ++compared;
        SCOPED_TRACE("round " + std::to_string(round));
        const auto compact = BuildShape(b.db, node, format);
        const auto literal = LiteralShape(b.db, node, format);
        ASSERT_TRUE(compact && literal);
        ExpectSameRecords(compact->records, literal->records);
        if (HasFailure())
            return;
    }
    // Skipped rounds prove nothing, so more than 300 of the 400 must really have been compared.
    EXPECT_GT(compared, 300);
}

// Cost follows the pixels: a million changes in 1000 columns give a shape of
// a few records or points per column.
TEST(BuildShape, DenseNetsGiveAShapeSizedByTheColumns)
{
    NetBuilder b;
    const int clock = b.AddNet(1);
    const int bus = b.AddNet(32);
    std::string bits(32, '0');
    for (int64_t t = 0; t < 1000000; ++t) {
        b.Change(clock, t, t % 2 ? "1" : "0");
        // One bit flips per step, starting at the lowest: t = 0 changes index 31, t = 1 index 30.
        // Neighbouring bus values therefore always differ.
        bits[31 - t % 32] = bits[31 - t % 32] == '0' ? '1' : '0';
        b.Change(bus, t, bits);
    }
    b.db.window.SetTimeRange(0, 1000000);
    b.db.window.SetDrawingArea(0, 0, 1000, 9);
    const TraceShape line = BuildShape(b.db, clock, F::Hex).value();
    // The clock has no x or z, so nothing interrupts its line and one record holds it all.
    ASSERT_EQ(line.records.size(), 1u);
    EXPECT_LE(line.records[0].points.size(), 6u * 1001);
    const TraceShape boxes = BuildShape(b.db, bus, F::Hex).value();
    // The limits count 1001 columns because the right border, column 1000, can be drawn too.
    EXPECT_LE(boxes.records.size(), 2u * 1001);
    EXPECT_GE(boxes.records.size(), 1000u);
}

// One grid kept for every net drawn, as the view keeps it, while the window
// moves, narrows and widens and the file grows: each shape is the one a
// fresh grid gives, so no column is looked up in another window's entries.
TEST(BuildShape, AGridKeptAcrossNetsAndWindowsGivesTheShapesOfAFreshOne)
{
    // The kept shape is reused along with the grid, so records left over from the previous net
    // would show up as a difference.
    NetBuilder b;
    std::mt19937 rng(7);
    const std::vector<int> nets = {b.AddNet(1), b.AddNet(1), b.AddNet(8), b.AddNet(1)};
    // Every step for the first two, every 37th for the bus, every 500th for the last.
    auto append = [&](int64_t from, int64_t to) {
        for (int64_t t = from; t < to; ++t) {
            b.Change(nets[0], t, t % 2 ? "1" : "0");
            b.Change(nets[1], t, std::string(1, "01xz"[rng() % 4]));
            if (t % 37 == 0)
                b.Change(nets[2], t, std::to_string(t % 2) + "0x1z010");
            if (t % 500 == 0)
                b.Change(nets[3], t, t % 1000 ? "z" : "1");
        }
    };
    // The entries are applied in order, and each differs from its predecessor in a way that could
    // leave old grid entries behind.
    struct Window {
        int64_t start, end;
        int originX, width;
        bool grow;  // the file grows first
    };
    // The second window repeats the first. The two from 0 to 40000 are equal as well, but the file
    // doubles between them, so an unchanged window alone must not make old entries count as
    // current. The last ones run past the final change at 39999 and start before time 0.
    const std::vector<Window> windows = {
        {0, 20000, 0, 300, false},   {0, 20000, 0, 300, false},   {5000, 9000, 0, 300, false},
        {5000, 9000, 0, 120, false}, {5000, 9000, 40, 120, false}, {0, 40000, 0, 500, false},
        {0, 40000, 0, 500, true},    {39000, 40010, 0, 500, false}, {-100, 50, 0, 70, false},
    };
    append(0, 20000);
    ColumnGrid grid;
    TraceShape kept;
    for (size_t w = 0; w < windows.size(); ++w) {
        const Window& window = windows[w];
        if (window.grow)
            append(20000, 40000);
        b.db.window.SetTimeRange(window.start, window.end);
        b.db.window.SetDrawingArea(window.originX, 0, window.width, 9);
        for (const int node : nets) {
            SCOPED_TRACE("window " + std::to_string(w) + " net " + std::to_string(node));
            ASSERT_TRUE(BuildShapeInto(b.db, node, F::Hex, grid, kept));
            EXPECT_EQ(kept.records, BuildShape(b.db, node, F::Hex)->records);
        }
    }
}

}  // namespace
