// quorlin-inspect's own rules: its arguments, how it finds a net by name, and
// the tree and values it prints, on a small dump written to a temporary file.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/signal_database.h"
#include "tool_options.h"
#include "load_report.h"
#include "name_search.h"
#include "tracelist/design_builder.h"
#include "tracelist/net_lookup.h"

namespace {

// The identifier codes decide what the tests can expect. Code ! is declared once outside the
// scopes and twice in top, so three clk nodes share one record, while the two done nets of dut
// have codes of their own and stay two signals. Changing a line here shifts the expected names,
// the printed tree and the counts of the summary test.
constexpr const char* kDump = R"($timescale 10ps $end
$var wire 1 ! clk $end
$scope module top $end
$var wire 8 " count [7:0] $end
$var wire 8 # count_next [7:0] $end
$var reg 8 $ mem[0] [7:0] $end
$var reg 8 % mem[1] [7:0] $end
$var real 64 & ratio $end
$var wire 1 ! clk $end
$var wire 1 ! clk $end
$scope module dut $end
$var wire 4 ' count [3:0] $end
$var wire 1 ( done $end
$var wire 1 ) done $end
$upscope $end
$scope task load $end
$upscope $end
$upscope $end
$enddefinitions $end
#0
$dumpvars
0!
b10100101 "
b0 #
bx $
bz %
r0.5 &
b1001 '
0(
1)
$end
#5
1!
b11111111 "
#10
0!
b1x "
)";

class InspectFixture : public ::testing::Test {
protected:
    // A derived fixture overrides this to run the same set-up on another dump. SetUp calls it
    // rather than the constructor, so the override is already in force.
    virtual const char* Dump() const { return kDump; }

    void SetUp() override
    {
        // One file per test: ctest runs the tests of this fixture side by side.
        path_ = ::testing::TempDir() + "tool_functions_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".vcd";
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before LoadVcd opens it.
        std::ofstream(path_) << Dump();
        // A failed load is fatal here, so the test body does not run without the dump.
        ASSERT_EQ(db_.LoadVcd(path_), 0) << db_.message;
    }
    void TearDown() override { std::remove(path_.c_str()); }

    NetSearch Find(std::string_view name)
    {
        // The lookup is built anew for each call, so filters a test has set on db_ are in place
        // when it starts.
        NetLookup lookup(db_);
        return FindNetByName(lookup, name);
    }

    std::string NameOf(const NetSearch& search) const
    {
        // A negative node means that no single net was found, so unknown and ambiguous names both
        // give an empty string.
        return search.node < 0 ? std::string() : db_.nodes[search.node].name;
    }

    std::string path_;
    SignalDatabase db_;
};

TEST_F(InspectFixture, FindsNetsByDottedNameWithOrWithoutTheirRange)
{
    struct Case {
        const char* name;
        NetSearch::Status status;
        const char* found;  // the node's own name when found
    };
    // A range that is given has to be the net's own: [3:0] belongs to count of dut, so
    // top.count[3:0] is unknown. A range may be left out when one net fits, as with mem[1], but
    // mem alone fits two. Paths start at the top level, so dut.count fails, and a scope such as
    // top.dut is no net.
    const Case cases[] = {
        {"top.count[7:0]", NetSearch::Status::Found, "count[7:0]"},
        {"top.count", NetSearch::Status::Found, "count[7:0]"},
        {"top.dut.count", NetSearch::Status::Found, "count[3:0]"},
        {"top.mem[1]", NetSearch::Status::Found, "mem[1][7:0]"},
        {"clk", NetSearch::Status::Found, "clk"},
        {".clk", NetSearch::Status::Found, "clk"},
        // Two declarations of one code in a scope are one signal.
        {"top.clk", NetSearch::Status::Found, "clk"},
        {"top.mem", NetSearch::Status::Ambiguous, ""},
        {"top.dut.done", NetSearch::Status::Ambiguous, ""},
        {"top.coun", NetSearch::Status::Unknown, ""},
        {"top.count[3:0]", NetSearch::Status::Unknown, ""},
        {"top.nothere.count", NetSearch::Status::Unknown, ""},
        {"dut.count", NetSearch::Status::Unknown, ""},
        {"top.dut", NetSearch::Status::Unknown, ""},
        {"top.load", NetSearch::Status::Unknown, ""},
        {"", NetSearch::Status::Unknown, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NetSearch search = Find(c.name);
        EXPECT_EQ(search.status, c.status);
        EXPECT_EQ(NameOf(search), c.found);
        // A problem text comes with exactly the searches that fail, ambiguous ones included.
        EXPECT_EQ(search.problem.empty(), c.status == NetSearch::Status::Found);
    }
}

TEST_F(InspectFixture, ProblemsNameTheScopeAndTheCandidates)
{
    // The message names the component that fails and the scope reached before it. Empty components
    // are passed over, so top..coun is reported like top.coun, and .nope like nope.
    EXPECT_EQ(Find("top.nothere.count").problem, "no scope 'nothere' in scope top");
    EXPECT_EQ(Find("top.coun").problem, "no net 'coun' in scope top");
    EXPECT_EQ(Find("nope").problem, "no net 'nope' in the top level");
    EXPECT_EQ(Find(".nope").problem, "no net 'nope' in the top level");
    EXPECT_EQ(Find("top..coun").problem, "no net 'coun' in scope top");
    EXPECT_EQ(Find("top.mem").problem,
              "'mem' in scope top could be mem[0][7:0], mem[1][7:0]");
}

TEST_F(InspectFixture, FiltersTypedElsewhereDoNotHideNets)
{
    // Neither pattern fits top, dut or count, so a search that went by the filters would find
    // nothing.
    db_.SetModuleFilter("x*");
    db_.SetNetFilter("clk");
    EXPECT_EQ(NameOf(Find("top.dut.count")), "count[3:0]");
}

// Names with "." in them: top.a.b could be net b of scope a or the net a.b.
class DottedNamesFixture : public InspectFixture {
protected:
    // top holds both a net a.b and a scope a with a net b, while scope a of top2 has only c. The
    // codes run from ! to & in the order of declaration, and the test tells namesakes apart by
    // them.
    const char* Dump() const override
    {
        return R"($scope module top $end
$var wire 1 ! a.b $end
$scope module a $end
$var wire 1 " b $end
$upscope $end
$scope module pkg.core $end
$var wire 4 # ready [3:0] $end
$upscope $end
$var wire 1 $ \esc.name $end
$upscope $end
$scope module top2 $end
$var wire 1 % a.b $end
$scope module a $end
$var wire 1 & c $end
$upscope $end
$upscope $end
$enddefinitions $end
#0
1!
0"
b1010 #
1$
0%
1&
)";
    }
};

TEST_F(DottedNamesFixture, DottedNamesResolveAgainstTheHierarchy)
{
    // The number is an index into codes below: 1 is the double quote, the code of b in scope a,
    // and 4 is the percent sign, the code of a.b in top2. No case expects index 0, the net a.b of
    // top, because scope a wins.
    const std::pair<const char*, int> cases[] = {
        {"top.a.b", 1},           // scopes first: net b of scope a
        {"top2.a.b", 4},          // scope a has no b: the net a.b
        {"top2.a.c", 5},
        {"top.pkg.core.ready", 2},  // a dotted scope, and the range left out
        {"top.\\esc.name", 3},
    };
    const char* codes = "!\"#$%&";
    for (const auto& [name, code] : cases) {
        SCOPED_TRACE(name);
        const NetSearch search = Find(name);
        ASSERT_EQ(search.status, NetSearch::Status::Found) << search.problem;
        // The code is compared because a net's name alone would not say which declaration was
        // found.
        EXPECT_EQ(db_.records[db_.nodes[search.node].record].code, std::string(1, codes[code]));
    }
    EXPECT_EQ(Find("top2.a.x").problem, "no net 'x' in scope top2.a");
    // No scope fits pkg or pkg.cor, so the message names just the first component and not the
    // dotted pair.
    EXPECT_EQ(Find("top.pkg.cor.ready").problem, "no scope 'pkg' in scope top");
}

TEST_F(InspectFixture, LabelValueIsTheGoverningChangeInLabelForm)
{
    const int count = Find("top.count").node;
    struct Case {
        int64_t time;
        DisplayFormat format;
        const char* text;
    };
    // count is a5 from 0, ff from 5 and 1x from 10, and a value holds until the next change. As a5
    // is 165 with its top bit set, it reads 165 - 256 = -91 when signed. The short b1x is filled
    // with zeros to 0000001x: its high hex digit is 0 and its low one x, and the unsigned format
    // falls back to that hex form with an h behind it.
    const Case cases[] = {
        {-1, DisplayFormat::Hex, "a5"},  // before the first change: the first value
        {0, DisplayFormat::Hex, "a5"},
        {4, DisplayFormat::Unsigned, "165"},
        {4, DisplayFormat::Signed, "-91"},
        {5, DisplayFormat::Hex, "ff"},
        {5, DisplayFormat::Binary, "11111111"},
        {10, DisplayFormat::Binary, "0000001x"},
        {10, DisplayFormat::Unsigned, "0xh"},
        {1000, DisplayFormat::Hex, "0x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(LabelValueAt(db_, count, c.time, c.format), c.text);
    }
    // Here whole digits are unknown, which shows as a capital X, against the small x of a digit
    // with only some unknown bits.
    EXPECT_EQ(LabelValueAt(db_, Find("top.mem[0]").node, 0, DisplayFormat::Hex),
              "XX");
    // A real shows its number in every radix.
    for (const DisplayFormat format : {DisplayFormat::Hex, DisplayFormat::Signed, DisplayFormat::Binary})
        EXPECT_EQ(LabelValueAt(db_, Find("top.ratio").node, 0, format), "0.5");
}

// Each level adds two blanks, and the number after "variable" is the declared width. Scopes show
// no width, and load is listed though it holds nothing. Both clk lines of top appear, as the tree
// shows declarations and not signals.
TEST_F(InspectFixture, TreeListsEveryNodeInFileOrderIndentedByDepth)
{
    std::ostringstream out;
    PrintTree(db_, out);
    EXPECT_EQ(out.str(),
              "clk variable 1\n"
              "top module\n"
              "  count[7:0] variable 8\n"
              "  count_next[7:0] variable 8\n"
              "  mem[0][7:0] variable 8\n"
              "  mem[1][7:0] variable 8\n"
              "  ratio variable 64\n"
              "  clk variable 1\n"
              "  clk variable 1\n"
              "  dut module\n"
              "    count[3:0] variable 4\n"
              "    done variable 1\n"
              "    done variable 1\n"
              "  load task\n");
}

TEST(InspectTree, UnnamedScopeIsShownAsSuch)
{
    SignalDatabase db;
    // DesignBuilder adds nodes without a file, and -1 as the parent stands for the top level. The
    // net is given no width, hence the 0 in the printed line.
    DesignBuilder design(db);
    design.Net(design.Scope(design.Scope(-1, "top"), ""), "x");
    std::ostringstream out;
    PrintTree(db, out);
    EXPECT_EQ(out.str(), "top module\n  (no name) module\n    x variable 0\n");
}

// The dump has 3 scopes and 11 $var lines, which makes 14 nodes. The 11 variables use 9 codes,
// since clk is declared three times on one, and so give 9 records. There are 9 transitions at time
// 0, 2 at time 5 and 2 at time 10, together 13.
TEST_F(InspectFixture, SummaryCountsWhatWasLoaded)
{
    std::ostringstream out;
    PrintSummary(db_, 0.25, out);
    const std::string text = out.str();
    EXPECT_NE(text.find("nodes: 14\n"), std::string::npos) << text;
    EXPECT_NE(text.find("records: 9\n"), std::string::npos) << text;
    EXPECT_NE(text.find("transitions: 13\n"), std::string::npos) << text;
    EXPECT_NE(text.find("last time: 10\n"), std::string::npos) << text;
    EXPECT_NE(text.find("timescale: 10ps\n"), std::string::npos) << text;
    EXPECT_NE(text.find("bytes: " + std::to_string(db_.BytesHeld()) + "\n"), std::string::npos);
    EXPECT_NE(text.find("seconds: 0.250000\n"), std::string::npos) << text;
}

TEST(InspectOptions, ParsesEachModeAndRejectsWhatMakesNoSense)
{
    struct Case {
        std::vector<std::string> args;
        const char* error;  // empty when the arguments are valid
    };
    // What follows --at is taken as the time even when it starts with a dash, so -3 is no option.
    // The number of twenty nines is all digits but does not fit 64 bits, and gets the same message
    // as 1e3.
    const Case cases[] = {
        {{"a.vcd"}, ""},
        {{"a.vcd", "--tree"}, ""},
        {{"--tree", "a.vcd"}, ""},
        {{"a.vcd", "--at", "15", "top.x", "top.y"}, ""},
        {{"a.vcd", "top.x", "--radix", "binary", "--at", "-3"}, ""},
        {{"--help"}, ""},
        {{}, "no VCD file given"},
        {{"a.vcd", "--at"}, "--at needs a time"},
        {{"a.vcd", "--at", "1e3", "x"}, "'1e3' is not a time (a whole number in the file's units)"},
        {{"a.vcd", "--at", "99999999999999999999", "x"},
         "'99999999999999999999' is not a time (a whole number in the file's units)"},
        {{"a.vcd", "--at", "5"}, "--at needs at least one net name"},
        {{"a.vcd", "--at", "5", "--radix", "octal", "x"},
         "unknown radix 'octal' (hex, unsigned, signed or binary)"},
        {{"a.vcd", "--radix", "hex"}, "--radix applies only to --at"},
        {{"a.vcd", "--tree", "--at", "5", "x"}, "--tree and --at cannot be combined"},
        {{"a.vcd", "top.x"}, "unexpected argument 'top.x' (net names go with --at)"},
        {{"a.vcd", "--verbose"}, "unknown option '--verbose'"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& a : c.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        std::string error;
        const auto options = ParseInspectOptions(c.args, error);
        // Options are returned exactly when the case expects no error text.
        EXPECT_EQ(options.has_value(), *c.error == '\0');
        EXPECT_EQ(error, c.error);
    }
}

TEST(InspectOptions, KeepsTimeRadixAndNamesInOrder)
{
    std::string error;
    // The options stand between the names, so b.y before a.x shows that names are kept as typed,
    // neither sorted nor tied to the position of --at.
    const auto options = ParseInspectOptions(
        {"dump.vcd", "--radix", "signed", "b.y", "--at", "-42", "a.x"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->mode, InspectMode::ValuesAt);
    EXPECT_EQ(options->file, "dump.vcd");
    EXPECT_EQ(options->time, -42);
    EXPECT_EQ(options->radix, DisplayFormat::Signed);
    EXPECT_EQ(options->names, (std::vector<std::string>{"b.y", "a.x"}));
    EXPECT_EQ(ParseInspectOptions({"dump.vcd"}, error)->radix, DisplayFormat::Hex);
}

}  // namespace
