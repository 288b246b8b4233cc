// The waveform view's state, layout and scroll bars.
#include "ui/wave/quorlin_view.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "ui/common/app_settings.h"
#include "ui/common/load_progress.h"
#include "ui/common/scroll_model.h"
#include "ui/wave/view_layout.h"

CQuorlinView* g_pWaveView = nullptr;

namespace {

// The reader reports progress into the loading display, which exists only
// while the Open command runs a load.
int ReportProgress(int percent)
{
    if (!g_pWaveView || !g_pWaveView->m_loadProgress)
        return 0;
    return g_pWaveView->m_loadProgress->DrawProgress(std::clamp(percent, 0, 100));
}

ScrollAction ToScrollAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return ScrollAction::LineBack;
    case QAbstractSlider::SliderSingleStepAdd: return ScrollAction::LineForward;
    case QAbstractSlider::SliderPageStepSub: return ScrollAction::PageBack;
    case QAbstractSlider::SliderPageStepAdd: return ScrollAction::PageForward;
    case QAbstractSlider::SliderMove: return ScrollAction::Track;
    default: return ScrollAction::Ignored;
    }
}

}  // namespace

ViewDC::ViewDC(CQuorlinView* view) : m_view(view), m_painter(view->m_activePainter)
{
    if (!m_painter) {
        m_own = std::make_unique<QPainter>(&view->m_backing);
        m_painter = m_own.get();
        view->m_activePainter = m_painter;
    }
}

ViewDC::~ViewDC()
{
    if (m_own) {
        m_own->end();
        m_view->m_activePainter = nullptr;
    }
}

CQuorlinView::CQuorlinView(QWidget* parent) : QWidget(parent)
{
    m_traces.Init();
    g_pWaveView = this;
    m_configDir = ReadDirectorySetting(kConfigDirKey);
    m_vcdDir = ReadDirectorySetting(kVcdDirKey);
    m_database.SetProgressCallback(&ReportProgress);

    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_backing = QImage(1, 1, QImage::Format_RGB32);
    CreateScrollBars();
    OnInitialUpdate();
}

CQuorlinView::~CQuorlinView()
{
    DiscardSelector();
    FreeNetPictures();
    m_traces.FreeAll();
    m_database.ClearDatabase();
    if (g_pWaveView == this)
        g_pWaveView = nullptr;
}

void CQuorlinView::OnInitialUpdate()
{
    const QString face = QString::fromStdString(m_fontFace);
    m_font = QFont(face);
    m_font.setPointSizeF(m_fontSize / 10.0);
    m_smallFont = QFont(face);
    m_smallFont.setPointSizeF(m_smallFontSize / 10.0);
    m_rowHeight = QFontMetrics(m_font, this).height();
}

void CQuorlinView::CreateScrollBars()
{
    auto make = [this](Qt::Orientation orientation, const char* name) {
        auto* bar = new QScrollBar(orientation, this);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setRange(0, kScrollUnits - 1);
        bar->setSingleStep(kScrollLineStep);
        bar->hide();
        connect(bar, &QAbstractSlider::actionTriggered, this,
                [this, bar](int action) { OnScrollAction(bar, action); });
        return bar;
    };
    m_namesScroll = make(Qt::Horizontal, "namesScroll");
    m_valuesScroll = make(Qt::Horizontal, "valuesScroll");
    m_timeScroll = make(Qt::Horizontal, "timeScroll");
    m_vertScroll = make(Qt::Vertical, "vertScroll");
}

int CQuorlinView::VertOffset() const
{
    return ScrollOffset(m_vertScrollPos, m_vertScrollScale);
}

QColor CQuorlinView::BackColor() const
{
    return QColor(m_backColor[0], m_backColor[1], m_backColor[2]);
}

void CQuorlinView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_backing = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    const int dotsPerMeter = qRound(logicalDpiX() / 0.0254);
    m_backing.setDotsPerMeterX(dotsPerMeter);
    m_backing.setDotsPerMeterY(dotsPerMeter);
    m_backing.fill(palette().color(QPalette::Window));
    OnSize();
    PaintAll();
}

void CQuorlinView::paintEvent(QPaintEvent* event)
{
    QPainter screen(this);
    screen.drawImage(event->rect(), m_backing, event->rect());
}

void CQuorlinView::OnSize()
{
    Layout(kLayoutAll);
    m_firstLayout = 0;
}

void CQuorlinView::Layout(int flags)
{
    const ViewLayout l = ComputeViewLayout(width(), height(), m_namesRight, m_waveLeft, m_tracesTop);
    m_scrollBarTop = l.scrollBarTop;
    m_namesRect = l.names;
    m_namesSizerRect = l.namesSizer;
    m_valuesRect = l.values;
    m_valuesSizerRect = l.valuesSizer;
    m_waveRect = l.wave;
    m_readoutRect = l.readout;

    // Placing a bar anew scrolls the names and values back to their left edge.
    if (flags & kLayoutNames) {
        m_namesScroll->setGeometry(l.namesBar);
        m_namesScroll->show();
        m_namesScrollPos = 0;
        SetBarPosition(m_namesScroll, 0, m_namesScrollPage);
    }
    if (flags & kLayoutValues) {
        m_valuesScroll->setGeometry(l.valuesBar);
        m_valuesScroll->show();
        m_valuesScrollPos = 0;
        SetBarPosition(m_valuesScroll, 0, m_valuesScrollPage);
    }
    if (flags & kLayoutVertical) {
        m_vertScroll->setGeometry(l.vertBar);
        m_vertScroll->show();
        SetBarPosition(m_vertScroll, m_vertScrollPos, m_vertScrollPage);
    }
    MeasureContent(flags);
    if (flags & kLayoutTime) {
        m_timeScroll->setGeometry(l.timeBar);
        m_timeScroll->show();
        UpdateTimeScroll();
    }
}

void CQuorlinView::MeasureContent(int flags)
{
    const QFontMetrics fm(m_font, this);
    m_rowHeight = fm.height();
    const int digitsWidth = fm.horizontalAdvance(QStringLiteral("0123456789"));
    const int count = m_traces.GetCount();
    const int totalHeight = count * m_rowHeight + 5;

    if (flags & kLayoutNames) {
        int widest = 0;
        for (int r = 0; r < count; ++r)
            widest = std::max(widest, fm.horizontalAdvance(QString::fromUtf8(m_traces.GetName(r))));
        const ScrollMeasure m = MeasureScroll(m_namesRight - 37, widest + 10);
        m_namesScrollPage = m.page;
        m_namesScrollScale = m.scale;
        SetBarPosition(m_namesScroll, m_namesScrollPos, m_namesScrollPage);
    }
    if (flags & kLayoutValues) {
        int widestBits = 0;
        for (int r = 0; r < count; ++r) {
            if (m_traces.GetKind(r) != TraceKind::Net)
                continue;
            const int factor = m_traces.GetFormat(r) == DisplayFormat::Binary ? 4 : 1;
            widestBits = std::max(widestBits, m_database.GetNodeWidth(m_traces.GetNode(r)) * factor);
        }
        const double characters = (widestBits + 3) * 0.25 + 2.0;
        const int content = static_cast<int>(characters * digitsWidth * 0.1 + 0.5);
        const ScrollMeasure m = MeasureScroll(m_waveLeft - 18 - m_namesRight - 9, content);
        m_valuesScrollPage = m.page;
        m_valuesScrollScale = m.scale;
        SetBarPosition(m_valuesScroll, m_valuesScrollPos, m_valuesScrollPage);
    }
    if (flags & kLayoutVertical) {
        const ScrollMeasure m = MeasureScroll(m_namesRect.height(), totalHeight);
        m_vertScrollPage = m.page;
        m_vertScrollScale = m.scale;
        if (m.page == kScrollUnits)
            m_vertScrollPos = 0;
        SetBarPosition(m_vertScroll, m_vertScrollPos, m_vertScrollPage);
    }
}

void CQuorlinView::UpdateTimeScroll()
{
    m_timeScrollPage = kScrollUnits / static_cast<double>(m_zoom);
    SetBarPosition(m_timeScroll, m_timeScrollPos, m_timeScrollPage);
    RedrawWave();
}

// Shows a position and page of ours on a bar. Qt's range is that of the
// positions and its page step the thumb length; ours are ten-thousandths.
void CQuorlinView::SetBarPosition(QScrollBar* bar, double position, double page)
{
    const bool wasSetting = m_settingBar;
    m_settingBar = true;
    const long last = std::clamp(std::lround(kScrollUnits - page), 0L, long{kScrollUnits - 1});
    bar->setRange(0, static_cast<int>(page <= 0 ? kScrollUnits - 1 : last));
    bar->setPageStep(static_cast<int>(std::max(1L, std::lround(page))));
    if (bar == m_timeScroll)
        bar->setSingleStep(static_cast<int>(std::max(1L, std::lround(TimeLineStep(page)))));
    bar->setValue(static_cast<int>(std::lround(position)));
    m_settingBar = wasSetting;
}

void CQuorlinView::OnScrollAction(QScrollBar* bar, int qtAction)
{
    if (m_settingBar)
        return;
    const ScrollAction action = ToScrollAction(qtAction);
    const bool isTime = bar == m_timeScroll;
    double position = m_timeScrollPos;
    double page = m_timeScrollPage;
    if (bar == m_namesScroll) {
        position = m_namesScrollPos;
        page = m_namesScrollPage;
    } else if (bar == m_valuesScroll) {
        position = m_valuesScrollPos;
        page = m_valuesScrollPage;
    } else if (bar == m_vertScroll) {
        position = m_vertScrollPos;
        page = m_vertScrollPage;
    }
    const double lineStep = isTime ? TimeLineStep(page) : kScrollLineStep;
    const std::optional<double> target =
        ScrollTarget(action, position, page, lineStep, bar->sliderPosition());

    // The bar shows our position whatever Qt's own step would have made of it.
    const double shown = target.value_or(position);
    bar->setSliderPosition(static_cast<int>(std::lround(shown)));
    if (!target || *target == position)
        return;

    if (bar == m_namesScroll) {
        m_namesScrollPos = static_cast<int>(*target);
        ViewDC dc(this);
        PaintNamesColumn(dc, true);
    } else if (bar == m_valuesScroll) {
        m_valuesScrollPos = static_cast<int>(*target);
        ViewDC dc(this);
        PaintValuesColumn(dc, true);
    } else if (bar == m_vertScroll) {
        m_vertScrollPos = static_cast<int>(*target);
        PaintAll();
    } else {
        m_timeScrollPos = *target;
        RedrawWave();
    }
}
