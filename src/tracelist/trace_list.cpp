/*
 * Keeps the rows in one vector whose order is the display order, with the selection stored as a
 * flag on each row, so it moves along when rows are inserted or removed. Getters and setters of a
 * single row go through At, which turns an index outside the rows into null and so into a default
 * answer or no change. The clipboard is a second vector of full copies, which CopySelected and
 * CutSelected replace and PasteAt only reads, so one copy can be pasted many times.
 */
#include "tracelist/trace_list.h"

#include <algorithm>
#include <cstddef>

namespace {

TraceEntry NetRow(int node, std::string_view name, std::string_view scopePath)
{
    TraceEntry row;
    row.kind = TraceKind::Net;
    row.name = name;
    row.scopePath = scopePath;
    row.node = node;
    return row;
}

// A comment is one row of a one-line file format, so each line break in its
// text (LF, CR or CR LF, as pasted text may hold) becomes one blank.
std::string OneLine(std::string_view text)
{
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only the CR of a CR LF pair is dropped, and its LF then yields the blank: "a\r\nb"
        // becomes "a b", while "a\n\rb" gets two blanks. The size test keeps a final CR from
        // looking past the end.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        line += c == '\r' || c == '\n' ? ' ' : c;
    }
    return line;
}

}  // namespace

void TraceList::Init()
{
    FreeAll();
}

void TraceList::FreeAll()
{
    FreeEntries();
    FreeClipboard();
}

void TraceList::FreeEntries()
{
    entries = {};
}

void TraceList::FreeClipboard()
{
    clipboard = {};
}

const TraceEntry* TraceList::At(int index) const
{
    return index >= 0 && index < GetCount() ? &entries[index] : nullptr;
}

TraceEntry* TraceList::At(int index)
{
    return index >= 0 && index < GetCount() ? &entries[index] : nullptr;
}

int TraceList::GetCount() const
{
    return static_cast<int>(entries.size());
}

const char* TraceList::GetName(int index) const
{
    // The pointer returned is into the row's own string, so it holds only until that row is
    // changed or rows are inserted or removed.
    const TraceEntry* row = At(index);
    return row ? row->name.c_str() : nullptr;
}

const char* TraceList::GetScopePath(int index) const
{
    const TraceEntry* row = At(index);
    return row ? row->scopePath.c_str() : nullptr;
}

int TraceList::GetNode(int index) const
{
    const TraceEntry* row = At(index);
    return row ? row->node : 0;
}

TraceKind TraceList::GetKind(int index) const
{
    const TraceEntry* row = At(index);
    return row ? row->kind : TraceKind::Net;
}

int TraceList::IsSelected(int index) const
{
    const TraceEntry* row = At(index);
    return row ? row->selected : 0;
}

DisplayFormat TraceList::GetFormat(int index) const
{
    const TraceEntry* row = At(index);
    return row ? row->format : DisplayFormat::Hex;
}

int TraceList::GetSelectedCount() const
{
    int count = 0;
    for (const TraceEntry& row : entries)
        count += row.selected;
    return count;
}

int TraceList::GetFirstSelected() const
{
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [](const TraceEntry& row) { return row.selected != 0; });
    return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
}

void TraceList::Append(int node, std::string_view name, std::string_view scopePath)
{
    entries.push_back(NetRow(node, name, scopePath));
}

void TraceList::SetAt(int index, int node, std::string_view name, std::string_view scopePath)
{
    // An existing slot is replaced whole, so its selection goes back to 0 and its format to Hex.
    if (index == GetCount())
        Append(node, name, scopePath);
    else if (TraceEntry* row = At(index))
        *row = NetRow(node, name, scopePath);
}

void TraceList::InsertGap(int index, int n)
{
    if (index < 0 || index > GetCount() || n <= 0)
        return;
    entries.insert(entries.begin() + index, static_cast<std::size_t>(n), TraceEntry{});
}

void TraceList::InsertCommentAt(int index, std::string_view text)
{
    if (index < 0 || index > GetCount())
        return;
    InsertGap(index, 1);
    SetAt(index, 0, OneLine(text), "");
    // NetRow marks every row as a net, so the kind is set after SetAt. The range check above
    // covers this direct access, since InsertGap has just made the row at `index`.
    entries[index].kind = TraceKind::Comment;
}

void TraceList::AppendComment(std::string_view text)
{
    Append(0, OneLine(text), "");
    entries.back().kind = TraceKind::Comment;
}

void TraceList::Select(int index)
{
    if (TraceEntry* row = At(index))
        row->selected = 1;
}

void TraceList::ToggleSelect(int index)
{
    if (TraceEntry* row = At(index))
        row->selected = row->selected ? 0 : 1;
}

void TraceList::SelectRange(int first, int last)
{
    const int count = GetCount();
    first = std::max(first, 0);
    if (first >= count)
        return;
    // A `last` outside the rows, negative too, means the final row: with 5 rows, (-2, -1) selects
    // 0 to 4. A `last` inside the rows but before `first`, as in (3, 1), selects nothing.
    if (last < 0 || last >= count)
        last = count - 1;
    for (int i = first; i <= last; ++i)
        entries[i].selected = 1;
}

void TraceList::ExtendSelectionTo(int index)
{
    const int count = GetCount();
    if (index < 0 || index >= count)
        return;
    // The clicked row's own flag is not looked at, and above wins over below: with rows 2 and 7
    // selected, a click on 5 selects 2 to 5, and a click on 1 selects 1 to 2.
    for (int above = index - 1; above >= 0; --above) {
        if (entries[above].selected) {
            SelectRange(above, index);
            return;
        }
    }
    for (int below = index + 1; below < count; ++below) {
        if (entries[below].selected) {
            SelectRange(index, below);
            return;
        }
    }
    Select(index);
}

void TraceList::SelectAll()
{
    for (TraceEntry& row : entries)
        row.selected = 1;
}

void TraceList::SelectNone()
{
    for (TraceEntry& row : entries)
        row.selected = 0;
}

void TraceList::CopySelected()
{
    FreeClipboard();
    for (const TraceEntry& row : entries) {
        if (row.selected) {
            clipboard.push_back(row);
            clipboard.back().selected = 0;
        }
    }
}

void TraceList::CutSelected()
{
    // The copy must come first, as the erased rows live on only in the clipboard. With nothing
    // selected the clipboard ends up empty.
    CopySelected();
    std::erase_if(entries, [](const TraceEntry& row) { return row.selected != 0; });
}

int TraceList::PasteAt(int index)
{
    if (clipboard.empty() || index < 0 || index > GetCount())
        return 0;
    SelectNone();
    // The insertion may move the rows to new storage, so only the iterator it returns, at the
    // first new row, is used afterwards. Pasting 2 rows at index 3 puts them at 3 and 4 and moves
    // the old row 3 to 5.
    const auto pasted = entries.insert(entries.begin() + index, clipboard.begin(), clipboard.end());
    std::for_each(pasted, pasted + static_cast<std::ptrdiff_t>(clipboard.size()),
                  [](TraceEntry& row) { row.selected = 1; });
    return GetClipboardCount();
}

int TraceList::GetClipboardCount() const
{
    return static_cast<int>(clipboard.size());
}

void TraceList::SetFormat(int index, DisplayFormat format)
{
    if (TraceEntry* row = At(index))
        row->format = format;
}

void TraceList::SetSelectedFormat(DisplayFormat format)
{
    for (TraceEntry& row : entries) {
        if (row.selected)
            row.format = format;
    }
}
