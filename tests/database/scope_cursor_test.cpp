/*
 * Drives the scope cursor of SignalDatabase, the state that lets a caller list and enter the
 * scopes of a loaded design one level at a time, and the name matching that resembles its filters.
 * Apart from the last test, which loads a file, the hierarchies are built in memory through
 * Design. A walk begins with FirstModule or FirstNet and goes on with the matching Next call until
 * it returns null; GetLastModule and GetLastNet then give the node index behind the name just
 * returned. EnterScope, GoUp and ResetToTop move the cursor between walks, and both the path and
 * the depth must follow each move.
 */
#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "database/signal_database.h"
#include "tracelist/design_builder.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// A design under construction and the database that holds it.
struct Design {
    // A parent of -1 puts the scope at the top level. The result is the index of the new node in
    // db.nodes, which later calls pass as the parent and assertions compare with GetLastModule.
    int Scope(int parent, const std::string& name, NodeKind kind = NodeModule)
    {
        return builder.Scope(parent, name, kind);
    }
    int Net(int parent, const std::string& name) { return builder.Net(parent, name); }

    // Has to stay declared before builder: members are initialised in declaration order, and
    // builder is initialised from db.
    SignalDatabase db;
    DesignBuilder builder{db};
};

// Runs the module walk to its end, so afterwards the cursor has no last module. A test that needs
// GetLastModule or IsModule must start a walk of its own.
std::vector<std::string> Modules(SignalDatabase& db)
{
    std::vector<std::string> names;
    for (const char* name = db.FirstModule(); name; name = db.NextModule())
        names.emplace_back(name);
    return names;
}

// The net counterpart of Modules. It uses up the net walk but leaves the scope entered and the
// filters set as they are.
std::vector<std::string> Nets(SignalDatabase& db)
{
    std::vector<std::string> names;
    for (const char* name = db.FirstNet(); name; name = db.NextNet())
        names.emplace_back(name);
    return names;
}

// The pieces between stars must appear in order and without overlap, the first at the start of the
// name and the last at its end. For "a*bb*b" and "abb", the outer pieces take the first and last
// letters, and the single "b" left cannot hold "bb"; "abbb" has just enough letters.
TEST(MatchName, Cases)
{
    struct Case {
        const char* pattern;
        const char* name;
        int expected;
    };
    const Case cases[] = {
        {"", "anything", 1},
        {"", "", 1},
        {"*", "anything", 1},
        {"*", "", 1},
        {"clk", "clk", 1},
        {"clk", "clk2", 0},
        {"clk", "Clk", 0},        // case-sensitive
        {"data*", "data_in", 1},  // ending in "*": names that begin with the rest
        {"data*", "data", 1},
        {"data*", "my_data", 0},
        {"*_n", "rst_n", 1},
        {"*_n", "rst_n2", 0},
        {"a*b*c", "aXXbYYc", 1},  // pieces before, between and after two stars
        {"a*b*c", "abc", 1},
        {"a*b*c", "aXXbYY", 0},   // only the first two pieces
        {"a*b*c", "aXXcYYb", 0},  // pieces out of order
        {"*ab", "abab", 1},       // last piece twice, ending the name
        {"*ab", "abax", 0},
        {"ab*ab", "ab", 0},       // the last piece must not begin before the first one ends
        {"ab*ab", "abab", 1},
        {"a*bb*b", "abbb", 1},
        {"a*bb*b", "abb", 0},
        {"a**b", "ab", 1},        // adjacent stars give an empty piece
        {"*b*", "abc", 1},
        {"*x*", "abc", 0},
        {"a?c", "abc", 0},        // "?" is an ordinary character
        {"a?c", "a?c", 1},
        {"[ab]", "a", 0},
        {"[ab]", "[ab]", 1},
        {"bus[3:0]*", "bus[3:0]", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
        EXPECT_EQ(SignalDatabase::MatchName(c.pattern, c.name), c.expected);
    }
}

// Uses fnmatch as a second opinion. The alphabets hold no "?", bracket or backslash, which a shell
// glob treats specially and MatchName does not, so on these patterns both must give the same
// answer.
TEST(MatchName, AgreesWithShellGlobOnRandomPatterns)
{
    // The seed is fixed, so a failing pair comes up again at the same iteration of every run.
    std::mt19937 random(4);
    const auto text = [&](const char* alphabet, int alphabetSize, int maxLength) {
        // The modulus is maxLength + 1, so lengths run from 0 to maxLength inclusive; empty names
        // are therefore tried too.
        std::string s(random() % (maxLength + 1), ' ');
        for (char& c : s)
            c = alphabet[random() % alphabetSize];
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string pattern = text("ab*", 3, 6);
        const std::string name = text("ab", 2, 7);
        if (pattern.empty())
            continue;  // the empty pattern matches everything, unlike a glob
        SCOPED_TRACE(pattern + " ~ " + name);
        // fnmatch returns 0 for a match, the reverse of MatchName's 1, hence the conversion before
        // comparing.
        const int glob = fnmatch(pattern.c_str(), name.c_str(), 0) == 0 ? 1 : 0;
        ASSERT_EQ(SignalDatabase::MatchName(pattern, name), glob);
    }
}

// A database that was just built lists its top level in declaration order. Only ResetToTop sorts
// that list, and topSorted records that it did.
TEST(ScopeCursor, TopLevelIsInFileOrderUntilResetToTop)
{
    Design d;
    d.Scope(-1, "B");
    d.Scope(-1, "A");
    EXPECT_THAT(Modules(d.db), ElementsAre("B", "A"));
    d.db.ResetToTop();
    EXPECT_TRUE(d.db.cursor.topSorted);
    EXPECT_THAT(Modules(d.db), ElementsAre("A", "B"));
}

// Sorting changes the sibling links, not the places in db.nodes, so indices taken before a sort
// stay valid after it.
TEST(ScopeCursor, SortIsBytewiseUnsignedWithPrefixFirstAndMovesNoNode)
{
    Design d;
    const int top = d.Scope(-1, "top");
    const std::vector<std::string> fileOrder = {"b", "a2", "\xC3\xA9t", "a10", "B", "_x", "a",
                                                "Z9", "ab", "0"};
    for (const std::string& name : fileOrder)
        d.Net(top, name);

    ASSERT_EQ(d.db.EnterScope("top"), 0);
    std::vector<std::string> listed;
    for (const char* name = d.db.FirstNet(); name; name = d.db.NextNet()) {
        listed.emplace_back(name);
        // Indices are those of declaration: the node found still holds its name.
        EXPECT_EQ(d.db.nodes[d.db.GetLastNet()].name, name);
    }
    // "a10" comes before "a2" because the bytes '1' and '2' decide, not the numbers. The name
    // starting with byte 0xC3 comes last only if bytes compare as unsigned; as signed chars it
    // would be negative and come first.
    EXPECT_THAT(listed, ElementsAre("0", "B", "Z9", "_x", "a", "a10", "a2", "ab", "b", "\xC3\xA9t"));
    // The nets were added straight after top, so net k was declared at index top + 1 + k and must
    // still be there.
    for (std::size_t k = 0; k < fileOrder.size(); ++k)
        EXPECT_EQ(d.db.nodes[top + 1 + k].name, fileOrder[k]);
}

// The sort has to be stable: two nets named "x" can be told apart only by their indices. Declared
// as x, a, x, they are listed as a (index x1 + 1), then x1, then x2. The scope also named "x"
// shows up in the module walk alone.
TEST(ScopeCursor, EqualNamesKeepDeclarationOrder)
{
    Design d;
    const int top = d.Scope(-1, "top");
    const int x1 = d.Net(top, "x");
    d.Net(top, "a");
    const int x2 = d.Net(top, "x");
    const int xScope = d.Scope(top, "x");

    ASSERT_EQ(d.db.EnterScope("top"), 0);
    std::vector<int> order;
    for (const char* name = d.db.FirstNet(); name; name = d.db.NextNet())
        order.push_back(d.db.GetLastNet());
    EXPECT_THAT(order, ElementsAre(x1 + 1, x1, x2));
    EXPECT_EQ(d.db.FirstModule(), std::string("x"));
    EXPECT_EQ(d.db.GetLastModule(), xScope);
}

// Scopes and nets are declared alternately, so both walks pass over nodes of the other sort in one
// shared child list. Each keeps its own position and last node, and running off the end sets that
// last node to -1.
TEST(ScopeCursor, ModuleAndNetEnumerationsAreIndependent)
{
    Design d;
    const int top = d.Scope(-1, "top");
    const int task = d.Scope(top, "t_task", NodeTask);
    d.Net(top, "n1");
    const int mod = d.Scope(top, "m_mod");
    d.Net(top, "n2");
    ASSERT_EQ(d.db.EnterScope("top"), 0);

    EXPECT_EQ(d.db.FirstModule(), std::string("m_mod"));
    EXPECT_EQ(d.db.GetLastModule(), mod);
    EXPECT_EQ(d.db.IsModule(), 1);
    EXPECT_EQ(d.db.FirstNet(), std::string("n1"));  // a net walk half way ...
    EXPECT_EQ(d.db.NextModule(), std::string("t_task"));  // ... leaves the module walk alone
    EXPECT_EQ(d.db.GetLastModule(), task);
    // IsModule gives 0 for a task as well as after the end of the walk, so 0 alone does not tell
    // these two apart.
    EXPECT_EQ(d.db.IsModule(), 0);
    EXPECT_EQ(d.db.NextNet(), std::string("n2"));
    EXPECT_EQ(d.db.NextModule(), nullptr);
    EXPECT_EQ(d.db.GetLastModule(), -1);
    EXPECT_EQ(d.db.IsModule(), 0);
    EXPECT_EQ(d.db.NextNet(), nullptr);
    EXPECT_EQ(d.db.GetLastNet(), -1);
}

// Each filter is tried on one walk while the other walk's filter is empty, so the full counts of 5
// nets and 4 modules show that neither filter reaches the other walk. The filters take effect
// without entering the scope again.
TEST(ScopeCursor, FiltersRestrictTheirOwnEnumeration)
{
    Design d;
    const int top = d.Scope(-1, "top");
    for (const char* name : {"cpu0", "cpu1", "dma", "uart_tx"})
        d.Scope(top, name);
    for (const char* name : {"clk", "cpu_req", "data_in", "data_out", "rst_n"})
        d.Net(top, name);
    ASSERT_EQ(d.db.EnterScope("top"), 0);

    struct Case {
        const char* filter;
        std::vector<std::string> modules;
        std::vector<std::string> nets;
    };
    // In "data_*t" the last piece has to end the name: "data_out" ends in "t" and passes,
    // "data_in" does not.
    const Case cases[] = {
        {"", {"cpu0", "cpu1", "dma", "uart_tx"}, {"clk", "cpu_req", "data_in", "data_out", "rst_n"}},
        {"*", {"cpu0", "cpu1", "dma", "uart_tx"}, {"clk", "cpu_req", "data_in", "data_out", "rst_n"}},
        {"cpu*", {"cpu0", "cpu1"}, {"cpu_req"}},
        {"*a*", {"dma", "uart_tx"}, {"data_in", "data_out"}},
        {"data_*t", {}, {"data_out"}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        d.db.SetModuleFilter(c.filter);
        d.db.SetNetFilter("");
        EXPECT_THAT(Modules(d.db), ElementsAreArray(c.modules));
        EXPECT_EQ(Nets(d.db).size(), 5u);
        d.db.SetModuleFilter("");
        d.db.SetNetFilter(c.filter);
        EXPECT_EQ(Modules(d.db).size(), 4u);
        EXPECT_THAT(Nets(d.db), ElementsAreArray(c.nets));
    }
}

// GoUp drops one path piece and one level at a time. At the top level it changes nothing, which is
// why the last expected row repeats the one before it.
TEST(ScopeCursor, EnterAndLeaveFollowThePath)
{
    Design d;
    const int top = d.Scope(-1, "top");
    const int cpu = d.Scope(top, "cpu");
    d.Net(cpu, "pc");
    d.Net(top, "clk");

    ASSERT_EQ(d.db.EnterScope("top"), 0);
    ASSERT_EQ(d.db.EnterScope("cpu"), 0);
    EXPECT_EQ(d.db.GetPath(), "top.cpu");
    EXPECT_EQ(d.db.cursor.depth, 2);
    EXPECT_THAT(Nets(d.db), ElementsAre("pc"));

    const struct {
        const char* path;
        int depth;
    } afterGoUp[] = {{"top", 1}, {"", 0}, {"", 0}};
    for (const auto& expected : afterGoUp) {
        d.db.GoUp();
        EXPECT_EQ(d.db.GetPath(), expected.path);
        EXPECT_EQ(d.db.cursor.depth, expected.depth);
    }
    EXPECT_THAT(Modules(d.db), ElementsAre("top"));

    ASSERT_EQ(d.db.EnterScope("top"), 0);
    d.db.ResetToTop();
    EXPECT_EQ(d.db.GetPath(), "");
    EXPECT_EQ(d.db.cursor.depth, 0);
}

// The four names fail for different reasons: "clk" is a net, "cpu" does not exist, no child here
// is unnamed, and "Empty" differs from "empty" in case. After each failure the cursor must still
// stand in top.
TEST(ScopeCursor, EnterScopeFailsWithoutChange)
{
    Design d;
    const int top = d.Scope(-1, "top");
    d.Net(top, "clk");
    d.Scope(top, "empty");
    ASSERT_EQ(d.db.EnterScope("top"), 0);

    for (const char* name : {"clk", "cpu", "", "Empty"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(d.db.EnterScope(name), -1);
        EXPECT_EQ(d.db.GetPath(), "top");
        EXPECT_EQ(d.db.cursor.depth, 1);
    }

    // An entered scope without contents lists nothing and has nothing to enter.
    ASSERT_EQ(d.db.EnterScope("empty"), 0);
    EXPECT_EQ(d.db.FirstModule(), nullptr);
    EXPECT_EQ(d.db.FirstNet(), nullptr);
    EXPECT_EQ(d.db.EnterScope("empty"), -1);
    EXPECT_EQ(d.db.GetPath(), "top.empty");
}

// With no nodes there is no list to start from, so each call has to notice this instead of reading
// node 0. GoUp must not take the depth below 0 either.
TEST(ScopeCursor, EmptyDatabaseListsAndEntersNothing)
{
    SignalDatabase db;
    db.ResetToTop();
    EXPECT_EQ(db.FirstModule(), nullptr);
    EXPECT_EQ(db.NextModule(), nullptr);
    EXPECT_EQ(db.FirstNet(), nullptr);
    EXPECT_EQ(db.NextNet(), nullptr);
    EXPECT_EQ(db.EnterScope("top"), -1);
    EXPECT_EQ(db.IsModule(), 0);
    db.GoUp();
    EXPECT_EQ(db.cursor.depth, 0);
}

// Sorting happens per scope on the first EnterScope and is remembered in childrenSorted, so going
// back into a scope costs no second sort.
TEST(ScopeCursor, EachScopeIsSortedWhenFirstEnteredAndNeverAgain)
{
    Design d;
    const int top = d.Scope(-1, "top");
    const int left = d.Scope(top, "left");
    const int right = d.Scope(top, "right");
    for (const char* name : {"z", "y", "x"}) {
        d.Net(left, name);
        d.Net(right, std::string(name) + "r");
    }

    ASSERT_EQ(d.db.EnterScope("top"), 0);
    ASSERT_EQ(d.db.EnterScope("left"), 0);
    EXPECT_THAT(Nets(d.db), ElementsAre("x", "y", "z"));
    d.db.GoUp();
    ASSERT_EQ(d.db.EnterScope("right"), 0);
    EXPECT_THAT(Nets(d.db), ElementsAre("xr", "yr", "zr"));
    // levels holds the head of the list at each depth: 0 for the top level, 1 for the children of
    // top, 2 for those of right. After a sort the scope's firstChild and this entry must name the
    // same node, or the walk would begin in the middle of the list.
    EXPECT_EQ(d.db.nodes[right].firstChild, d.db.cursor.levels[2]);
    EXPECT_TRUE(d.db.nodes[right].childrenSorted);

    // Relink "left" backwards behind the cursor's back: a second visit follows
    // the links as they are, so it did not sort again.
    auto& nodes = d.db.nodes;
    // The links are already sorted here, so following them gives x, y and z in that order.
    const int x = nodes[left].firstChild;
    const int y = nodes[x].nextSibling;
    const int z = nodes[y].nextSibling;
    nodes[left].firstChild = z;
    nodes[z].nextSibling = y;
    nodes[y].nextSibling = x;
    // Ends the reversed list. The old link from x to y would otherwise close a loop, and the net
    // walk below would never finish.
    nodes[x].nextSibling = -1;
    d.db.GoUp();
    ASSERT_EQ(d.db.EnterScope("left"), 0);
    EXPECT_THAT(Nets(d.db), ElementsAre("z", "y", "x"));
}

// Covers a scope of 5000 nets and a chain of 2500 scopes below top; neither the list nor the path
// may be cut short.
TEST(ScopeCursor, LongListsAndDeepNestingHaveNoLimit)
{
    Design d;
    const int top = d.Scope(-1, "top");
    const int wide = d.Scope(top, "wide");
    constexpr int kWide = 5000;
    for (int i = kWide - 1; i >= 0; --i) {
        char name[16];
        // The zero padding makes byte order equal to number order. Names are added from the
        // highest number down, so the list is sorted only if the cursor sorted it.
        std::snprintf(name, sizeof name, "n%05d", i);
        d.Net(wide, name);
    }
    constexpr int kDeep = 2500;
    int parent = top;
    std::string expectedPath = "top";
    for (int level = 0; level < kDeep; ++level) {
        parent = d.Scope(parent, "s");
        expectedPath += ".s";
    }

    ASSERT_EQ(d.db.EnterScope("top"), 0);
    ASSERT_EQ(d.db.EnterScope("wide"), 0);
    const std::vector<std::string> nets = Nets(d.db);
    ASSERT_EQ(nets.size(), static_cast<std::size_t>(kWide));
    EXPECT_TRUE(std::is_sorted(nets.begin(), nets.end()));
    d.db.GoUp();

    for (int level = 0; level < kDeep; ++level)
        ASSERT_EQ(d.db.EnterScope("s"), 0);
    EXPECT_EQ(d.db.GetPath(), expectedPath);
    // One more than kDeep, since top itself is a level.
    EXPECT_EQ(d.db.cursor.depth, kDeep + 1);
    for (int level = 0; level < kDeep; ++level)
        d.db.GoUp();
    EXPECT_EQ(d.db.GetPath(), "top");
    EXPECT_THAT(Modules(d.db), ElementsAre("s", "wide"));
}

// GoUp cannot simply cut the path at its last dot: from "top.u.core" that would leave "top.u", a
// scope that does not exist.
TEST(ScopeCursor, LeavingAScopeWhoseNameHasADotRestoresThePath)
{
    Design d;
    const int top = d.Scope(-1, "top");
    const int dotted = d.Scope(top, "u.core");
    d.Scope(dotted, "alu");

    ASSERT_EQ(d.db.EnterScope("top"), 0);
    ASSERT_EQ(d.db.EnterScope("u.core"), 0);
    ASSERT_EQ(d.db.EnterScope("alu"), 0);
    EXPECT_EQ(d.db.GetPath(), "top.u.core.alu");
    d.db.GoUp();
    EXPECT_EQ(d.db.GetPath(), "top.u.core");
    d.db.GoUp();
    EXPECT_EQ(d.db.GetPath(), "top");
}

// An unnamed scope still adds its separator. Entering "", "a" and "" in turn gives ".", then
// "..a", then "..a.", so every level has a path different from the one above it.
TEST(ScopeCursor, UnnamedScopesHaveAPathOfTheirOwn)
{
    Design d;
    const int unnamedTop = d.Scope(-1, "");
    const int inner = d.Scope(unnamedTop, "a");
    d.Scope(inner, "");
    const int top = d.Scope(-1, "top");
    d.Scope(top, "");

    const struct {
        std::vector<std::string> entered;
        const char* path;
        const char* pathAbove;  // after GoUp
    } cases[] = {
        {{""}, ".", ""},  // not the top level's empty path
        {{"", "a"}, "..a", "."},
        {{"", "a", ""}, "..a.", "..a"},
        {{"top", ""}, "top.", "top"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        d.db.ResetToTop();
        for (const std::string& name : c.entered)
            ASSERT_EQ(d.db.EnterScope(name), 0) << name;
        EXPECT_EQ(d.db.GetPath(), c.path);
        d.db.GoUp();
        EXPECT_EQ(d.db.GetPath(), c.pathAbove);
    }
}

// Loading leaves the top level in file order, as building does, so "zeta" comes first until
// ResetToTop sorts.
TEST(ScopeCursor, LoadedFileIsListedInFileOrderThenByName)
{
    SignalDatabase db;
    ASSERT_EQ(db.LoadVcd(QUORLIN_TEST_DATA "/cursor_hierarchy.vcd"), 0) << db.message;
    EXPECT_THAT(Modules(db), ElementsAre("zeta", "alpha"));
    db.ResetToTop();
    EXPECT_THAT(Modules(db), ElementsAre("alpha", "zeta"));

    ASSERT_EQ(db.EnterScope("alpha"), 0);
    std::vector<int> isModule;
    // IsModule speaks of the module returned last, so it has to be asked inside the walk; Modules
    // would leave only the answer for the end.
    for (const char* name = db.FirstModule(); name; name = db.NextModule())
        isModule.push_back(db.IsModule());
    EXPECT_THAT(Modules(db), ElementsAre("core", "t_run"));
    EXPECT_THAT(isModule, ElementsAre(1, 0));
    EXPECT_THAT(Nets(db), ElementsAre("a[7:0]", "b"));
    ASSERT_EQ(db.EnterScope("core"), 0);
    ASSERT_NE(db.FirstNet(), nullptr);
    // The first net of alpha.core is declared with the same code as the first net of zeta, so both
    // nodes must point to one record.
    const int aliasRecord = db.nodes[db.GetLastNet()].record;

    db.ResetToTop();
    ASSERT_EQ(db.EnterScope("zeta"), 0);
    EXPECT_THAT(Nets(db), ElementsAre("clk", "late"));  // the reopened scope continued
    ASSERT_NE(db.FirstNet(), nullptr);
    EXPECT_EQ(db.nodes[db.GetLastNet()].record, aliasRecord);
}

}  // namespace
