#pragma once
// How the selector lays out a list of names in a pane that only scrolls
// sideways: top to bottom, then in the next column to the right. Each column
// is as wide as its widest name, columns are 10 pixels apart, and every name
// is placed even when the pane is lower than one row.
#include <vector>

struct FlowBox {
    int x = 0;       // top-left corner relative to the pane, before scrolling
    int y = 0;
    int width = 0;   // the name's own text width
    int column = 0;  // index into ColumnFlow::columnWidths
};

struct ColumnFlow {
    std::vector<FlowBox> boxes;     // one per name, in the order given
    std::vector<int> columnWidths;  // widest name of each column, the last unfinished one included
    int totalWidth = 1;             // content width for the scroll model; never 0

    // The first name whose own text box holds the point (pane coordinates,
    // scrolled by `offset`), both ends included; -1 for none.
    int NameAt(int x, int y, int offset, int rowHeight) const;
    // The same, but a name's box reaches across its whole column, so a point
    // right of a short name still finds it; the gaps between columns find nothing.
    int ColumnEntryAt(int x, int y, int offset, int rowHeight) const;
};

ColumnFlow FlowColumns(const std::vector<int>& nameWidths, int paneHeight, int rowHeight);
