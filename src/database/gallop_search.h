#pragma once
// The first position in [lo, count) where `before` stops holding, given that
// it holds below lo and, from there on, holds up to some position and not
// after it: found by galloping out from `guess` either way, then halving, so
// a good guess costs a couple of probes and a bad one the logarithm of its
// error.
#include <algorithm>
#include <cstdint>

template <typename Before>
int64_t GallopSearch(int64_t lo, int64_t count, int64_t guess, Before before)
{
    int64_t hi = count;
    guess = std::clamp(guess, lo, count);
    if (guess < count && before(guess)) {
        lo = guess + 1;
        for (int64_t step = 1; lo < count; step *= 2) {
            const int64_t probe = std::min(lo + step - 1, count - 1);
            if (!before(probe)) {
                hi = probe;
                break;
            }
            lo = probe + 1;
        }
    } else {
        hi = guess;
        for (int64_t step = 1; hi > lo; step *= 2) {
            const int64_t probe = std::max(hi - step, lo);
            if (before(probe)) {
                lo = probe + 1;
                break;
            }
            hi = probe;
        }
    }
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (before(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}
