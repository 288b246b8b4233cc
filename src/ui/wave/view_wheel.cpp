// The mouse wheel and touchpad over the waveform view: rows, time and zoom.
#include <QApplication>
#include <QWheelEvent>
#include <cstdlib>

#include "ui/wave/quorlin_view.h"
#include "ui/wave/zoom_rules.h"

// Over the names, values and wave areas the wheel scrolls the rows (as many
// per notch as the desktop asks, three by default); Shift, or sideways motion
// of a touchpad or tilting wheel, scrolls time; Ctrl zooms around the time
// under the pointer.
void CQuorlinView::wheelEvent(QWheelEvent* event)
{
    const QPoint point = event->position().toPoint();
    const QPoint angle = event->angleDelta();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (event->modifiers() & Qt::ControlModifier) {
        const int delta = angle.y() != 0 ? angle.y() : angle.x();
        const double pointer = m_waveRect.width() > 0 && m_waveRect.contains(point)
                                   ? static_cast<double>(point.x() - m_waveRect.left()) / m_waveRect.width()
                                   : 0.5;
        WheelZoomAt(pointer, delta / 120.0);
    } else {
        // Qt turns Shift+wheel sideways on some platforms and not on others.
        const int timeDelta = shift && angle.x() == 0 ? angle.y() : angle.x();
        const int rowDelta = shift ? 0 : angle.y();
        if (timeDelta != 0)
            WheelScrollTime(timeDelta / 120.0);
        if (rowDelta != 0)
            WheelScrollRows(rowDelta);
    }
    event->accept();
}

void CQuorlinView::WheelScrollRows(int angleDelta)
{
    if (m_vertScroll.scale <= 0.0f)
        return;
    // Wheel up shows earlier rows: the position goes down.
    const double unitsPerNotch = QApplication::wheelScrollLines() * m_rowHeight / m_vertScroll.scale;
    const int units = m_rowWheel.Take(-angleDelta, unitsPerNotch);
    if (units != 0)
        m_vertScroll.ScrollBy(units);
}

void CQuorlinView::WheelScrollTime(double notches)
{
    // A notch moves as far as that many clicks on the bar's arrows.
    m_timeScroll.ScrollBy(-notches * QApplication::wheelScrollLines() * m_timeScroll.LineStep());
}

void CQuorlinView::WheelZoomAt(double pointer, double notches)
{
    const CursorZoom zoom = WheelZoom(LastTime(), m_zoom, m_timeScroll.pos, pointer, notches);
    if (zoom.zoom == m_zoom && zoom.scrollPos == m_timeScroll.pos)
        return;
    m_zoom = zoom.zoom;
    m_timeScroll.pos = zoom.scrollPos;
    UpdateTimeScroll();
}
