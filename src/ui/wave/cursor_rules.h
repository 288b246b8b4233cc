#pragma once
// Where a cursor lands: under a mouse click in the wave area (snapped to an
// edge of the net under the pointer) and after a step to the next or previous
// transition. Both keep the cursor within 0 .. the last time.
#include <cstdint>
#include <optional>

class SignalDatabase;
class TraceList;

// The wave area as the pointer sees it.
struct WaveAreaView {
    double scrollPos = 0.0;  // time position, ten-thousandths of the last time
    float zoom = 1.0f;
    int width = 0;           // pixels
    int vOffset = 0;         // vertical scroll offset, pixels
    int rowHeight = 1;
};

// Cursor time for the point (x, y) relative to the wave area's top-left
// corner. Snaps to an edge of the net row under y that lies fewer than 5
// pixels away in the database's current TimeWindow; comment rows and points
// below the list do not snap.
int64_t CursorTimeAtPoint(const SignalDatabase& db, const TraceList& traces,
                          const WaveAreaView& area, int x, int y);

enum class StepDirection { Next, Previous };

// C1 moved to the next or previous transition of the first selected net row
// (the visible range's end or start when there is none). Nothing when no net
// row is selected: a comment has no transitions to step along.
std::optional<int64_t> SteppedCursorTime(const SignalDatabase& db, const TraceList& traces,
                                         int64_t c1, StepDirection direction);
