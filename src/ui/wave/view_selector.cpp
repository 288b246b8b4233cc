// The wave view's side of the signal selector: opening it, taking over its
// chosen list, and deleting it when the file it browses is gone.
#include "ui/selector/signal_selector.h"
#include "ui/wave/quorlin_view.h"

void CQuorlinView::OnInsertSignals()
{
    if (m_pSelector) {
        // Everything is as the user left it; only bring the window back.
        m_pSelector->showNormal();
        m_pSelector->raise();
        m_pSelector->activateWindow();
        return;
    }
    m_pSelector = new CSignalSelector();
    m_pSelector->SelectView().SetFontSize(m_fontSize);
    m_pSelector->show();
}

void CQuorlinView::DismissSelector(bool addToWave)
{
    if (!m_pSelector)
        return;
    m_pSelector->showMinimized();
    if (!addToWave)
        return;

    CSigSelectView& selectView = m_pSelector->SelectView();
    const TraceList& chosen = selectView.m_chosenList;
    const int n = chosen.GetCount();
    const int p = m_insertPoint;
    // New plain net rows, unselected, in hex, in chosen-list order.
    m_traces.InsertGap(p, n);
    for (int i = 0; i < n; ++i)
        m_traces.SetAt(p + i, chosen.GetNode(i), chosen.GetName(i), chosen.GetScopePath(i));
    m_insertPoint += n;

    // The chosen list empties into its own clipboard, so Paste brings it back.
    selectView.OnSelectAll();
    selectView.OnCut();

    LoadShownNets();
    MeasureContent(kLayoutAll);
    RedrawWave();
    PaintAll();
}

void CQuorlinView::DiscardSelector()
{
    delete m_pSelector;
    m_pSelector = nullptr;
}
