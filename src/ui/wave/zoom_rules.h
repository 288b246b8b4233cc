#pragma once
// Zoom arithmetic of the wave area's time axis. The visible span is
// lastTime / zoom; these rules keep that span at least one time unit.
#include <cstdint>
#include <optional>

// Zoom In: the factor doubled, or unchanged when the doubled factor would
// show less than one time unit (or nothing is loaded).
float ZoomedIn(float zoom, int64_t lastTime);

// Zoom Out: the factor halved, but never below 1.0 (the whole file).
float ZoomedOut(float zoom);

struct CursorZoom {
    float zoom = 1.0f;
    double scrollPos = 0.0;  // ten-thousandths of the last time
};

// Zoom Between Cursors: the factor and time position that show the span
// between the two cursors (one time unit when they coincide). Nothing when
// the last time is not positive: there is no time axis to zoom.
std::optional<CursorZoom> ZoomBetweenCursors(int64_t c1, int64_t c2, int64_t lastTime);

// Ctrl+wheel: the factor times 2^notches (fractional for fine wheels), kept
// between 1 (the whole file) and the largest factor that still shows one time
// unit, and the position that keeps the time under the pointer where it was;
// `pointer` is the pointer's share of the wave area's width (0 .. 1). The
// position stays within 0 .. 10000 - page. Unchanged when nothing is loaded.
CursorZoom WheelZoom(int64_t lastTime, float zoom, double scrollPos, double pointer, double notches);

// "Centre on C1": the position that puts time t in the middle of the visible
// span at `zoom`, kept within 0 .. 10000 - page.
double CentredPosition(int64_t t, int64_t lastTime, float zoom);
