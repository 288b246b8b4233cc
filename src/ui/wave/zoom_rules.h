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
