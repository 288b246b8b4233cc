/*
 * Keeps a Qt scroll bar and a ScrollState in step, with the state as the master. A user's action
 * arrives in OnAction, is translated and applied to the state, and the resulting position is
 * written back to the bar; Show pushes the whole state the other way. The `scrolled` callback runs
 * last, when bar and state agree again.
 */
#include "ui/common/bound_scroll_bar.h"

#include <algorithm>
#include <cmath>

namespace {

ScrollAction ToScrollAction(int sliderAction)
{
    switch (sliderAction) {
    case QAbstractSlider::SliderSingleStepSub: return ScrollAction::LineBack;
    case QAbstractSlider::SliderSingleStepAdd: return ScrollAction::LineForward;
    case QAbstractSlider::SliderPageStepSub: return ScrollAction::PageBack;
    case QAbstractSlider::SliderPageStepAdd: return ScrollAction::PageForward;
    case QAbstractSlider::SliderMove: return ScrollAction::Track;
    default: return ScrollAction::Ignored;  // to the start or end
    }
}

}  // namespace

BoundScrollBar::BoundScrollBar(QWidget& parent, Qt::Orientation orientation, ScrollKind kind,
                               std::function<void()> scrolled)
    : ScrollState{kind}, m_bar(new QScrollBar(orientation, &parent)), m_scrolled(std::move(scrolled))
{
    m_bar->hide();
    m_bar->setRange(0, kScrollUnits - 1);
    m_bar->setSingleStep(kScrollLineStep);
    QObject::connect(m_bar, &QAbstractSlider::actionTriggered, m_bar,
                     [this](int action) { OnAction(action); });
}

void BoundScrollBar::Show()
{
    const bool wasShowing = m_showing;
    m_showing = true;
    // Qt's range is that of the positions, its page step the thumb length.
    const long last = std::clamp(std::lround(kScrollUnits - page), 0L, long{kScrollUnits - 1});
    // A page of 2500 gives positions 0 to 7500 and a page of 10000 only position 0; a page of 0 or
    // less gives the full 0 to 9999.
    m_bar->setRange(0, static_cast<int>(page <= 0 ? kScrollUnits - 1 : last));
    m_bar->setPageStep(static_cast<int>(std::max(1L, std::lround(page))));
    m_bar->setSingleStep(static_cast<int>(std::max(1L, std::lround(LineStep()))));
    m_bar->setValue(static_cast<int>(std::lround(pos)));
    // Put back to its former value, not to false, so that a Show inside another does not end the
    // outer one's guard early.
    m_showing = wasShowing;
}

void BoundScrollBar::OnAction(int sliderAction)
{
    if (m_showing)
        return;
    // Qt emits actionTriggered with the slider position already stepped but the value not yet
    // changed, so the position can still be replaced below.
    const bool moved = Scroll(ToScrollAction(sliderAction), m_bar->sliderPosition());
    // The bar shows our position whatever Qt's own step would have made of it.
    m_bar->setSliderPosition(static_cast<int>(std::lround(pos)));
    if (moved)
        m_scrolled();
}

void BoundScrollBar::ScrollBy(double units)
{
    // The base class must be named here, as this method hides the one it calls and would otherwise
    // call itself.
    if (!ScrollState::ScrollBy(units))
        return;
    Show();
    m_scrolled();
}
