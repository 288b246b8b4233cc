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

namespace {

// The position of a span starting at `start`, in ten-thousandths of the last
// time, kept where the page still fits.
double PositionOf(long double start, int64_t lastTime, float zoom)
{
    const double page = 10000.0 / static_cast<double>(zoom);
    const double pos = static_cast<double>(start * 10000.0L / static_cast<long double>(lastTime));
    return std::clamp(pos, 0.0, std::max(0.0, 10000.0 - page));
}

}  // namespace

CursorZoom WheelZoom(int64_t lastTime, float zoom, double scrollPos, double pointer, double notches)
{
    if (lastTime <= 0)
        return {zoom, scrollPos};
    const long double last = static_cast<long double>(lastTime);
    const long double pointed = last * scrollPos / 10000.0L + pointer * (last / zoom);

    float zoomed = static_cast<float>(std::clamp(static_cast<double>(zoom) * std::exp2(notches), 1.0,
                                                 static_cast<double>(lastTime)));
    while (zoomed > 1.0f && !ShowsAtLeastOneUnit(lastTime, zoomed))
        zoomed = std::nextafter(zoomed, 0.0f);
    return {zoomed, PositionOf(pointed - pointer * (last / zoomed), lastTime, zoomed)};
}

double CentredPosition(int64_t t, int64_t lastTime, float zoom)
{
    if (lastTime <= 0)
        return 0.0;
    const long double span = static_cast<long double>(lastTime) / zoom;
    return PositionOf(static_cast<long double>(t) - span / 2, lastTime, zoom);
}
