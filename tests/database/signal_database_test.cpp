// The database model: its initial state, what clearing releases and what it
// keeps, nodes and their widths.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "database/signal_database.h"

namespace {

// Serves only as an address to recognise: the tests check whether the progress pointer is kept or
// dropped.
int NoProgress(int)
{
    return 0;
}

// Builds by hand a scope at node 0 whose only child is the one-bit net at node 1, with one change
// at time 40. The code must be registered before DecodeChange can find it, and the non-zero time
// lets a later reset to 0 be seen.
void Fill(SignalDatabase& db)
{
    const int scope = db.AddNode();
    db.nodes[scope].name = "top";
    const int net = db.AddNode();
    db.nodes[net].kind = NodeVariable;
    db.nodes[net].name = "clk";
    db.nodes[net].record = db.RegisterCode("!", 1);
    db.nodes[scope].firstChild = net;
    db.currentTime = 40;
    ASSERT_EQ(db.DecodeChange("1!", ""), 0);
}

TEST(SignalDatabase, StartsEmpty)
{
    SignalDatabase db;
    EXPECT_EQ(db.GetNodeCount(), 0);
    EXPECT_TRUE(db.records.empty());
    EXPECT_TRUE(db.times.empty());
    EXPECT_EQ(db.timescale, "1ns");
    EXPECT_EQ(db.currentTime, 0);
    EXPECT_EQ(db.message, "");
    EXPECT_EQ(db.progress, nullptr);
    // Even without nodes there is one level, the top one, whose list would start at node 0.
    EXPECT_EQ(db.cursor.levels, std::vector<int>{0});
    EXPECT_FALSE(db.cursor.topSorted);
}

TEST(SignalDatabase, AddNodeAppendsABlankNode)
{
    SignalDatabase db;
    EXPECT_EQ(db.AddNode(), 0);
    EXPECT_EQ(db.AddNode(), 1);
    EXPECT_EQ(db.GetNodeCount(), 2);
    const HierNode& n = db.nodes[1];
    EXPECT_EQ(n.kind, NodeModule);
    EXPECT_EQ(n.nextSibling, -1);
    EXPECT_EQ(n.firstChild, -1);
    EXPECT_EQ(n.name, "");
}

// Width is asked by node and read from its record. A scope has none and gives 0, as do indices
// outside the table such as -1 and 99.
TEST(SignalDatabase, NodeWidthIsTheRecordsWidth)
{
    SignalDatabase db;
    Fill(db);
    const int bus = db.AddNode();
    db.nodes[bus].kind = NodeVariable;
    db.nodes[bus].record = db.RegisterCode("#", 12);
    EXPECT_EQ(db.GetNodeWidth(0), 0);  // a scope
    EXPECT_EQ(db.GetNodeWidth(1), 1);
    EXPECT_EQ(db.GetNodeWidth(bus), 12);
    EXPECT_EQ(db.GetNodeWidth(-1), 0);
    EXPECT_EQ(db.GetNodeWidth(99), 0);
}

// Clearing a database that holds nothing returns before touching other fields, so the time and
// path set by hand survive.
TEST(SignalDatabase, ClearOfAnUntouchedDatabaseChangesNothing)
{
    SignalDatabase db;
    db.currentTime = 42;
    db.cursor.path = "a.b";
    db.ClearDatabase();
    EXPECT_EQ(db.currentTime, 42);
    EXPECT_EQ(db.cursor.path, "a.b");
}

// Each cursor field gets a value unlike its initial one, so the checks can tell fields that are
// reset from those left alone. Depth, positions and last nodes are kept even though levels shrinks
// to the top level; a caller that wants to browse afterwards has to reset the cursor.
TEST(SignalDatabase, ClearReleasesTheFileAndKeepsTheViewState)
{
    SignalDatabase db;
    Fill(db);
    db.timescale = "10ps";
    db.window.SetTimeRange(5, 50);
    db.SetProgressCallback(NoProgress);
    db.cursor.levels = {0, 1};
    db.cursor.topSorted = true;
    db.cursor.depth = 1;
    db.cursor.modulePos = 3;
    db.cursor.netPos = 4;
    db.cursor.lastModule = 0;
    db.cursor.lastNet = 1;
    db.cursor.path = "top";
    db.cursor.moduleFilter = "a*";
    db.cursor.netFilter = "c?k";

    db.ClearDatabase();

    EXPECT_EQ(db.GetNodeCount(), 0);
    EXPECT_TRUE(db.records.empty());
    EXPECT_TRUE(db.times.empty());
    EXPECT_EQ(db.currentTime, 0);
    EXPECT_EQ(db.FindCode("!"), -1);
    EXPECT_EQ(db.cursor.levels, std::vector<int>{0});
    EXPECT_FALSE(db.cursor.topSorted);
    EXPECT_EQ(db.cursor.path, "");
    EXPECT_EQ(db.cursor.moduleFilter, "");
    EXPECT_EQ(db.cursor.netFilter, "");
    // Kept as they were.
    EXPECT_EQ(db.timescale, "10ps");
    EXPECT_EQ(db.window.startTime, 5);
    EXPECT_EQ(db.window.endTime, 50);
    EXPECT_EQ(db.progress, &NoProgress);
    EXPECT_EQ(db.cursor.depth, 1);
    EXPECT_EQ(db.cursor.modulePos, 3);
    EXPECT_EQ(db.cursor.netPos, 4);
    EXPECT_EQ(db.cursor.lastModule, 0);
    EXPECT_EQ(db.cursor.lastNet, 1);
}

// Goes further than ClearDatabase: the timescale, the message and the progress callback return to
// their initial values too.
TEST(SignalDatabase, InitRestoresTheInitialState)
{
    SignalDatabase db;
    Fill(db);
    db.timescale = "1us";
    db.message = "old";
    db.SetProgressCallback(NoProgress);
    db.InitDatabase();
    EXPECT_EQ(db.GetNodeCount(), 0);
    EXPECT_TRUE(db.records.empty());
    EXPECT_EQ(db.FindCode("!"), -1);
    EXPECT_EQ(db.timescale, "1ns");
    EXPECT_EQ(db.message, "");
    EXPECT_EQ(db.progress, nullptr);
    EXPECT_EQ(db.currentTime, 0);
}

TEST(SignalDatabase, BytesHeldCountsTheTables)
{
    SignalDatabase empty;
    SignalDatabase db;
    Fill(db);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(db.DecodeChange(i % 2 ? "1!" : "0!", ""), 0);
    // Fill made one change and the loop 1000 more, each needing at least four bytes plus one value
    // byte: 1001 * 5 = 5005 bytes above an empty database.
    EXPECT_GE(db.BytesHeld(), empty.BytesHeld() + 1001 * (sizeof(uint32_t) + 1));
}

// Loads one file twice with a clear between. Anything left over would show as a second record, a
// second transition or a second entry in times.
TEST(SignalDatabase, ClearAfterALoadLetsTheNextLoadStartFresh)
{
    const std::string path = testing::TempDir() + "quorlin_model_clear_after_load.vcd";
    std::ofstream(path) << "$var wire 1 ! a $end\n$enddefinitions $end\n#9\n1!\n";
    SignalDatabase db;
    ASSERT_EQ(db.LoadVcd(path), 0);
    db.ClearDatabase();
    EXPECT_EQ(db.currentTime, 0);
    ASSERT_EQ(db.LoadVcd(path), 0);
    ASSERT_EQ(db.records.size(), 1u);
    EXPECT_EQ(db.records[0].transitionCount(), 1);
    EXPECT_EQ(db.times, std::vector<int64_t>{9});
}

}  // namespace
