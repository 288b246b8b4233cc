/*
 * Converts between pixels and scroll units and moves the bars of both windows. Measure derives
 * page and scale from the pixel sizes, the scroll methods change the position through ClampScroll,
 * and Offset turns it back into pixels. Measure has to run after a size change before the other
 * results fit the new content.
 */
#include "ui/common/scroll_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

ScrollMeasure MeasureScroll(int visible, int content)
{
    if (content < visible)
        return {};
    ScrollMeasure m;
    // The product is 64-bit because an int would overflow above 214748 visible pixels. With 500 of
    // 2000 pixels visible the page is 2500 and the scale 1500 / 7500 = 0.2, so the last position,
    // 7500, gives offset 1500.
    const int64_t page = content > 0 ? int64_t{visible} * kScrollUnits / content : 0;
    m.page = static_cast<int>(std::clamp<int64_t>(page, 0, kScrollUnits));
    // Content exactly as large as the view has the full page, where the division would be by zero.
    m.scale = m.page == kScrollUnits
                  ? 1.0f
                  : static_cast<float>(content - visible) / static_cast<float>(kScrollUnits - m.page);
    return m;
}

double ClampScroll(double position, double page)
{
    const double last = std::max(0.0, kScrollUnits - page);
    return std::clamp(position, 0.0, last);
}

std::optional<double> ScrollTarget(ScrollAction action, double position, double page,
                                   double lineStep, double thumb)
{
    double step = 0;
    switch (action) {
    case ScrollAction::LineBack: step = -lineStep; break;
    case ScrollAction::LineForward: step = lineStep; break;
    case ScrollAction::PageBack: step = -page; break;
    case ScrollAction::PageForward: step = page; break;
    case ScrollAction::Track: step = thumb - position; break;
    case ScrollAction::Ignored: return std::nullopt;
    }
    return ClampScroll(position + step, page);
}

double TimeLineStep(double page)
{
    const double tenth = page / 10.0;
    // Page 57 steps by 5; page 4 steps by 0.4, which truncation would turn into 0.
    return tenth >= 1.0 ? std::trunc(tenth) : tenth;
}

int ScrollOffset(double position, float scale)
{
    return static_cast<int>(static_cast<float>(position) * scale);
}

void ScrollState::Measure(int visible, int content)
{
    const ScrollMeasure m = MeasureScroll(visible, content);
    page = m.page;
    scale = m.scale;
}

int ScrollState::Offset() const
{
    // Measure keeps the old position, which at scale 1 would shift content that fits.
    if (kind == ScrollKind::Pane && page >= kScrollUnits)
        return 0;
    return ScrollOffset(pos, scale);
}

double ScrollState::LineStep() const
{
    return kind == ScrollKind::Time ? TimeLineStep(page) : kScrollLineStep;
}

bool ScrollState::Scroll(ScrollAction action, double thumb)
{
    const std::optional<double> target = ScrollTarget(action, pos, page, LineStep(), thumb);
    if (!target || *target == pos)
        return false;
    pos = *target;
    return true;
}

bool ScrollState::ScrollBy(double units)
{
    const double target = ClampScroll(pos + units, page);
    if (target == pos)
        return false;
    pos = target;
    return true;
}
