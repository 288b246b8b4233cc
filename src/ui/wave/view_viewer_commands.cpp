// What the viewer adds to its commands for working in it all day: reloading
// the dump, the time ruler and the text size.
#include <algorithm>
#include <vector>

#include "tracelist/rows_again.h"
#include "ui/common/app_settings.h"
#include "ui/common/status_line.h"
#include "ui/selector/signal_selector.h"
#include "ui/wave/quorlin_view.h"
#include "ui/wave/zoom_rules.h"
#include "waveform/time_axis.h"

namespace {

QString VanishedReport(int rows, const QString& path)
{
    if (rows == 1)
        return QStringLiteral("1 net row names no net of the reloaded %1").arg(path);
    return QStringLiteral("%1 net rows name no net of the reloaded %2").arg(rows).arg(path);
}

}  // namespace

bool CQuorlinView::OnReload()
{
    if (m_dumpPath.empty())
        return false;
    const std::vector<TraceEntry> rows = m_traces.Entries();
    const float zoom = m_zoom;
    const double timePos = m_timeScroll.pos;
    const double vertPos = m_vertScroll.pos;
    const int insertPoint = m_insertPoint;
    const std::string path = m_dumpPath;
    if (!LoadVcdFile(path))
        return false;

    const ConfigReadResult found = FindRowsAgain(rows, m_database, m_traces);
    LoadShownNets();
    m_insertPoint = std::min(insertPoint, m_traces.GetCount());
    // The zoom and positions where the new file still has room for them.
    m_zoom = zoom;
    while (m_zoom > 1.0f && VisibleRange(LastTime(), 0.0, m_zoom).span < 1)
        m_zoom = ZoomedOut(m_zoom);
    m_timeScroll.pos = ClampScroll(timePos, kScrollUnits / static_cast<double>(m_zoom));
    MeasureContent(kLayoutAll);
    m_vertScroll.pos = ClampScroll(vertPos, m_vertScroll.page);
    m_vertScroll.Show();
    UpdateTimeScroll();
    PaintAll();
    UpdateCommandState();
    if (m_statusLine)
        m_statusLine->ShowMessage(found.netsNotFound > 0
                                      ? VanishedReport(found.netsNotFound, QString::fromStdString(path))
                                      : QString());
    return true;
}

void CQuorlinView::SetTimeRuler(bool shown)
{
    m_timeRuler = shown;
    m_tracesTop = kReadoutTracesTop + (shown ? RulerHeight() : 0);
    RepaintMovedAreas();
    WriteSetting(kTimeRulerKey, shown);
}

void CQuorlinView::RepaintMovedAreas()
{
    // No area covers the strip left of the ruler: it shows the window's
    // background, not what the areas left there before they moved.
    m_backing.fill(palette().color(QPalette::Window));
    Layout(kLayoutAll);
    PaintAll();
}

bool CQuorlinView::StepTextSize(int steps)
{
    const int step = std::clamp(m_textStep + steps, -kTextStepsDown, kTextStepsUp);
    if (step == m_textStep)
        return false;
    ApplyTextStep(step);
    RepaintMovedAreas();
    if (m_pSelector)
        m_pSelector->SelectView().SetFontSize(m_fontSize);
    WriteSetting(kTextSizeKey, step);
    return true;
}

void CQuorlinView::ApplyTextStep(int step)
{
    // A point a step for both fonts; step 0 gives the seed's 8.5 and 7.6 points.
    m_textStep = step;
    m_fontSize = kSeedFontSize + 10 * step;
    m_smallFontSize = kSeedSmallFontSize + 10 * step;
    OnInitialUpdate();
    m_tracesTop = kReadoutTracesTop + (m_timeRuler ? RulerHeight() : 0);
}

void CQuorlinView::ApplyStoredViewChoices()
{
    m_timeRuler = ReadSetting(kTimeRulerKey, false).toBool();
    ApplyTextStep(std::clamp(ReadSetting(kTextSizeKey, 0).toInt(), -kTextStepsDown, kTextStepsUp));
}
