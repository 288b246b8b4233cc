// The wave view's mouse: C1 on the left button and C2 on the right button in
// the wave area, selection and insertion point in the names column, the two
// divider drags, and the name of the row under the pointer in the status bar.
#include <QMouseEvent>

#include "ui/common/status_line.h"
#include "ui/wave/cursor_rules.h"
#include "ui/wave/pointer_rules.h"
#include "ui/wave/quorlin_view.h"
#include "ui/wave/selection_click_rules.h"

namespace {

// The view's rectangles keep the right and bottom edges outside, like the
// pixels they cover; QRect::right() is the last pixel inside.
int RightEdge(const QRect& rect)
{
    return rect.x() + rect.width();
}

bool StrictlyBetweenEdges(int x, const QRect& rect)
{
    return rect.left() < x && x < RightEdge(rect);
}

}  // namespace

void CQuorlinView::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const int x = point.x();
    const int y = point.y();

    if (event->button() == Qt::LeftButton) {
        // Each test overrides the previous one; a point in none of the areas
        // keeps the mode.
        if (m_namesRect.contains(point))
            m_leftDrag = DragMode::Names;
        if (m_waveRect.contains(point))
            m_leftDrag = DragMode::Cursor;
        if (m_namesSizerRect.contains(point)) {
            m_leftDrag = DragMode::NamesSizer;
            m_dragLastX = x;
            m_dragOffset = x - m_namesSizerRect.left();
        }
        if (m_valuesSizerRect.contains(point)) {
            m_leftDrag = DragMode::ValuesSizer;
            m_dragLastX = x;
            m_dragOffset = m_waveLeft - x;
        }
        if (m_leftDrag == DragMode::Cursor)
            SetCursorFromPoint(0, x - m_waveRect.left(), y - m_waveRect.top());
        else if (m_leftDrag == DragMode::Names)
            SelectionClick(event->modifiers(), y - m_namesRect.top());
    } else if (event->button() == Qt::RightButton) {
        if (m_namesRect.contains(point))
            m_rightDrag = DragMode::Names;
        if (m_waveRect.contains(point))
            m_rightDrag = DragMode::Cursor;
        if (m_rightDrag == DragMode::Cursor)
            SetCursorFromPoint(1, x - m_waveRect.left(), y - m_waveRect.top());
        else if (m_rightDrag == DragMode::Names)
            SetInsertPointFromClick(y);
    }
    event->accept();
}

void CQuorlinView::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt grabs the mouse while a button is held, so a release outside the
    // window still ends its drag.
    if (event->button() == Qt::LeftButton)
        m_leftDrag = DragMode::None;
    else if (event->button() == Qt::RightButton)
        m_rightDrag = DragMode::None;
    event->accept();
}

void CQuorlinView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const int x = point.x();
    const int y = point.y();

    // A release taken by a menu or a shortcut never reaches us: a drag ends
    // as soon as its button is no longer held.
    if (!(event->buttons() & Qt::LeftButton))
        m_leftDrag = DragMode::None;
    if (!(event->buttons() & Qt::RightButton))
        m_rightDrag = DragMode::None;

    if (m_leftDrag == DragMode::Cursor) {
        if (StrictlyBetweenEdges(x, m_waveRect))
            SetCursorFromPoint(0, x - m_waveRect.left(), y - m_waveRect.top());
    } else {
        const bool overDivider =
            m_namesSizerRect.contains(point) || m_valuesSizerRect.contains(point);
        setCursor(overDivider ? m_sizerCursor : m_arrowCursor);
        ShowPointerStatus(x, y);
    }
    if (m_leftDrag == DragMode::NamesSizer &&
        NamesDividerFollows(x, m_namesRect.left(), m_waveRect.left(), m_dragLastX))
        DragNamesDivider(x);
    if (m_leftDrag == DragMode::ValuesSizer &&
        ValuesDividerFollows(x, m_valuesRect.left(), RightEdge(m_waveRect), m_dragLastX))
        DragValuesDivider(x);
    if (m_rightDrag == DragMode::Cursor && StrictlyBetweenEdges(x, m_waveRect))
        SetCursorFromPoint(1, x - m_waveRect.left(), y - m_waveRect.top());
    event->accept();
}

void CQuorlinView::SetCursorFromPoint(int which, int x, int y)
{
    WaveAreaView area;
    area.scrollPos = m_timeScroll.pos;
    area.zoom = m_zoom;
    area.width = m_waveRect.width();
    area.vOffset = VertOffset();
    area.rowHeight = m_rowHeight;
    m_cursorTime[which] = CursorTimeAtPoint(m_database, m_traces, area, x, y);
    RepaintAfterCursorMove(which);
}

void CQuorlinView::RepaintAfterCursorMove(int which)
{
    ViewDC dc(this);
    PaintWaveArea(dc);
    if (which == 0)  // the values column shows the values at C1
        PaintValuesColumn(dc, false);
    PaintReadout(dc);
}

void CQuorlinView::SelectionClick(Qt::KeyboardModifiers modifiers, int y)
{
    const int row = RowAtOffset(VertOffset(), y, m_rowHeight);
    if (!ApplySelectionClick(m_traces, row, modifiers & Qt::ControlModifier,
                             modifiers & Qt::ShiftModifier))
        return;
    {
        ViewDC dc(this);
        PaintNamesColumn(dc, false);
    }
    UpdateCommandState();
}

void CQuorlinView::SetInsertPointFromClick(int y)
{
    m_insertPoint = InsertPointAboveRowAt(VertOffset(), y, m_tracesTop, m_rowHeight, m_traces.GetCount());
    ViewDC dc(this);
    PaintNamesColumn(dc, true);
}

void CQuorlinView::DragNamesDivider(int x)
{
    m_namesRight = x - m_dragOffset;
    Layout(kLayoutNames + kLayoutValues);
    ViewDC dc(this);
    PaintNamesColumn(dc, true);
    PaintValuesColumn(dc, true);
    PaintSizer(dc, Sizer::NamesValues, false);
    m_dragLastX = x;
}

void CQuorlinView::DragValuesDivider(int x)
{
    m_waveLeft = x + m_dragOffset;
    {
        ViewDC dc(this);
        PaintSizer(dc, Sizer::ValuesWave, true);  // still at its old place
        EraseCursorLines(dc);
    }
    // The layout redraws the wave area through its own painter.
    Layout(kLayoutTime + kLayoutValues);
    ViewDC dc(this);
    PaintSizer(dc, Sizer::ValuesWave, false);
    PaintWaveArea(dc);
    MeasureLabelFont(dc);
    PaintValuesColumn(dc, true);
    m_dragLastX = x;
}

void CQuorlinView::ShowPointerStatus(int x, int y)
{
    QString text;
    if (m_namesRect.contains(x, y)) {
        const int row = RowAtOffset(VertOffset(), y - m_namesRect.top(), m_rowHeight);
        text = QString::fromStdString(RowStatusText(m_traces, row));
    }
    if (!m_statusLine)
        return;
    const QString showing = m_statusLine->Message();
    // An empty text only clears what an earlier move wrote, so a command's
    // report stays until the pointer names a row.
    if (text == showing || (text.isEmpty() && showing != m_pointerStatus))
        return;
    m_pointerStatus = text;
    m_statusLine->ShowMessage(text);
}
