/*
 * Turns a click or a step command into a cursor time. A click's column is mapped to a time in the
 * visible range, then snapped to an edge if the row under it is a net. A step takes the first
 * selected net row and looks for the transition next to C1. Both results go through ClampToFile
 * last, because the snap or the search may have changed the time.
 */
#include "ui/wave/cursor_rules.h"

#include <algorithm>

#include "database/signal_database.h"
#include "tracelist/trace_list.h"
#include "ui/wave/pointer_rules.h"
#include "waveform/time_axis.h"
#include "waveform/transition_queries.h"

namespace {

int64_t ClampToFile(int64_t t, int64_t lastTime)
{
    // The upper limit comes first, so that a negative lastTime still ends in 0.
    if (t > lastTime)
        t = lastTime;
    return t < 0 ? 0 : t;
}

int FirstSelectedNetRow(const TraceList& traces)
{
    for (int row = 0; row < traces.GetCount(); ++row) {
        if (traces.IsSelected(row) && traces.GetKind(row) == TraceKind::Net)
            return row;
    }
    return -1;
}

}  // namespace

int64_t CursorTimeAtPoint(const SignalDatabase& db, const TraceList& traces,
                          const WaveAreaView& area, int x, int y)
{
    const int64_t last = db.currentTime;
    const int row = RowAtOffset(area.vOffset, y, area.rowHeight);
    const VisibleSpan range = VisibleRange(last, area.scrollPos, area.zoom);
    // A wave area without width has no columns to map; its start stands in.
    int64_t t = area.width > 0 ? ColumnToTime(x, range, area.width) : range.start;
    // Limited before the snap as well, so that the edge search starts from a time no later than
    // the file's last.
    if (t > last)
        t = last;
    // RowAtOffset may give -1 or a row past the list, so the range is tested before the list is
    // asked.
    if (row >= 0 && row < traces.GetCount() && traces.GetKind(row) == TraceKind::Net)
        t = SnapToEdge(db, traces.GetNode(row), t);
    return ClampToFile(t, last);
}

std::optional<int64_t> SteppedCursorTime(const SignalDatabase& db, const TraceList& traces,
                                         int64_t c1, StepDirection direction)
{
    const int row = FirstSelectedNetRow(traces);
    if (row < 0)
        return std::nullopt;
    const int node = traces.GetNode(row);
    const int64_t t = direction == StepDirection::Next ? NextTransition(db, node, c1)
                                                       : PreviousTransition(db, node, c1);
    return ClampToFile(t, db.currentTime);
}
