#include "ui/wave/selection_click_rules.h"

#include "tracelist/trace_list.h"

namespace {

void ExtendSelectionTo(TraceList& traces, int row)
{
    for (int above = row - 1; above >= 0; --above) {
        if (traces.IsSelected(above)) {
            traces.SelectRange(above, row);
            return;
        }
    }
    for (int below = row + 1; below < traces.GetCount(); ++below) {
        if (traces.IsSelected(below)) {
            traces.SelectRange(row, below);
            return;
        }
    }
    traces.Select(row);
}

}  // namespace

bool ApplySelectionClick(TraceList& traces, int row, bool ctrl, bool shift)
{
    if (row < 0 || row >= traces.GetCount())
        return false;
    if (ctrl) {
        traces.ToggleSelect(row);
    } else if (shift) {
        ExtendSelectionTo(traces, row);
    } else {
        traces.SelectNone();
        traces.ToggleSelect(row);
    }
    return true;
}
