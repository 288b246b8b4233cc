/*
 * Places names in columns from their text widths, then finds the name under a point by searching
 * the boxes in order. Boxes are stored unscrolled, so both searches subtract the scroll offset
 * themselves and must be given the row height used for the layout.
 */
#include "ui/selector/column_flow.h"

#include <algorithm>

ColumnFlow FlowColumns(const std::vector<int>& nameWidths, int paneHeight, int rowHeight)
{
    ColumnFlow flow;
    flow.boxes.reserve(nameWidths.size());
    int x = 5;
    int y = 5;
    int widest = 0;
    bool columnOpen = false;
    for (int width : nameWidths) {
        if (!columnOpen) {
            flow.columnWidths.push_back(0);
            columnOpen = true;
        }
        const int column = static_cast<int>(flow.columnWidths.size()) - 1;
        flow.boxes.push_back(FlowBox{x, y, width, column});
        widest = std::max(widest, width);
        flow.columnWidths.back() = widest;
        y += rowHeight;
        // The column closes when another row would reach the pane's bottom. With pane height 50
        // and row height 20, names go at y 5 and 25, and the third starts a new column. Testing
        // after placing is what gives even a very low pane one name per column.
        if (y + rowHeight >= paneHeight) {
            x += widest + 10;
            y = 5;
            widest = 0;
            columnOpen = false;
        }
    }
    int total = x;
    // A closed column is already counted in x; only an open one is added here. In that pane,
    // widths 30, 50 and 40 give 5 + 60 + 50 = 115.
    if (widest != 0)
        total += widest + 10;
    flow.totalWidth = total == 0 ? 1 : total;
    return flow;
}

namespace {

bool Within(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

int ColumnFlow::NameAt(int x, int y, int offset, int rowHeight) const
{
    for (size_t i = 0; i < boxes.size(); ++i) {
        const FlowBox& b = boxes[i];
        const int left = b.x - offset;
        // Neighbouring rows share an edge, where the upper name wins because it comes first.
        if (Within(x, left, left + b.width) && Within(y, b.y, b.y + rowHeight))
            return static_cast<int>(i);
    }
    return -1;
}

int ColumnFlow::ColumnEntryAt(int x, int y, int offset, int rowHeight) const
{
    for (size_t i = 0; i < boxes.size(); ++i) {
        const FlowBox& b = boxes[i];
        const int left = b.x - offset;
        if (Within(x, left, left + columnWidths[b.column]) && Within(y, b.y, b.y + rowHeight))
            return static_cast<int>(i);
    }
    return -1;
}
