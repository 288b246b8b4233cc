/*
 * Keeps a whole-numbered bar position on top of the shared scroll model, which does the measuring,
 * stepping and clamping.
 */
#include "ui/selector/selector_scroll.h"

void SelectorScroll::Measure(int visible, int total)
{
    const ScrollMeasure m = MeasureScroll(visible, total);
    page = m.page;
    scale = m.scale;
}

int SelectorScroll::Offset() const
{
    return page >= kScrollUnits ? 0 : ScrollOffset(pos, scale);
}

bool SelectorScroll::Scroll(ScrollAction action, int thumb)
{
    const auto target = ScrollTarget(action, pos, page, kScrollLineStep, thumb);
    // Position, page, step and thumb are all whole, so the cast drops no fraction.
    if (!target || static_cast<int>(*target) == pos)
        return false;
    pos = static_cast<int>(*target);
    return true;
}
