/*
 * Turns one click into selection calls on the list, once the row has passed the range check.
 */
#include "ui/wave/selection_click_rules.h"

#include "tracelist/trace_list.h"

bool ApplySelectionClick(TraceList& traces, int row, bool ctrl, bool shift)
{
    if (row < 0 || row >= traces.GetCount())
        return false;
    if (ctrl) {
        traces.ToggleSelect(row);
    } else if (shift) {
        traces.ExtendSelectionTo(row);
    } else {
        // Once all is cleared, the toggle can only select the row.
        traces.SelectNone();
        traces.ToggleSelect(row);
    }
    return true;
}
