#pragma once
// The ordered rows of a list window (nets with their radix, and comments),
// each with a selection flag, plus a private clipboard for cut/copy/paste.
// It stores node indices only; it never looks into the database.
#include <string>
#include <string_view>
#include <vector>

#include "waveform/display_format.h"

enum class TraceKind : int { Net = 0, Comment = 1 };

struct TraceEntry {
    TraceKind kind = TraceKind::Net;
    std::string name;       // a net's own name, or the comment text
    std::string scopePath;  // a net's enclosing scopes joined by "."; empty for comments
    int node = 0;           // a net's HierNode index; 0 for comments (test `kind` first)
    int selected = 0;
    DisplayFormat format = DisplayFormat::Hex;
};

class TraceList {
public:
    void Init();
    void FreeAll();
    void FreeEntries();
    void FreeClipboard();

    int GetCount() const;
    // Null (or 0) for an index outside the rows.
    const char* GetName(int index) const;
    const char* GetScopePath(int index) const;
    int GetNode(int index) const;
    TraceKind GetKind(int index) const;
    int IsSelected(int index) const;
    DisplayFormat GetFormat(int index) const;
    int GetSelectedCount() const;
    int GetFirstSelected() const;

    void Append(int node, std::string_view name, std::string_view scopePath);
    // Writes a fresh net row into an existing slot, or appends at index == count.
    void SetAt(int index, int node, std::string_view name, std::string_view scopePath);
    // Opens n blank slots before row `index` (0 .. count); each must then be
    // written with SetAt. Nothing happens for an index outside that range.
    void InsertGap(int index, int n);
    // A comment holds one line: each line break in `text` (LF, CR or CR LF)
    // becomes a blank.
    void InsertCommentAt(int index, std::string_view text);
    void AppendComment(std::string_view text);

    void Select(int index);
    void ToggleSelect(int index);
    void SelectRange(int first, int last);
    // A Shift click on `index`: selects from the nearest selected row above
    // it down to it, else from it to the nearest selected row below, else it
    // alone. Other rows keep their flags; nothing happens outside the rows.
    void ExtendSelectionTo(int index);
    void SelectAll();
    void SelectNone();

    void CopySelected();
    void CutSelected();
    // Inserts the clipboard before row `index` (0 .. count) as the only
    // selected rows and returns how many; 0 and no change when the clipboard
    // is empty or the index is outside that range.
    int PasteAt(int index);
    int GetClipboardCount() const;

    void SetFormat(int index, DisplayFormat format);
    void SetSelectedFormat(DisplayFormat format);

    const std::vector<TraceEntry>& Entries() const { return entries; }

private:
    // The row at `index`, or null outside the rows.
    const TraceEntry* At(int index) const;
    TraceEntry* At(int index);

    std::vector<TraceEntry> entries;
    std::vector<TraceEntry> clipboard;
};
