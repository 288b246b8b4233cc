#include "waveform/transition_queries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "waveform/net_builder.h"

namespace {

// A 4-bit net with changes at 10, 20, 20 (two at one time), 30, shown over a
// window of 0..1000 in 1000 columns: one column per time unit.
class Queries : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus = b.AddNet(4);
        empty = b.AddNet(1);
        scope = b.AddScope();
        b.Change(bus, 10, "0001");
        b.Change(bus, 20, "0010");
        b.Change(bus, 20, "0011");
        b.Change(bus, 30, "0100");
        b.db.window.SetTimeRange(0, 1000);
        b.db.window.SetDrawingArea(0, 0, 1000, 8);
    }

    std::string ValueAt(int node, int64_t t)
    {
        std::string out = "stale";
        ValueAtTime(b.db, node, t, DisplayFormat::Hex, out);
        return out;
    }

    NetBuilder b;
    int bus = -1;
    int empty = -1;
    int scope = -1;
};

TEST_F(Queries, GoverningTransitionIsTheLastAtOrBeforeTheTime)
{
    const SignalRecord& r = b.Record(bus);
    const std::vector<std::pair<int64_t, int>> cases = {
        {-100, 0}, {9, 0}, {10, 0}, {19, 0}, {20, 2}, {29, 2}, {30, 3}, {1000000, 3}};
    for (auto [t, index] : cases)
        EXPECT_EQ(GoverningTransition(b.db, r, t), index) << "t " << t;
    EXPECT_EQ(GoverningTransition(b.db, b.Record(empty), 5), -1);
}

TEST_F(Queries, ValueAtTimeShowsTheGoverningValue)
{
    EXPECT_EQ(ValueAt(bus, 0), "1h");  // before the first change: the first value
    EXPECT_EQ(ValueAt(bus, 10), "1h");
    EXPECT_EQ(ValueAt(bus, 20), "3h");  // the last of two changes at one time
    EXPECT_EQ(ValueAt(bus, 25), "3h");
    EXPECT_EQ(ValueAt(bus, 99), "4h");
    EXPECT_EQ(ValueAt(empty, 20), "");
    EXPECT_EQ(ValueAt(scope, 20), "");
}

TEST_F(Queries, NextAndPreviousAreStrictAndFallBackToTheWindow)
{
    b.db.window.SetTimeRange(3, 700);
    EXPECT_EQ(NextTransition(b.db, bus, 0), 10);
    EXPECT_EQ(NextTransition(b.db, bus, 10), 20);
    EXPECT_EQ(NextTransition(b.db, bus, 19), 20);
    EXPECT_EQ(NextTransition(b.db, bus, 20), 30);  // both changes at 20 are skipped
    EXPECT_EQ(NextTransition(b.db, bus, 30), 700);
    EXPECT_EQ(NextTransition(b.db, empty, 0), 700);
    EXPECT_EQ(PreviousTransition(b.db, bus, 31), 30);
    EXPECT_EQ(PreviousTransition(b.db, bus, 30), 20);
    EXPECT_EQ(PreviousTransition(b.db, bus, 20), 10);
    EXPECT_EQ(PreviousTransition(b.db, bus, 10), 3);
    EXPECT_EQ(PreviousTransition(b.db, bus, 5), 3);
    EXPECT_EQ(PreviousTransition(b.db, empty, 50), 3);
}

TEST(TextQueries, RealsAndStringsAnswerLikeBuses)
{
    NetBuilder b;
    const int level = b.AddNet(64);
    b.ChangeText(level, 10, SignalDatabase::Written::Real, "0.5");
    b.ChangeText(level, 20, SignalDatabase::Written::Real, "1e-3");
    b.db.window.SetTimeRange(0, 1000);
    b.db.window.SetDrawingArea(0, 0, 1000, 8);
    std::string out;
    ValueAtTime(b.db, level, 15, DisplayFormat::Unsigned, out);
    EXPECT_EQ(out, "0.5");
    ValueAtTime(b.db, level, 25, DisplayFormat::Binary, out);
    EXPECT_EQ(out, "0.001");
    EXPECT_EQ(NextTransition(b.db, level, 10), 20);
    EXPECT_EQ(PreviousTransition(b.db, level, 20), 10);
    EXPECT_EQ(SnapToEdge(b.db, level, 18), 20);
}

TEST(SnapToEdge, MovesOntoAnEdgeWithinFiveColumns)
{
    struct Case {
        std::vector<int64_t> edges;
        int64_t t;
        int64_t result;
    };
    const std::vector<Case> cases = {
        {{0}, 3, 0},          // 3 columns right of the only edge
        {{0}, 5, 5},          // 5 or more stays
        {{0}, 4, 0},
        {{100}, 80, 80},      // 20 columns left of it
        {{100}, 97, 100},     // 3 columns left of it
        {{100}, 2, 2},        // nearer the left border than the edge: stays
        {{100}, 100, 100},    // exactly on it
        {{50, 56}, 53, 50},   // a tie goes to the previous edge
        {{50, 56}, 54, 56},
        {{50, 60}, 55, 55},   // 5 from both
        {{50, 60}, 51, 50},
        {{}, 42, 42},
    };
    for (const Case& c : cases) {
        NetBuilder b;
        const int net = b.AddNet(1);
        for (int64_t e : c.edges)
            b.Change(net, e, "1");
        b.db.window.SetTimeRange(0, 1000);
        b.db.window.SetDrawingArea(0, 0, 1000, 8);
        EXPECT_EQ(SnapToEdge(b.db, net, c.t), c.result) << "t " << c.t;
    }
}

TEST(SnapToEdge, MeasuresInColumnsOfTheWindow)
{
    // 10 time units per column: an edge 30 units away is 3 columns away.
    NetBuilder b;
    const int net = b.AddNet(1);
    b.Change(net, 500, "1");
    b.db.window.SetTimeRange(0, 10000);
    b.db.window.SetDrawingArea(0, 0, 1000, 8);
    EXPECT_EQ(SnapToEdge(b.db, net, 530), 500);
    EXPECT_EQ(SnapToEdge(b.db, net, 560), 560);
    // Far outside a deep zoom the columns clamp and nothing is moved.
    b.db.window.SetTimeRange(1000000000, 1000000010);
    EXPECT_EQ(SnapToEdge(b.db, net, 1000000005), 1000000005);
}

}  // namespace
