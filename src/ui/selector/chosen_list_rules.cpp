#include "ui/selector/chosen_list_rules.h"

#include <algorithm>

#include "tracelist/trace_list.h"

int ChosenRowAt(int offset, int y, int rowHeight)
{
    return (offset + y - 5) / std::max(rowHeight, 1);
}

int InsertPointAt(int offset, int y, int rowHeight, int count)
{
    return std::clamp((offset + y - 5) / std::max(rowHeight, 1), 0, count);
}

bool ApplyChosenClick(TraceList& list, int row, bool ctrl, bool shift)
{
    const int count = list.GetCount();
    if (row < 0 || row >= count)
        return false;
    if (ctrl || !shift) {
        list.ToggleSelect(row);
        return true;
    }
    for (int s = row - 1; s >= 0; --s) {
        if (list.IsSelected(s)) {
            list.SelectRange(s, row);
            return true;
        }
    }
    for (int s = row + 1; s < count; ++s) {
        if (list.IsSelected(s)) {
            list.SelectRange(row, s);
            return true;
        }
    }
    list.Select(row);
    return true;
}
