#include "ui/wave/zoom_rules.h"

#include <algorithm>
#include <cmath>

#include "waveform/time_axis.h"

namespace {

bool ShowsAtLeastOneUnit(int64_t lastTime, float zoom)
{
    return VisibleRange(lastTime, 0.0, zoom).span >= 1;
}

}  // namespace

float ZoomedIn(float zoom, int64_t lastTime)
{
    const float doubled = zoom + zoom;
    return ShowsAtLeastOneUnit(lastTime, doubled) ? doubled : zoom;
}

float ZoomedOut(float zoom)
{
    return std::max(zoom * 0.5f, 1.0f);
}

std::optional<CursorZoom> ZoomBetweenCursors(int64_t c1, int64_t c2, int64_t lastTime)
{
    if (lastTime <= 0)
        return std::nullopt;
    const int64_t lo = std::min(c1, c2);
    int64_t hi = std::max(c1, c2);
    if (hi == lo)
        hi = lo + 1;

    CursorZoom result;
    result.zoom = static_cast<float>(lastTime) / static_cast<float>(hi - lo);
    // Above 2^24 the single-precision factor can round up just enough to make
    // a one-unit span truncate to nothing; step it down to the next factor
    // that still shows the unit.
    while (result.zoom > 1.0f && !ShowsAtLeastOneUnit(lastTime, result.zoom))
        result.zoom = std::nextafter(result.zoom, 0.0f);
    // The exact start in ten-thousandths; long double keeps lo * 10000 from
    // overflowing for late times in fine timescales.
    result.scrollPos = static_cast<double>(static_cast<long double>(lo) * 10000.0L /
                                           static_cast<long double>(lastTime));
    return result;
}
