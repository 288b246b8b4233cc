/*
 * Turns pointer positions in the chosen list into rows and insert points, and clicks into
 * selection changes; a row height below 1 counts as 1, which avoids dividing by zero.
 */
#include "ui/selector/chosen_list_rules.h"

#include <algorithm>

#include "tracelist/trace_list.h"

int ChosenRowAt(int offset, int y, int rowHeight)
{
    return (offset + y - 5) / std::max(rowHeight, 1);
}

int ChosenInsertPointAt(int offset, int y, int rowHeight, int count)
{
    return std::clamp((offset + y - 5) / std::max(rowHeight, 1), 0, count);
}

bool ApplyChosenClick(TraceList& list, int row, bool ctrl, bool shift)
{
    if (row < 0 || row >= list.GetCount())
        return false;
    // Ctrl wins when both keys are held.
    if (ctrl || !shift)
        list.ToggleSelect(row);
    else
        list.ExtendSelectionTo(row);
    return true;
}
