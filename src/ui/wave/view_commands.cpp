// The wave view's commands: opening a VCD file, zooming, stepping C1 along
// transitions, display formats, editing the display list, comments and help.
#include <algorithm>
#include <optional>

#include "ui/common/help_texts.h"
#include "ui/common/status_line.h"
#include "ui/common/user_dialogs.h"
#include "ui/wave/cursor_rules.h"
#include "ui/wave/quorlin_view.h"
#include "ui/wave/zoom_rules.h"

void CQuorlinView::OnOpenVcdFile()
{
    FileRequest request;
    request.title = "Open VCD File";
    request.directory = QString::fromStdString(m_vcdDir);
    request.filters = QStringList{"Value Change Dump Files (*.vcd *.trc)", "FST Files (*.fst)", "All Files (*)"};
    const QString path = Dialogs().AskOpenFile(request);
    if (path.isEmpty())
        return;
    LoadVcdFile(path);
    // A report about the previous file's list must not outlive it.
    if (m_statusLine)
        m_statusLine->ClearMessage();
}

void CQuorlinView::OnZoomIn()
{
    m_zoom = ZoomedIn(m_zoom, LastTime());
    UpdateTimeScroll();
}

void CQuorlinView::OnZoomOut()
{
    // The time position is kept even past the new page's end, until the next
    // scroll event clamps it.
    m_zoom = ZoomedOut(m_zoom);
    UpdateTimeScroll();
}

void CQuorlinView::OnZoomFull()
{
    m_zoom = 1.0f;
    m_timeScroll.pos = 0.0;
    UpdateTimeScroll();
}

void CQuorlinView::OnZoomBetweenCursors()
{
    const auto zoom = ZoomBetweenCursors(m_cursorTime[0], m_cursorTime[1], LastTime());
    if (!zoom)
        return;
    m_zoom = zoom->zoom;
    m_timeScroll.pos = zoom->scrollPos;
    UpdateTimeScroll();
}

void CQuorlinView::OnNextTransition()
{
    StepC1(true);
}

void CQuorlinView::OnPreviousTransition()
{
    StepC1(false);
}

void CQuorlinView::OnCentreOnC1()
{
    m_timeScroll.pos = CentredPosition(m_cursorTime[0], LastTime(), m_zoom);
    UpdateTimeScroll();
}

void CQuorlinView::StepC1(bool forward)
{
    const auto t = SteppedCursorTime(m_database, m_traces, m_cursorTime[0],
                                     forward ? StepDirection::Next : StepDirection::Previous);
    if (!t)
        return;
    // The visible range does not follow: a C1 outside it is simply not drawn.
    m_cursorTime[0] = *t;
    RepaintAfterCursorMove(0);
}

void CQuorlinView::OnDisplayHex()
{
    SetSelectedFormat(DisplayFormat::Hex);
}

void CQuorlinView::OnDisplayUnsigned()
{
    SetSelectedFormat(DisplayFormat::Unsigned);
}

void CQuorlinView::OnDisplaySigned()
{
    SetSelectedFormat(DisplayFormat::Signed);
}

void CQuorlinView::OnDisplayBinary()
{
    SetSelectedFormat(DisplayFormat::Binary);
}

void CQuorlinView::SetSelectedFormat(DisplayFormat format)
{
    m_traces.SetSelectedFormat(format);
    RepaintChangedList();
}

void CQuorlinView::RepaintChangedList()
{
    MeasureContent(kLayoutAll);
    RedrawWave();
    PaintAll();
}

void CQuorlinView::OnCut()
{
    m_traces.CutSelected();
    m_insertPoint = std::min(m_insertPoint, m_traces.GetCount());
    RepaintChangedList();
    UpdateCommandState();
}

void CQuorlinView::OnCopy()
{
    m_traces.CopySelected();
}

void CQuorlinView::OnPaste()
{
    // The insertion point follows the pasted rows.
    m_insertPoint += m_traces.PasteAt(m_insertPoint);
    RepaintChangedList();
    UpdateCommandState();
}

void CQuorlinView::OnSelectAll()
{
    m_traces.SelectAll();
    {
        ViewDC dc(this);
        PaintNamesColumn(dc, true);
    }
    UpdateCommandState();
}

void CQuorlinView::OnSelectNone()
{
    m_traces.SelectNone();
    {
        ViewDC dc(this);
        PaintNamesColumn(dc, true);
    }
    UpdateCommandState();
}

void CQuorlinView::OnInsertComment()
{
    const std::optional<QString> comment = Dialogs().AskComment();
    if (!comment)
        return;
    // An empty text still makes a row: a blank line between groups of traces.
    m_traces.InsertCommentAt(m_insertPoint, comment->toStdString());
    ++m_insertPoint;
    RepaintChangedList();
}

void CQuorlinView::OnGeneralHelp()
{
    Dialogs().ShowHelp(GeneralHelpText());
}
