// The VCD reader: header states and their messages, the linking of the
// hierarchy, the dump as a token stream, progress, and the files that real
// simulators write.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "database/signal_database.h"

namespace {

// Test cases run in parallel processes: every file name carries its test's.
std::string TempPath(const std::string& name)
{
    // Null outside a running test, so this helper may be called only from within a test body.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    return testing::TempDir() + "quorlin_reader_" + test->name() + "_" + name;
}

// Feeds the text to the reader from memory, so most tests need no file. Returns 0 on success and
// -1 on failure, as LoadVcd does.
int LoadText(SignalDatabase& db, const std::string& text)
{
    return db.LoadVcdBytes(text);
}

// Names of the list that starts at `head`, following nextSibling.
std::vector<std::string> List(const SignalDatabase& db, int head)
{
    std::vector<std::string> names;
    // The size check ends the walk if wrong links form a loop: at most one name more than there
    // are nodes is collected, and the comparison then fails instead of hanging.
    for (int n = head; n >= 0 && names.size() <= db.nodes.size(); n = db.nodes[n].nextSibling)
        names.push_back(db.nodes[n].name);
    return names;
}

// Returns the first match from `head` on, so among siblings of equal name the one linked earlier
// wins. An empty list, with head -1, gives -1.
int Child(const SignalDatabase& db, int head, const std::string& name)
{
    for (int n = head; n >= 0; n = db.nodes[n].nextSibling) {
        if (db.nodes[n].name == name)
            return n;
    }
    return -1;
}

// Node of a dotted path from the top level, -1 if absent.
int Find(const SignalDatabase& db, const std::string& path)
{
    // Node 0 is the first node read and thus the head of the top-level list.
    int head = db.nodes.empty() ? -1 : 0;
    int node = -1;
    size_t start = 0;
    while (true) {
        const size_t dot = path.find('.', start);
        // At the last piece dot is npos, and the huge count that results makes substr take the
        // rest of the string. An empty piece is looked up like any other, so "top..a" passes
        // through an unnamed scope; a name that itself contains a dot cannot be found this way.
        node = Child(db, head, path.substr(start, dot - start));
        if (node < 0 || dot == std::string::npos)
            return node;
        head = db.nodes[node].firstChild;
        start = dot + 1;
    }
}

// Digits of change i of a net, most significant first ("01xz").
std::string Value(const SignalDatabase& db, const std::string& net, int i)
{
    // A missing net yields a text that no digits can equal, so the failed comparison names the net
    // instead of indexing with -1.
    const int node = Find(db, net);
    if (node < 0)
        return "<no " + net + ">";
    const SignalRecord& r = db.records[db.nodes[node].record];
    // Handed to ValueAt as working space and kept alive until the last cell of the value has been
    // read.
    std::vector<uint8_t> scratch;
    const PackedValue value = r.ValueAt(static_cast<size_t>(i), scratch);
    std::string digits;
    // Cell values 0 to 3 stand for 0, 1, x and z and index the literal directly. Cell 0 is the
    // least significant bit, so counting down writes the digits as people read them.
    for (int bit = r.width - 1; bit >= 0; --bit)
        digits += "01xz"[value.Cell(bit)];
    return digits;
}

// One time per change, so two changes at the same time stamp appear twice. The net has to exist,
// since the index from Find is used without a check.
std::vector<int64_t> Times(const SignalDatabase& db, const std::string& net)
{
    const SignalRecord& r = db.records[db.nodes[Find(db, net)].record];
    std::vector<int64_t> times;
    for (int i = 0; i < r.transitionCount(); ++i)
        times.push_back(db.TransitionTime(r, i));
    return times;
}

const char* const kHeader =
    "$timescale 1ns $end\n"
    "$scope module top $end\n"
    "$var wire 1 ! clk $end\n"
    "$var wire 8 # bus [7:0] $end\n"
    "$upscope $end\n"
    "$enddefinitions $end\n";

// The message is compared whole, line number included.
struct MessageCase {
    const char* name;
    std::string text;
    const char* message;
};

TEST(VcdReader, FailsWithTheMessageAndLineOfTheFirstFault)
{
    const std::string h = kHeader;  // six lines
    std::string nested;
    // The "<=" opens one scope more than the limit, so the fault lies on the line just after the
    // deepest permitted scope.
    for (int i = 0; i <= SignalDatabase::kMaxScopeDepth; ++i)
        nested += "$scope module m $end\n";
    // The stray word and the unknown keyword come after a change on purpose: the first word of a
    // dump is accepted as its opening keyword, so without the "1!" before them they would not
    // fail.
    const MessageCase cases[] = {
        {"unknown var type", "$scope module a $end\n$var wire 1 ! x $end\n$var bogus 1 # y $end\n",
         "Expecting wire, reg or real after $var on line 3"},
        {"var type on a later line", "$var\n\nbogus 1 # y $end\n", "Expecting wire, reg or real after $var on line 3"},
        {"upscope at top level", "$scope module a $end\n$upscope $end\n$upscope $end\n",
         "Scope stack underflow on line 3"},
        {"time without number", h + "#10\n1!\n#x\n", "Can't read time on line 9"},
        {"bare hash", h + "#\n", "Can't read time on line 7"},
        {"unknown scalar code", h + "#0\n1!\n1?\n", "Can't load transition on line 9"},
        {"unknown vector code", h + "#0\nb1 #\nb1 ?\n", "Can't load transition on line 9"},
        {"vector code missing at end", h + "#0\nb1", "Can't load transition on line 8"},
        {"vector code missing before the last line feed", h + "#0\nb101\n", "Can't load transition on line 8"},
        {"real without code before a scalar", h + "#0\nr1.5\n1!\n", "Can't load transition on line 8"},
        {"unknown real code", h + "#0\nr1.5 ?\n", "Can't load transition on line 8"},
        {"unknown string code", h + "#0\nsIDLE ?\n", "Can't load transition on line 8"},
        {"port change without its code", h + "#0\npD 6 0\n", "Can't load transition on line 8"},
        {"scalar with a space before its code", h + "#0\n1 !\n", "Can't load transition on line 8"},
        {"stray word after a change", h + "1!\nhello\n", "Can't load transition on line 8"},
        {"unknown keyword after a change", h + "1!\n$dumpports\n",
         "Can't load transition on line 8"},
        {"width beyond the limit", "$var wire 99999999999 ! x $end\n", "Signal too wide on line 1"},
        {"width just beyond the limit", "$var wire 1048577 ! x $end\n", "Signal too wide on line 1"},
        {"nesting beyond the limit", nested, "Scope stack overflow on line 10001"},
        {"CRLF lines count like LF lines", "$scope module a $end\r\n$upscope $end\r\n$upscope $end\r\n",
         "Scope stack underflow on line 3"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database for each case, so no message or node from the case before can make a
        // check pass.
        SignalDatabase db;
        EXPECT_EQ(LoadText(db, c.text), -1);
        EXPECT_EQ(db.message, c.message);
    }
}

TEST(VcdReader, OpenFailuresNameThePath)
{
    SignalDatabase db;
    const std::string missing = TempPath("does_not_exist.vcd");
    EXPECT_EQ(db.LoadVcd(missing), -1);
    EXPECT_EQ(db.message, "Can't open " + missing + " for read");

    // A directory opens on Linux but is not a file to read.
    const std::string directory = TempPath("a_directory");
    // The result is not checked: a directory left by an earlier run serves just as well.
    mkdir(directory.c_str(), 0700);
    EXPECT_EQ(db.LoadVcd(directory), -1);
    EXPECT_EQ(db.message, "Can't open " + directory + " for read");
}

TEST(VcdReader, NamedPipeFailsAtOnce)
{
    // Opening a pipe that nobody writes to waits for ever; the alarm turns
    // such a wait into a failed test.
    SignalDatabase db;
    const std::string fifo = TempPath("pipe.vcd");
    // Removes what an interrupted run may have left, because mkfifo fails when the path already
    // exists.
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    alarm(20);
    EXPECT_EQ(db.LoadVcd(fifo), -1);
    // Cancels the pending alarm, which would otherwise end the process during whatever test runs
    // next.
    alarm(0);
    EXPECT_EQ(db.message, "Can't open " + fifo + " for read");
    std::remove(fifo.c_str());
}

// The previous contents go before the new file is opened, so a failed open leaves an empty
// database, not the old design under a new error message.
TEST(VcdReader, FailedOpenStillClearsThePreviousFile)
{
    SignalDatabase db;
    ASSERT_EQ(LoadText(db, std::string(kHeader) + "#0\n1!\n"), 0);
    EXPECT_EQ(db.LoadVcd(TempPath("missing.vcd")), -1);
    EXPECT_TRUE(db.nodes.empty());
    EXPECT_TRUE(db.records.empty());
}

// The first load fails on purpose, so that there is an old message for the second one to remove.
TEST(VcdReader, SuccessfulLoadEmptiesTheMessage)
{
    SignalDatabase db;
    ASSERT_EQ(LoadText(db, "$upscope $end\n"), -1);
    ASSERT_EQ(LoadText(db, kHeader), 0);
    EXPECT_EQ(db.message, "");
}

// The end of the input closes whatever is still open without an error, so a dump cut off in its
// header remains usable. Only a complete but wrong construct is a fault.
TEST(VcdReader, EmptyAndUnfinishedFilesLoad)
{
    const char* const texts[] = {
        "",
        "$scope module a $end\n$var wire 1 ! x",         // ends inside a declaration
        "$scope module a $end\n$scope module b $end\n",  // scopes left open
        "$comment never closed\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        SignalDatabase db;
        EXPECT_EQ(LoadText(db, text), 0);
        EXPECT_EQ(db.message, "");
    }
}

// The words on the value's line are joined without spaces, so "1 ns" becomes "1ns". Empty space
// and line feeds before the value are passed over.
TEST(VcdReader, TimescaleTakesItsValueFromOneLine)
{
    struct Case {
        const char* text;
        const char* timescale;
    };
    const Case cases[] = {
        {"$timescale 1 ns $end\n", "1ns"},
        {"$timescale 10ps $end\n", "10ps"},
        {"$timescale\n  100 fs\n$end\n", "100fs"},
        {"$timescale\n\t1ns\n$end\n", "1ns"},
        // A value split over two lines keeps only its first line.
        {"$timescale\n1\nns\n$end\n", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SignalDatabase db;
        ASSERT_EQ(LoadText(db, c.text), 0);
        EXPECT_EQ(db.timescale, c.timescale);
    }
}

// "$end" is itself stored as the value, and the search for the closing "$end" then runs on to the
// next one. That swallows the whole declaration of "lost", and reading resumes at "kept".
TEST(VcdReader, TimescaleWithoutValueStoresEndAndSkipsToTheNextEnd)
{
    SignalDatabase db;
    ASSERT_EQ(LoadText(db, "$timescale $end\n$scope module lost $end\n$scope module kept $end\n"), 0);
    EXPECT_EQ(db.timescale, "$end");
    EXPECT_EQ(List(db, 0), std::vector<std::string>{"kept"});
}

// A load does not put the timescale back to its default, so a file that does not state one is
// shown with the unit of the file before it.
TEST(VcdReader, FileWithoutTimescaleKeepsThePreviousOne)
{
    SignalDatabase db;
    ASSERT_EQ(LoadText(db, "$timescale 10 us $end\n"), 0);
    ASSERT_EQ(LoadText(db, "$scope module a $end\n"), 0);
    EXPECT_EQ(db.timescale, "10us");
}

// A range given as a separate word is joined to the name without a space, so "data [7:0]" and
// "nib[3:0]" end up in the same form. Lookups such as Find therefore need the range as part of the
// name.
TEST(VcdReader, VariableNamesTakeTheirBitRange)
{
    SignalDatabase db;
    ASSERT_EQ(LoadText(db,
                       "$scope module m $end\n"
                       "$var wire 8 # data [7:0] $end\n"
                       "$var reg 4 $ nib[3:0] $end\n"
                       "$var wire 1 ! clk $end\n"
                       // The name ends its line: the range or $end follows on the next.
                       "$var wire 8 % split\n[7:0] $end\n"
                       "$var wire 1 & alone\n$end\n"
                       "$var wire 1 ' last\n\n$end\n"
                       // Without its $end: a keyword on the next line is a section of its own.
                       "$var wire 1 ( open\n$scope module inner $end\n$upscope $end\n"
                       "$upscope $end\n"),
              0);
    EXPECT_EQ(List(db, db.nodes[0].firstChild),
              (std::vector<std::string>{"data[7:0]", "nib[3:0]", "clk", "split[7:0]", "alone", "last", "open",
                                        "inner"}));
    EXPECT_EQ(db.GetNodeWidth(Find(db, "m.split[7:0]")), 8);
}

// Nodes are stored in reading order: top, a, sub, b, t, c, second. The link from sub to c has to
// skip b and t, which were read in between, so each open scope needs to remember its own last
// child.
TEST(VcdReader, LinksEveryNodeAfterTheOneBeforeIt)
{
    SignalDatabase db;
    ASSERT_EQ(LoadText(db,
                       "$scope module top $end\n"
                       "$var wire 1 ! a $end\n"
                       "$scope module sub $end\n"
                       "$var wire 1 \" b $end\n"
                       "$scope task t $end\n"
                       "$upscope $end\n"
                       "$upscope $end\n"
                       "$var wire 1 # c $end\n"
                       "$upscope $end\n"
                       "$scope module second $end\n"
                       "$upscope $end\n"),
              0);
    // Seven declarations, seven nodes: closing a scope adds none.
    ASSERT_EQ(db.GetNodeCount(), 7);
    EXPECT_EQ(List(db, 0), (std::vector<std::string>{"top", "second"}));
    EXPECT_EQ(List(db, db.nodes[0].firstChild), (std::vector<std::string>{"a", "sub", "c"}));
    const int sub = Find(db, "top.sub");
    EXPECT_EQ(List(db, db.nodes[sub].firstChild), (std::vector<std::string>{"b", "t"}));
    const int task = Find(db, "top.sub.t");
    EXPECT_EQ(db.nodes[task].kind, NodeTask);
    EXPECT_EQ(db.nodes[task].firstChild, -1);
    EXPECT_EQ(db.nodes[sub].kind, NodeModule);
    EXPECT_EQ(db.nodes[Find(db, "top.a")].kind, NodeVariable);
    EXPECT_EQ(db.nodes[Find(db, "top.a")].firstChild, -1);
}

// Each type is tried in a file of its own, so one rejected word cannot hide another. The
// capitalised "Wire" at the end shows that the match is exact.
TEST(VcdReader, AcceptsEveryStandardVariableType)
{
    const char* const types[] = {
        "event", "integer", "parameter", "real", "realtime", "reg", "supply0", "supply1", "time",
        "tri", "triand", "trior", "trireg", "tri0", "tri1", "wand", "wire", "wor", "logic", "bit",
        "byte", "shortint", "int", "longint", "shortreal", "enum", "string", "port", "real_parameter",
        "sparray", "in", "out", "inout", "buffer", "linkage"};
    for (const char* type : types) {
        SCOPED_TRACE(type);
        SignalDatabase db;
        EXPECT_EQ(LoadText(db, std::string("$var ") + type + " 1 ! v $end\n"), 0);
        EXPECT_EQ(db.GetNodeCount(), 1);
    }
    SignalDatabase db;
    EXPECT_EQ(LoadText(db, "$var Wire 1 ! v $end\n"), -1);  // keywords are case-sensitive
}

// Only task and function become NodeTask; the other types listed, processes and packages included,
// are browsed as modules.
TEST(VcdReader, AcceptsEveryScopeTypeWithItsKind)
{
    struct Case {
        const char* type;
        NodeKind kind;
    };
    const Case cases[] = {
        {"module", NodeModule}, {"task", NodeTask}, {"function", NodeTask}, {"begin", NodeModule},
        {"fork", NodeModule}, {"interface", NodeModule}, {"package", NodeModule}, {"program", NodeModule},
        {"class", NodeModule}, {"struct", NodeModule}, {"union", NodeModule}, {"generate", NodeModule},
        {"clocking", NodeModule}, {"vhdl_architecture", NodeModule}, {"vhdl_process", NodeModule},
        {"unknown", NodeModule}, {"entity", NodeModule}, {"vhdl_package", NodeModule},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SignalDatabase db;
        ASSERT_EQ(LoadText(db, std::string("$scope ") + c.type + " s $end\n"), 0);
        ASSERT_EQ(db.GetNodeCount(), 1);
        EXPECT_EQ(db.nodes[0].kind, c.kind);
    }
}

// The word after the type may already be "$end", and in "$scope $end" even the type is missing.
// The reader must not look further for a name, or it would swallow the declaration that follows.
TEST(VcdReader, AScopeWithoutANameKeepsAnEmptyNameAndWhatFollows)
{
    SignalDatabase db;
    ASSERT_EQ(LoadText(db, "$scope module top $end\n$scope module $end\n$var wire 1 ! a $end\n$upscope $end\n"
                           "$scope module $end $var wire 1 \" b $end $upscope $end\n"
                           "$scope $end\n$upscope $end\n$var wire 1 # c $end\n$upscope $end\n"),
              0)
        << db.message;
    // Like any scope opened again under its name, the unnamed ones are one.
    EXPECT_EQ(List(db, db.nodes[0].firstChild), (std::vector<std::string>{"", "c"}));
    const int unnamed = Child(db, db.nodes[0].firstChild, "");
    EXPECT_EQ(db.nodes[unnamed].kind, NodeModule);
    EXPECT_EQ(List(db, db.nodes[unnamed].firstChild), (std::vector<std::string>{"a", "b"}));
    // The nodes are top, the one unnamed scope that the three declarations share, a, b and c.
    EXPECT_EQ(db.GetNodeCount(), 5);
}

// The size may be a range instead of a number. Its width is the distance between the bounds plus
// one, in either direction: [7:0] gives 8 and [0:3] gives 4. A single index is one bit, and a
// range without numbers gives 0.
TEST(VcdReader, RangeSizesOfExtendedVcdGiveTheirWidth)
{
    SignalDatabase db;
    ASSERT_EQ(LoadText(db, "$var port [7:0] <0 a $end\n$var port [0:3] <1 b $end\n$var port [5] <2 c $end\n"
                           "$var port [x] <3 d $end\n"),
              0);
    EXPECT_EQ(db.GetNodeWidth(Find(db, "a")), 8);
    EXPECT_EQ(db.GetNodeWidth(Find(db, "b")), 4);
    EXPECT_EQ(db.GetNodeWidth(Find(db, "c")), 1);
    EXPECT_EQ(db.GetNodeWidth(Find(db, "d")), 0);
}

// A change as the database keeps it: its text for reals and strings, else
// its digits.
std::string Shown(const SignalDatabase& db, const std::string& net, int i)
{
    // Checked first for the same reason as in Value, since the record is needed here to choose
    // between text and digits.
    const int node = Find(db, net);
    if (node < 0)
        return "<no " + net + ">";
    const SignalRecord& r = db.records[db.nodes[node].record];
    return r.HasTextValues() ? std::string(db.TransitionText(r, i)) : Value(db, net, i);
}

// One expected change: `change` is its index within the net's own list, not within the file.
struct FixtureChange {
    const char* file;
    const char* net;
    int change;
    int64_t time;
    const char* shown;
};

// Text values must come back exactly as written, among them an empty string and one holding a
// space. Overlong vectors lose digits on the left, because the rightmost digits are the low bits.
TEST(VcdReader, FilesOfOtherWritersKeepEveryValue)
{
    const FixtureChange cases[] = {
        {"strings_and_reals.vcd", "top.state", 0, 0, "IDLE"},
        {"strings_and_reals.vcd", "top.state", 1, 10, "0 V"},
        {"strings_and_reals.vcd", "top.state", 2, 20, "'a'"},
        {"strings_and_reals.vcd", "top.state", 3, 30, ""},
        {"strings_and_reals.vcd", "top.level", 0, 0, "0"},
        {"strings_and_reals.vcd", "top.level", 1, 10, "0.1"},
        {"strings_and_reals.vcd", "top.level", 2, 20, "-3.14159265358979"},
        {"strings_and_reals.vcd", "top.level", 3, 30, "1e+300"},
        {"strings_and_reals.vcd", "top.stamp", 0, 0, "1.5e-09"},
        // A string on a reg (as MyHDL writes enumerations) makes it a string.
        {"strings_and_reals.vcd", "top.mode", 1, 20, "ON"},
        {"strings_and_reals.vcd", "top.clk", 1, 10, "1"},
        {"empty_scope_names.vcd", "top..a", 1, 5, "0"},
        {"empty_scope_names.vcd", "top.q.b", 0, 0, "0"},
        {"empty_scope_names.vcd", "top.arch.obj.c", 0, 0, "1"},
        // Port states: what maps onto 0, 1, x and z; the strengths are read past.
        {"extended_ports.vcd", "top.clk", 0, 0, "0"},
        {"extended_ports.vcd", "top.clk", 1, 10, "1"},
        {"extended_ports.vcd", "top.clk", 2, 20, "0"},
        {"extended_ports.vcd", "top.data", 0, 0, "01xz"},
        {"extended_ports.vcd", "top.data", 1, 10, "1100"},
        {"extended_ports.vcd", "top.data", 2, 20, "xxzz"},
        {"extended_ports.vcd", "top.en", 0, 0, "z"},
        {"extended_ports.vcd", "top.en", 1, 10, "x"},
        // Digits beyond the width never count.
        {"overlong_vectors.vcd", "top.nibble[3:0]", 0, 0, "0101"},
        {"overlong_vectors.vcd", "top.nibble[3:0]", 1, 1, "xz10"},
        {"overlong_vectors.vcd", "top.pair[1:0]", 0, 0, "11"},
        {"overlong_vectors.vcd", "top.pair[1:0]", 1, 1, "11"},
    };
    for (const FixtureChange& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.net + " change " + std::to_string(c.change));
        // The file is loaded afresh for each row, which keeps the rows independent of their order.
        SignalDatabase db;
        ASSERT_EQ(db.LoadVcd(std::string(QUORLIN_TEST_DATA "/writers/") + c.file), 0) << db.message;
        const int node = Find(db, c.net);
        ASSERT_GE(node, 0);
        const SignalRecord& r = db.records[db.nodes[node].record];
        // Stops the case before an index past the last change is used.
        ASSERT_LT(c.change, r.transitionCount());
        EXPECT_EQ(db.TransitionTime(r, c.change), c.time);
        EXPECT_EQ(Shown(db, c.net, c.change), c.shown);
    }
}

// The record is made by the first declaration of a code, so "alias" keeps text although it is
// declared as a wire: it shares code "!" with the real "r".
TEST(VcdReader, OnlyRealAndStringTypesKeepText)
{
    SignalDatabase db;
    ASSERT_EQ(LoadText(db, "$var real 64 ! r $end\n$var real_parameter 64 \" p $end\n$var shortreal 32 # s $end\n"
                           "$var string 1 $ t $end\n$var wire 8 % w $end\n$var integer 32 & i $end\n"
                           "$var wire 8 ! alias $end\n"),
              0);
    for (const char* net : {"r", "p", "s", "t", "alias"})
        EXPECT_TRUE(db.records[db.nodes[Find(db, net)].record].HasTextValues()) << net;
    for (const char* net : {"w", "i"})
        EXPECT_FALSE(db.records[db.nodes[Find(db, net)].record].HasTextValues()) << net;
}

// Digits at the start count and the rest of the word is ignored, so "12abc" gives 12. A word
// without leading digits and a negative number both give 0 and still load.
TEST(VcdReader, SizeThatIsNotAPositiveNumberGivesWidthZero)
{
    SignalDatabase db;
    ASSERT_EQ(LoadText(db, "$var wire x ! a $end\n$var wire -4 # b $end\n$var wire 12abc $ c $end\n"
                           "$enddefinitions $end\n#3\n1!\nb1 #\n"),
              0);
    EXPECT_EQ(db.GetNodeWidth(Find(db, "a")), 0);
    EXPECT_EQ(db.GetNodeWidth(Find(db, "b")), 0);
    EXPECT_EQ(db.GetNodeWidth(Find(db, "c")), 12);
    // Changes of a width-0 signal are kept, with no value bytes.
    const SignalRecord& a = db.records[db.nodes[Find(db, "a")].record];
    ASSERT_EQ(a.transitionCount(), 1);
    std::vector<uint8_t> scratch;
    // A width of 0 needs no cells, yet the transition and its time are there, so code that draws
    // values must cope with an empty one.
    EXPECT_EQ(a.ValueAt(0, scratch).byteCount, 0);
    EXPECT_EQ(db.TransitionTime(a, 0), 3);
}

// Line breaks mean no more than spaces here: several changes may share a line, and a vector's code
// may stand on the next one. The dump keywords and their "$end" are passed over while the changes
// between them count, whereas the content of a comment is skipped whole, or its "1?" would fail as
// an unknown code.
TEST(VcdReader, DumpIsAStreamOfTokens)
{
    SignalDatabase db;
    ASSERT_EQ(LoadText(db, std::string(kHeader) +
                               // No $dumpvars: the very first change counts.
                               "1!\n"
                               "#10 0! b101 #\n"
                               "#20\tb1x\n#\n"  // a vector's code may be any token, even "#"
                               "#30 $dumpoff 1! $end $dumpon $dumpall 0! $end\n"
                               "$comment a word 1? in a comment\n is skipped $end\n"
                               "#40 x!\n"),
              0);
    // The first change precedes any time stamp and so gets time 0. The two entries of 30 come from
    // the dumpoff and dumpall sections after "#30".
    EXPECT_EQ(Times(db, "top.clk"), (std::vector<int64_t>{0, 10, 30, 30, 40}));
    EXPECT_EQ(Value(db, "top.clk", 0), "1");
    EXPECT_EQ(Value(db, "top.clk", 1), "0");
    EXPECT_EQ(Value(db, "top.clk", 4), "x");
    EXPECT_EQ(Times(db, "top.bus[7:0]"), (std::vector<int64_t>{10, 20}));
    EXPECT_EQ(Value(db, "top.bus[7:0]", 0), "00000101");
    // Short vectors are filled from the left with 0 when their first digit is 0 or 1, so "1x"
    // becomes six zeros followed by "1x".
    EXPECT_EQ(Value(db, "top.bus[7:0]", 1), "0000001x");
    EXPECT_EQ(db.currentTime, 40);
}

// Changes before the first "#" belong to time 0. "bz" has a single digit for eight bits, and since
// it is z it fills them all, unlike a leading 1, which would be padded with zeros.
TEST(VcdReader, DumpvarsBlockAndChangesBeforeAnyTimeStamp)
{
    SignalDatabase db;
    ASSERT_EQ(LoadText(db, std::string(kHeader) + "$dumpvars\nx!\nbz #\n$end\n#7\n1!\n"), 0);
    EXPECT_EQ(Times(db, "top.clk"), (std::vector<int64_t>{0, 7}));
    EXPECT_EQ(Value(db, "top.bus[7:0]", 0), "zzzzzzzz");
}

// "$dumpports" passes here because it is the first word that is not a time stamp; after a change
// the same word fails the load.
TEST(VcdReader, FirstWordOfTheDumpIsTakenForItsOpeningKeyword)
{
    SignalDatabase db;
    ASSERT_EQ(LoadText(db, std::string(kHeader) + "#0\n$dumpports\n1!\n"), 0);
    EXPECT_EQ(Times(db, "top.clk"), (std::vector<int64_t>{0}));
}

// Times are stored as they come, so they may be negative or run backwards, and a lookup must not
// assume that they ascend. The number ends at the first other character: "#50abc" is 50.
TEST(VcdReader, TimesAreSignedAndNotCompared)
{
    SignalDatabase db;
    ASSERT_EQ(LoadText(db, std::string(kHeader) + "#-5\n1!\n#100\n0!\n#50abc\n1!\n"), 0);
    EXPECT_EQ(Times(db, "top.clk"), (std::vector<int64_t>{-5, 100, 50}));
    EXPECT_EQ(db.currentTime, 50);
}

// currentTime follows each time stamp, also one without changes after it, so a viewer can show the
// quiet end of a run.
TEST(VcdReader, LastTimeStampIsTheEndOfTheFileEvenWithoutChanges)
{
    SignalDatabase db;
    ASSERT_EQ(LoadText(db, std::string(kHeader) + "#0\n1!\n#900\n"), 0);
    EXPECT_EQ(db.currentTime, 900);
    // A file with no declarations must not hand its last time to the next.
    ASSERT_EQ(LoadText(db, "$enddefinitions $end\n#77\n"), 0);
    ASSERT_EQ(LoadText(db, std::string(kHeader) + "1!\n"), 0);
    EXPECT_EQ(Times(db, "top.clk"), (std::vector<int64_t>{0}));
    EXPECT_EQ(db.currentTime, 0);
}

// A code that is declared again gets a second node but no second record, and the first width
// stands: "d" reports 8 bits although it was declared with 4. The value "b11" is therefore padded
// to eight digits for both names.
TEST(VcdReader, AliasesShareTheRecordOfTheFirstDeclaration)
{
    SignalDatabase db;
    ASSERT_EQ(LoadText(db,
                       "$scope module a $end\n$var wire 8 # q [7:0] $end\n$upscope $end\n"
                       "$scope module b $end\n$var wire 4 # d [3:0] $end\n$upscope $end\n"
                       "$enddefinitions $end\n#1\nb11 #\n"),
              0);
    ASSERT_EQ(db.records.size(), 1u);
    EXPECT_EQ(db.nodes[Find(db, "a.q[7:0]")].record, db.nodes[Find(db, "b.d[3:0]")].record);
    EXPECT_EQ(db.GetNodeWidth(Find(db, "b.d[3:0]")), 8);
    EXPECT_EQ(Value(db, "b.d[3:0]", 0), "00000011");
}

// A scope is taken up again only if a sibling has the same name and the same kind. The second
// module "mem" adds w1 behind w0 without a new node, while the task "mem" gets a node of its own.
// New children must go behind the last existing child, not replace the list.
TEST(VcdReader, ReopenedScopeContinuesTheFirstOne)
{
    SignalDatabase db;
    ASSERT_EQ(LoadText(db,
                       "$scope module tb $end\n"
                       "$scope module mem $end\n$var reg 8 ! w0 $end\n$upscope $end\n"
                       "$var wire 1 \" after $end\n"
                       "$scope module mem $end\n$var reg 8 # w1 $end\n$upscope $end\n"
                       "$var wire 1 $ later $end\n"
                       "$scope task mem $end\n$upscope $end\n"  // another kind: a scope of its own
                       "$upscope $end\n"
                       "$scope module tb $end\n$var wire 1 % top_again $end\n$upscope $end\n"
                       "$scope module empty $end\n$upscope $end\n"
                       "$scope module empty $end\n$var wire 1 & e $end\n$upscope $end\n"),
              0);
    EXPECT_EQ(List(db, 0), (std::vector<std::string>{"tb", "empty"}));
    EXPECT_EQ(List(db, db.nodes[0].firstChild),
              (std::vector<std::string>{"mem", "after", "later", "mem", "top_again"}));
    // Find returns the first sibling of that name, which is the module and not the task.
    EXPECT_EQ(List(db, db.nodes[Find(db, "tb.mem")].firstChild), (std::vector<std::string>{"w0", "w1"}));
    EXPECT_EQ(List(db, db.nodes[Find(db, "empty")].firstChild), std::vector<std::string>{"e"});
}

// Names, codes, lines and nesting far longer than usual must come through whole; the 1500 scopes
// stay below the depth limit.
TEST(VcdReader, ReadsLongLinesNamesCodesAndDeepNesting)
{
    const std::string code(150, 'c');
    const std::string name(500, 'n');
    std::string digits(3000, '0');
    // The leftmost digit is the highest bit, so the '1' put at index 0 is read back as cell 2999
    // and the 'z' at index 2999 as cell 0.
    digits[0] = '1';
    digits[2999] = 'z';
    std::string text = "$timescale " + std::string(120, '1') + "ps $end\n";
    for (int i = 0; i < 1500; ++i)
        text += "$scope module s $end\n";
    text += "$var wire 3000 " + code + " " + name + " $end\n";
    for (int i = 0; i < 1500; ++i)
        text += "$upscope $end\n";
    text += "$enddefinitions $end\n#1\nb" + digits + " " + code + "\n";

    SignalDatabase db;
    ASSERT_EQ(LoadText(db, text), 0) << db.message;
    EXPECT_EQ(db.timescale, std::string(120, '1') + "ps");
    ASSERT_EQ(db.records.size(), 1u);
    const SignalRecord& r = db.records[0];
    EXPECT_EQ(r.code, code);
    EXPECT_EQ(db.nodes.back().name, name);
    ASSERT_EQ(r.transitionCount(), 1);
    std::vector<uint8_t> scratch;
    const PackedValue value = r.ValueAt(0, scratch);
    // Four cells share a byte, so 3000 bits take 750 bytes.
    EXPECT_EQ(value.byteCount, 750);
    EXPECT_EQ(value.Cell(2999), 1);
    EXPECT_EQ(value.Cell(0), 3);
    EXPECT_EQ(value.Cell(1500), 0);
}

// A token may cross the border between two read blocks and must be put together again. The value
// starts with a 1 that lies far above the declared width, so it is dropped and the zeros on the
// right remain.
TEST(VcdReader, TokenLongerThanTheReadBlockIsReadWhole)
{
    // 20 MiB of digits: more than one read block, far less than the limit.
    const int width = SignalDatabase::kMaxSignalWidth;
    std::string text = "$var wire " + std::to_string(width) + " ! w $end\n$enddefinitions $end\n#1\nb1";
    text.append(size_t{20} << 20, '0');
    text += " !\n";
    SignalDatabase db;
    ASSERT_EQ(LoadText(db, text), 0) << db.message;
    ASSERT_EQ(db.records[0].transitionCount(), 1);
    // Only the bytes the width needs are kept: the low digits.
    std::vector<uint8_t> scratch;
    const PackedValue value = db.records[0].ValueAt(0, scratch);
    EXPECT_EQ(value.byteCount, width / 4);
    EXPECT_EQ(value.Cell(0), 0);
}

// The limit has to hold wherever a token can grow: in a value's digits, in the code after it and
// in a comment that is skipped anyway.
TEST(VcdReader, HugeTokenFailsInsteadOfExhaustingMemory)
{
    const char* const starts[] = {"#1\nb", "#1\nb1 ", "$comment "};  // digits, a code, a comment word
    for (const char* start : starts) {
        SCOPED_TRACE(start);
        std::string text = std::string(kHeader) + start;
        // 80 MiB without a single space or line feed, so the reader sees one token that goes
        // beyond its limit.
        text.append(size_t{80} << 20, '1');
        SignalDatabase db;
        EXPECT_EQ(LoadText(db, text), -1);
        EXPECT_EQ(db.message, std::string("Token too long on line ") + (start[0] == '#' ? "8" : "7"));
    }
}

// The three bytes would otherwise stick to the front of "$scope", and the keyword would not be
// recognised.
TEST(VcdReader, SkipsAByteOrderMark)
{
    SignalDatabase db;
    ASSERT_EQ(LoadText(db, "\xEF\xBB\xBF$scope module a $end\n"), 0);
    ASSERT_EQ(db.GetNodeCount(), 1);
    EXPECT_EQ(db.nodes[0].name, "a");
}

// Global because the callback is a plain function that receives the percentage and nothing else.
// Each case has to empty it before loading.
std::vector<int> g_progress;
int RecordProgress(int percent)
{
    g_progress.push_back(percent);
    return 0;
}

TEST(VcdReader, ReportsProgressAtLines999And1999)
{
    struct Case {
        int lines;
        bool lastLineFeed;
        std::vector<int> expected;
    };
    // Every line is "$c x $end\n": 10 bytes.
    const Case cases[] = {
        {0, true, {}},
        {998, true, {}},
        {999, true, {100}},
        {999, false, {100}},
        {1000, true, {99}},
        {2000, true, {49, 99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        std::string text;
        for (int i = 0; i < c.lines; ++i)
            text += "$c x $end\n";
        if (!c.lastLineFeed)
            text.pop_back();
        SignalDatabase db;
        db.SetProgressCallback(RecordProgress);
        g_progress.clear();
        ASSERT_EQ(LoadText(db, text), 0);
        EXPECT_EQ(g_progress, c.expected);
    }
}

// Unlike ClearDatabase on its own, a load also sets the depth back to 0. Old levels and an old
// path would refer to nodes of the previous file.
TEST(VcdReader, ResetsTheBrowsingPosition)
{
    SignalDatabase db;
    ASSERT_EQ(LoadText(db, kHeader), 0);
    db.cursor.depth = 3;
    db.cursor.levels = {0, 1, 2, 3};
    db.cursor.path = "top.x";
    db.cursor.netFilter = "c*";
    ASSERT_EQ(LoadText(db, kHeader), 0);
    EXPECT_EQ(db.cursor.depth, 0);
    EXPECT_EQ(db.cursor.levels, std::vector<int>{0});
    EXPECT_EQ(db.cursor.path, "");
    EXPECT_EQ(db.cursor.netFilter, "");
}

TEST(VcdReader, FailedLoadKeepsWhatWasReadBrowsableAndClearable)
{
    SignalDatabase db;
    ASSERT_EQ(LoadText(db, std::string(kHeader) + "#5\n1!\nb11 #\n#6\n0!\n\x01\x02garbage\x7f\n1!\n"), -1);
    EXPECT_EQ(db.message, "Can't load transition on line 12");
    EXPECT_EQ(List(db, db.nodes[0].firstChild), (std::vector<std::string>{"clk", "bus[7:0]"}));
    EXPECT_EQ(Times(db, "top.clk"), (std::vector<int64_t>{5, 6}));
    EXPECT_EQ(Value(db, "top.bus[7:0]", 0), "00000011");
    db.ClearDatabase();
    EXPECT_TRUE(db.nodes.empty());
    EXPECT_TRUE(db.records.empty());
    EXPECT_TRUE(db.times.empty());
}

// Nodes are linked as soon as they are read, not when their scope closes, so "b" hangs in the list
// of "a" although neither scope was ever closed.
TEST(VcdReader, HeaderFailureKeepsTheLinkedHierarchy)
{
    SignalDatabase db;
    ASSERT_EQ(LoadText(db, "$scope module a $end\n$var wire 1 ! x $end\n$scope module b $end\n$var nope\n"), -1);
    EXPECT_EQ(List(db, db.nodes[0].firstChild), (std::vector<std::string>{"x", "b"}));
}

TEST(VcdReader, BinaryGarbageNeverCrashesOrHangs)
{
    // Deterministic bytes of every value, also NULs and lone carriage returns.
    uint32_t seed = 12345;
    std::string noise;
    for (int i = 0; i < 200000; ++i) {
        // Unsigned arithmetic wraps by definition, so the bytes are the same on every platform.
        // The byte is taken from bit 16 up because the lowest bits of such a generator repeat
        // after very few steps.
        seed = seed * 1103515245u + 12345u;
        noise.push_back(static_cast<char>(seed >> 16));
    }
    // The noise meets the reader in different states: at the very start, after a declaration, at
    // the start of the dump and in the middle of it. The last text also has a "$end" within the
    // noise, in case a section was being skipped.
    const std::string texts[] = {
        noise,
        "$var wire 1 ! a $end\n" + noise,
        std::string(kHeader) + noise,
        std::string(kHeader) + "#1\n1!\n" + noise.substr(0, 5000) + "$end" + noise,
    };
    for (const std::string& text : texts) {
        SignalDatabase db;
        const int result = LoadText(db, text);
        // Noise may happen to load, so both results are accepted. Only a failure is checked
        // further, and it must name a line like any other fault.
        if (result != 0) {
            EXPECT_NE(db.message.find(" on line "), std::string::npos) << db.message;
        }
        db.ClearDatabase();
        EXPECT_TRUE(db.nodes.empty());
    }
}

TEST(VcdReader, GarbageInTheDumpReportsItsLine)
{
    SignalDatabase db;
    EXPECT_EQ(LoadText(db, std::string(kHeader) + "#1\n1!\n\x89PNG\r\n\x1a\n"), -1);
    EXPECT_EQ(db.message, "Can't load transition on line 9");
}

// A table that grows by doubling could end up almost half empty. The bound allows one sixteenth
// more than needed plus 16 entries, which for 20000 changes is room for 21266.
TEST(VcdReader, LoadedTablesHoldLittleUnusedCapacity)
{
    std::string text = kHeader;
    for (int t = 0; t < 20000; ++t) {
        text += '#';
        text += std::to_string(t);
        text += t % 2 ? "\n1!\nb1 #\n" : "\n0!\nb0 #\n";
    }
    SignalDatabase db;
    ASSERT_EQ(LoadText(db, text), 0);
    for (const SignalRecord& r : db.records) {
        const size_t changes = static_cast<size_t>(r.transitionCount());
        EXPECT_LE(r.BytesHeld(), (changes + changes / 16 + 16) * (sizeof(uint32_t) + r.ValueBytes())) << r.code;
    }
    // Both nets change at every time stamp, yet the time is stored once per stamp: 40000 changes
    // share 20000 entries.
    EXPECT_EQ(db.times.size(), 20000u);
}

// Files as the three simulators write them.

TEST(VcdReader, ReadsIcarusDump)
{
    SignalDatabase db;
    ASSERT_EQ(db.LoadVcd(QUORLIN_TEST_DATA "/icarus_memory.vcd"), 0) << db.message;
    EXPECT_EQ(db.timescale, "1ns");
    // The memory words of the reopened top scope join its list.
    EXPECT_EQ(List(db, 0), std::vector<std::string>{"memory_tb"});
    // The two memory words are declared when the top scope is opened a second time and join the
    // end of the first list. Their backslash belongs to the name, so lookups have to write it too.
    EXPECT_EQ(List(db, db.nodes[0].firstChild),
              (std::vector<std::string>{"clk", "i[31:0]", "done", "DEPTH[7:0]", "data[7:0]", "init", "race",
                                        "parity", "write_word", "\\mem[0][7:0]", "\\mem[1][7:0]"}));
    EXPECT_EQ(db.nodes[Find(db, "memory_tb.parity")].kind, NodeTask);
    EXPECT_EQ(db.nodes[Find(db, "memory_tb.write_word")].kind, NodeTask);
    EXPECT_EQ(db.nodes[Find(db, "memory_tb.init")].kind, NodeModule);
    // A variable never given a value before the first dump reads x in all of its 32 bits.
    EXPECT_EQ(Value(db, "memory_tb.init.k[31:0]", 0), std::string(32, 'x'));
    EXPECT_EQ(Value(db, "memory_tb.\\mem[0][7:0]", 0), "xxxxxxxx");
    EXPECT_EQ(Value(db, "memory_tb.\\mem[0][7:0]", 1), "10100101");
    EXPECT_EQ(Value(db, "memory_tb.DEPTH[7:0]", 0), "00000100");
    EXPECT_EQ(Times(db, "memory_tb.clk"), (std::vector<int64_t>{0, 5, 10, 15}));
    EXPECT_EQ(Times(db, "memory_tb.done"), std::vector<int64_t>{0});
    EXPECT_EQ(db.currentTime, 15);
}

// Signals that pass through the port of an instance are declared in both scopes with one code, so
// a value looked up under either path comes from the same record.
TEST(VcdReader, ReadsVerilatorDump)
{
    SignalDatabase db;
    ASSERT_EQ(db.LoadVcd(QUORLIN_TEST_DATA "/verilator_counter.vcd"), 0) << db.message;
    EXPECT_EQ(db.timescale, "1ps");
    EXPECT_EQ(db.records.size(), 5u);  // clk, rst and count are declared twice
    EXPECT_EQ(List(db, db.nodes[Find(db, "TOP.counter")].firstChild),
              (std::vector<std::string>{"clk", "rst", "count[7:0]", "acc[15:0]", "carry"}));
    // Codes "#" and "%!": the change right after "#0" is kept.
    EXPECT_EQ(Times(db, "TOP.count[7:0]"), (std::vector<int64_t>{0, 10, 20}));
    EXPECT_EQ(Value(db, "TOP.counter.count[7:0]", 2), "00000010");
    EXPECT_EQ(Times(db, "TOP.counter.carry"), (std::vector<int64_t>{0, 20}));
    EXPECT_EQ(Value(db, "TOP.counter.carry", 1), "1");
    EXPECT_EQ(Times(db, "TOP.clk"), (std::vector<int64_t>{0, 5, 10, 15, 20}));
}

// Whatever state letters the file uses for std_logic, the values kept consist of 0, 1, x and z
// alone.
TEST(VcdReader, ReadsGhdlDump)
{
    SignalDatabase db;
    ASSERT_EQ(db.LoadVcd(QUORLIN_TEST_DATA "/ghdl_std_logic.vcd"), 0) << db.message;
    EXPECT_EQ(db.timescale, "1fs");
    EXPECT_EQ(Value(db, "top.clk", 0), "x");
    EXPECT_EQ(Value(db, "top.data[7:0]", 0), "xxxxxxxx");
    EXPECT_EQ(Value(db, "top.data[7:0]", 1), "1100xxzx");
    // The three digits "101" follow 29 zeros, which makes the 32 bits of the integer.
    EXPECT_EQ(Value(db, "top.count", 1), std::string(29, '0') + "101");
    EXPECT_EQ(Value(db, "top.dut.ready", 1), "1");
    EXPECT_EQ(Value(db, "top.dut.ready", 2), "0");
    EXPECT_EQ(Value(db, "top.dut.nibble[3:0]", 0), "zzzz");
    EXPECT_EQ(Value(db, "top.dut.nibble[3:0]", 1), "01xx");
    // The unit is a femtosecond, so a step of 1000000 is one nanosecond.
    EXPECT_EQ(Times(db, "top.clk"), (std::vector<int64_t>{0, 1000000, 2000000}));
}

// Checks only lower bounds for the record count and the end time, so the example can gain signals
// or run longer without a change here.
TEST(VcdReader, ReadsTheBundledExample)
{
    SignalDatabase db;
    ASSERT_EQ(db.LoadVcd(QUORLIN_EXAMPLES "/demo.vcd"), 0) << db.message;
    EXPECT_EQ(db.timescale, "1ns");
    EXPECT_GT(db.records.size(), 10u);
    EXPECT_GT(db.currentTime, 0);
}

}  // namespace
