/*
 * Checks the list of rows through its public calls, mostly on five nets named a to e with nodes 10
 * to 14. The helpers turn a list into its names or its selected row numbers, so a test can compare
 * the whole state after an edit instead of single rows. Selection flag and format belong to a row
 * and move with it when others are inserted or cut. Copy and cut fill a clipboard inside the same
 * list, which paste reads without emptying it.
 */
#include "tracelist/trace_list.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

// Rows a..e as nets with node = 10 + position, in scope "top".
TraceList FiveNets()
{
    TraceList list;
    for (int i = 0; i < 5; ++i)
        list.Append(10 + i, std::string(1, static_cast<char>('a' + i)), "top");
    return list;
}

// Staying below GetCount matters here: outside the rows GetName returns null, and a std::string
// must not be built from that.
std::vector<std::string> Names(const TraceList& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.emplace_back(list.GetName(i));
    return names;
}

std::vector<int> Selected(const TraceList& list)
{
    std::vector<int> rows;
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list.IsSelected(i))
            rows.push_back(i);
    }
    return rows;
}

TEST(TraceList, ReadsOutsideTheRowsGiveNullOrZero)
{
    // Every row is selected and set to Binary, so an answer of 0 or Hex for a bad index cannot
    // have come from a neighbouring row.
    TraceList list = FiveNets();
    list.SelectAll();
    list.SetSelectedFormat(DisplayFormat::Binary);
    for (const int index : {-1, 5, 1000, -1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(list.GetName(index), nullptr);
        EXPECT_EQ(list.GetScopePath(index), nullptr);
        // Node 0 is also what a comment row returns, so it does not tell a caller whether the
        // index was valid.
        EXPECT_EQ(list.GetNode(index), 0);
        EXPECT_EQ(list.GetKind(index), TraceKind::Net);
        EXPECT_EQ(list.IsSelected(index), 0);
        EXPECT_EQ(list.GetFormat(index), DisplayFormat::Hex);
    }
    EXPECT_EQ(list.GetNode(4), 14);
    EXPECT_STREQ(list.GetScopePath(4), "top");
    EXPECT_EQ(TraceList{}.GetFirstSelected(), -1);
}

TEST(TraceList, WritesOutsideTheRowsDoNothing)
{
    TraceList list = FiveNets();
    // Index 5 equals the count. That is no row to select or format, but it is a valid place to
    // insert, so the two insert calls use 6 in that round. SetAt gets 6 each time for the same
    // reason, since at the count it would append.
    for (const int index : {-1, 5, 6}) {
        SCOPED_TRACE(index);
        list.Select(index);
        list.ToggleSelect(index);
        list.SetFormat(index, DisplayFormat::Signed);
        list.InsertCommentAt(index == 5 ? 6 : index, "x");
        list.InsertGap(index == 5 ? 6 : index, 2);
        list.SetAt(6, 1, "x", "y");
    }
    EXPECT_THAT(Names(list), ElementsAre("a", "b", "c", "d", "e"));
    EXPECT_EQ(list.GetSelectedCount(), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.GetFormat(i), DisplayFormat::Hex);
}

TEST(TraceList, SelectRangeClampsItsEnds)
{
    struct Case {
        int first;
        int last;
        std::vector<int> selected;
    };
    // A first row below 0 starts at row 0, and a last row of -1 means the final row, so 3..-1
    // selects 3 and 4. A last row of 99 stops at 4. Ends in the wrong order are not swapped, and a
    // first row past the final one is not pulled back, so 4..2 and 5..5 select nothing.
    const Case cases[] = {
        {-5, 2, {0, 1, 2}}, {3, -1, {3, 4}}, {1, 99, {1, 2, 3, 4}}, {2, 2, {2}},
        {4, 2, {}},         {5, 5, {}},      {7, 9, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        TraceList list = FiveNets();
        list.SelectRange(c.first, c.last);
        EXPECT_EQ(Selected(list), c.selected);
        EXPECT_EQ(list.GetSelectedCount(), static_cast<int>(c.selected.size()));
        EXPECT_EQ(list.GetFirstSelected(), c.selected.empty() ? -1 : c.selected.front());
    }
}

TEST(TraceList, SelectionFlagsCombine)
{
    TraceList list = FiveNets();
    list.Select(3);
    list.SelectRange(0, 1);  // keeps row 3
    list.ToggleSelect(1);
    list.ToggleSelect(4);
    // Row 1 was selected by the range and switched off again by the toggle, while row 4 was
    // switched on.
    EXPECT_THAT(Selected(list), ElementsAre(0, 3, 4));
    list.SelectNone();
    EXPECT_EQ(list.GetSelectedCount(), 0);
    list.SelectAll();
    EXPECT_EQ(list.GetSelectedCount(), 5);
}

TEST(TraceList, ExtendingTheSelectionReachesTheNearestSelectedRow)
{
    struct Case {
        const char* what;
        std::vector<int> before;
        int index;
        std::vector<int> after;
    };
    // In the first case rows 0 and 4 are equally far from row 2, and the fill goes up to 0 and
    // leaves 3 alone. In the second it stops at row 2, so row 1 stays unselected between two
    // selected rows.
    const Case cases[] = {
        {"the nearest above wins over one below", {0, 4}, 2, {0, 1, 2, 4}},
        {"the nearest above, not the first", {0, 2}, 3, {0, 2, 3}},
        {"else the nearest below", {4}, 1, {1, 2, 3, 4}},
        {"else the row alone", {}, 2, {2}},
        {"a selected row stays as it is", {1, 2}, 2, {1, 2}},
        {"outside the rows nothing", {1}, 5, {1}},
        {"before the rows nothing", {1}, -1, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TraceList list = FiveNets();
        for (int row : c.before)
            list.Select(row);
        list.ExtendSelectionTo(c.index);
        EXPECT_EQ(Selected(list), c.after);
    }
}

TEST(TraceList, GapFilledBySetAtInsertsABlock)
{
    TraceList list = FiveNets();
    list.Select(0);
    // The gap moves c, d and e from rows 2 to 4 down to rows 5 to 7. The loop then fills rows 2, 3
    // and 4, which is why row 4 holds node 102.
    list.InsertGap(2, 3);
    for (int k = 0; k < 3; ++k)
        list.SetAt(2 + k, 100 + k, std::string(1, 'n').append(std::to_string(k)), "top.cpu");
    EXPECT_THAT(Names(list), ElementsAre("a", "b", "n0", "n1", "n2", "c", "d", "e"));
    EXPECT_EQ(list.GetNode(4), 102);
    EXPECT_STREQ(list.GetScopePath(3), "top.cpu");
    EXPECT_EQ(list.GetNode(7), 14);  // the tail moved whole
    EXPECT_THAT(Selected(list), ElementsAre(0));

    // There are eight rows here. The gap makes nine and is filled at row 8, then SetAt at 9 adds
    // the tenth.
    list.InsertGap(list.GetCount(), 1);  // a gap at the end works the same
    list.SetAt(list.GetCount() - 1, 7, "last", "");
    list.SetAt(list.GetCount(), 8, "appended", "");  // SetAt at count appends
    EXPECT_EQ(list.GetCount(), 10);
    EXPECT_STREQ(list.GetName(9), "appended");
}

TEST(TraceList, CommentsAreRowsWithNodeZeroAndNoScope)
{
    TraceList list;
    list.InsertCommentAt(0, "  bus signals");
    list.Append(5, "clk", "top");
    list.Select(1);
    // Inserting at 1 pushes the selected net down to row 2. Its flag has to move along, and the
    // new comment must not inherit it.
    list.InsertCommentAt(1, "between");
    list.AppendComment("end");
    EXPECT_THAT(Names(list), ElementsAre("  bus signals", "between", "clk", "end"));
    for (const int row : {0, 1, 3}) {
        EXPECT_EQ(list.GetKind(row), TraceKind::Comment);
        EXPECT_EQ(list.GetNode(row), 0);
        EXPECT_STREQ(list.GetScopePath(row), "");
        EXPECT_EQ(list.IsSelected(row), 0);
    }
    EXPECT_EQ(list.GetKind(2), TraceKind::Net);
    EXPECT_THAT(Selected(list), ElementsAre(2));  // the net kept its flag
}

TEST(TraceList, LineBreaksInACommentBecomeBlanks)
{
    // A carriage return followed by a line feed counts as one break and gives one blank; on its
    // own, either character gives one as well. So the last text, a pair and then a single return,
    // becomes two blanks. The configuration file keeps one row per line, and a break left in a
    // comment would split its row there.
    const std::pair<const char*, const char*> cases[] = {
        {"a\nb", "a b"},
        {"a\r\nb", "a b"},
        {"a\rb", "a b"},
        {"\n\nx\r", "  x "},
        {"\r\n\r", "  "},
    };
    for (const auto& [text, stored] : cases) {
        SCOPED_TRACE(text);
        TraceList list;
        list.InsertCommentAt(0, text);
        list.AppendComment(text);
        EXPECT_THAT(Names(list), ElementsAre(stored, stored));
    }
}

TEST(TraceList, SelectedFormatReachesCommentsToo)
{
    TraceList list = FiveNets();
    list.AppendComment("note");
    // Row 4 is the last net and row 5 the comment, so the range covers both kinds, while row 3
    // stays at the default format.
    list.SelectRange(4, 5);
    list.SetSelectedFormat(DisplayFormat::Binary);
    list.SetFormat(0, DisplayFormat::Unsigned);
    EXPECT_EQ(list.GetFormat(0), DisplayFormat::Unsigned);
    EXPECT_EQ(list.GetFormat(3), DisplayFormat::Hex);
    EXPECT_EQ(list.GetFormat(4), DisplayFormat::Binary);
    EXPECT_EQ(list.GetFormat(5), DisplayFormat::Binary);
}

TEST(TraceList, CutKeepsTheOtherRowsInOrderAndFillsTheClipboard)
{
    TraceList list = FiveNets();
    list.Select(1);
    list.Select(3);
    list.SetSelectedFormat(DisplayFormat::Signed);
    list.CutSelected();
    EXPECT_THAT(Names(list), ElementsAre("a", "c", "e"));
    EXPECT_EQ(list.GetSelectedCount(), 0);
    // With b and d gone, c has moved up to row 1 and brought its node 12 along.
    EXPECT_EQ(list.GetNode(1), 12);
    EXPECT_EQ(list.GetClipboardCount(), 2);

    // The clipboard holds b and d: paste them at the end to look at them.
    EXPECT_EQ(list.PasteAt(list.GetCount()), 2);
    EXPECT_THAT(Names(list), ElementsAre("a", "c", "e", "b", "d"));
    EXPECT_EQ(list.GetNode(4), 13);
    // Row 3 is the pasted b, so the format set before the cut went through the clipboard with it.
    EXPECT_EQ(list.GetFormat(3), DisplayFormat::Signed);
    EXPECT_THAT(Selected(list), ElementsAre(3, 4));
}

TEST(TraceList, CopyOrCutWithNothingSelectedEmptiesTheClipboard)
{
    TraceList list = FiveNets();
    list.Select(0);
    list.CopySelected();
    ASSERT_EQ(list.GetClipboardCount(), 1);
    list.SelectNone();
    // Copying an empty selection replaces the clipboard with nothing instead of keeping the
    // earlier row, so a later paste cannot bring back stale rows.
    list.CopySelected();
    EXPECT_EQ(list.GetClipboardCount(), 0);

    list.Select(0);
    list.CopySelected();
    list.SelectNone();
    list.CutSelected();
    EXPECT_EQ(list.GetClipboardCount(), 0);
    EXPECT_THAT(Names(list), ElementsAre("a", "b", "c", "d", "e"));
}

TEST(TraceList, CopyLeavesTheRowsAndPasteSelectsOnlyThePastedRows)
{
    TraceList list = FiveNets();
    list.AppendComment("note");
    list.SetFormat(5, DisplayFormat::Unsigned);
    list.Select(0);
    list.Select(5);
    list.CopySelected();
    EXPECT_THAT(Selected(list), ElementsAre(0, 5));
    EXPECT_EQ(list.GetCount(), 6);

    list.SelectNone();
    list.Select(2);
    // The copies of a and the note go in before b. Row 2 was selected until now; it moves to row 4
    // and loses its flag, which leaves just the pasted rows 1 and 2 selected.
    EXPECT_EQ(list.PasteAt(1), 2);
    EXPECT_THAT(Names(list), ElementsAre("a", "a", "note", "b", "c", "d", "e", "note"));
    EXPECT_THAT(Selected(list), ElementsAre(1, 2));
    EXPECT_EQ(list.GetKind(2), TraceKind::Comment);
    EXPECT_EQ(list.GetFormat(2), DisplayFormat::Unsigned);

    // The clipboard is kept: a second paste inserts another copy.
    EXPECT_EQ(list.PasteAt(0), 2);
    EXPECT_THAT(Names(list), ElementsAre("a", "note", "a", "a", "note", "b", "c", "d", "e", "note"));
    // The first pasted pair has moved to rows 3 and 4 and is no longer selected.
    EXPECT_THAT(Selected(list), ElementsAre(0, 1));
}

TEST(TraceList, PasteWithNothingToPasteKeepsTheSelection)
{
    TraceList list = FiveNets();
    list.Select(2);
    EXPECT_EQ(list.PasteAt(0), 0);  // empty clipboard
    // Puts row 2 on the clipboard, so from here on a result of 0 can come only from the index.
    list.CopySelected();
    EXPECT_EQ(list.PasteAt(-1), 0);  // index outside 0 .. count
    EXPECT_EQ(list.PasteAt(6), 0);
    EXPECT_THAT(Names(list), ElementsAre("a", "b", "c", "d", "e"));
    EXPECT_THAT(Selected(list), ElementsAre(2));
}

TEST(TraceList, FreeingEmptiesRowsAndClipboardSeparately)
{
    TraceList list = FiveNets();
    list.SelectAll();
    list.CopySelected();
    list.FreeEntries();
    EXPECT_EQ(list.GetCount(), 0);
    // The five copied rows come back although the rows they were copied from have been freed.
    EXPECT_EQ(list.PasteAt(0), 5);
    list.FreeClipboard();
    EXPECT_EQ(list.GetClipboardCount(), 0);
    // Fills the clipboard again, so that FreeAll has both rows and clipboard to clear.
    list.SelectAll();
    list.CopySelected();
    list.FreeAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetClipboardCount(), 0);
}

}  // namespace
