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
    void SetAt(int index, int node, std::string_view name, std::string_view scopePath);
    void InsertGap(int index, int n);
    void InsertCommentAt(int index, std::string_view text);
    void AppendComment(std::string_view text);

    void Select(int index);
    void ToggleSelect(int index);
    void SelectRange(int first, int last);
    void SelectAll();
    void SelectNone();

    void CopySelected();
    void CutSelected();
    int PasteAt(int index);
    int GetClipboardCount() const;

    void SetFormat(int index, DisplayFormat format);
    void SetSelectedFormat(DisplayFormat format);

    const std::vector<TraceEntry>& Entries() const { return entries; }

private:
    std::vector<TraceEntry> entries;
    std::vector<TraceEntry> clipboard;
};
