/*
 * Picks a tick step from the visible span and width, then walks its multiples across the range,
 * placing and labelling each through the time axis functions.
 */
#include "waveform/time_ruler.h"

#include <limits>

int64_t RulerStep(int64_t span, int areaWidth)
{
    if (span <= 0 || areaWidth <= 0)
        return 0;
    // step * areaWidth >= span * kRulerMinSpacing, in exact arithmetic.
    const __int128 needed = static_cast<__int128>(span) * kRulerMinSpacing;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    for (int64_t decade = 1;; decade *= 10) {
        for (int64_t factor : {1, 2, 5}) {
            const __int128 step = static_cast<__int128>(decade) * factor;
            if (step > kMax)
                return kMax;
            // A span of 1000 over 700 pixels needs 70000: step 50 reaches 35000, step 100 is
            // taken.
            if (step * areaWidth >= needed)
                return static_cast<int64_t>(step);
        }
        if (decade > kMax / 10)
            return kMax;
    }
}

std::vector<RulerTick> RulerTicks(const VisibleSpan& range, int areaWidth, std::string_view timescale)
{
    std::vector<RulerTick> ticks;
    const int64_t step = RulerStep(range.span, areaWidth);
    if (step == 0)
        return ticks;
    // The first multiple of the step at or after the start (times may be negative).
    __int128 t = static_cast<__int128>(range.start) / step * step;
    // Division truncates toward zero, so with step 100 a start of 250 gives 200 and moves to 300,
    // while -250 gives -200 and stays.
    if (t < range.start)
        t += step;
    // The 128-bit counter can step past the largest int64_t without wrapping.
    for (; t <= static_cast<__int128>(range.end()); t += step) {
        const auto time = static_cast<int64_t>(t);
        ticks.push_back({CursorColumn(time, range, areaWidth), time, FormatTimeInUnitOf(time, range.span, timescale)});
    }
    return ticks;
}
