#pragma once
// Wheel and touchpad motion turned into whole scroll steps. Qt reports angles
// in eighths of a degree, 120 a notch of a common wheel; high-resolution
// wheels and touchpads send small parts of that, which must add up instead of
// being lost, so what is left below one step carries over to the next event.
#include <cmath>

class WheelSteps {
public:
    // Whole steps for `angleDelta` at `stepsPerNotch`, the rest kept. Motion
    // in the other direction first cancels what was kept.
    int Take(int angleDelta, double stepsPerNotch)
    {
        m_rest += angleDelta / 120.0 * stepsPerNotch;
        // Parts that add up to a whole step must give it despite rounding.
        const double whole = std::trunc(m_rest + std::copysign(1e-9, m_rest));
        m_rest -= whole;
        return static_cast<int>(whole);
    }

    // Forgets the kept rest (the content under the wheel changed).
    void Reset() { m_rest = 0; }

private:
    double m_rest = 0;
};
