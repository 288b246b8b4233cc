// The waveform view's state, layout and scroll bars.
#include "ui/wave/quorlin_view.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPrinter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "ui/common/app_settings.h"
#include "ui/common/backing_image.h"
#include "ui/common/load_progress.h"
#include "ui/common/scroll_model.h"
#include "ui/wave/view_layout.h"

// ReportProgress is a plain function with no object passed to it, so it finds the view through
// this pointer. The destructor clears it only if it still names the view being destroyed.
CQuorlinView* g_pWaveView = nullptr;

namespace {

// The reader reports progress into the loading display, which exists only
// while the Open command runs a load.
int ReportProgress(int percent)
{
    // Progress may be reported while no display is up; 0 is returned then and nothing is drawn.
    if (!g_pWaveView || !g_pWaveView->m_loadProgress)
        return 0;
    return g_pWaveView->m_loadProgress->DrawProgress(std::clamp(percent, 0, 100));
}

}  // namespace

ViewDC::ViewDC(CQuorlinView* view) : m_view(view), m_painter(view->m_activePainter)
{
    // The first ViewDC makes the painter and publishes it in the view; one made while that lives
    // borrows it and leaves m_own null, which is how the destructor tells them apart.
    if (!m_painter) {
        m_own = std::make_unique<QPainter>(&view->m_backing);
        m_painter = m_own.get();
        view->m_activePainter = m_painter;
    }
}

ViewDC::~ViewDC()
{
    // Only the owner ends the painter and clears the view's pointer. A nested ViewDC leaves both
    // alone, since the outer one is still drawing.
    if (m_own) {
        m_own->end();
        m_view->m_activePainter = nullptr;
    }
}

// Scrolling the names or values repaints only that column, scrolling in time
// only the wave area; vertical scrolling repaints everything.
CQuorlinView::CQuorlinView(QWidget* parent)
    : QWidget(parent),
      m_namesScroll(*this, Qt::Horizontal, ScrollKind::Area,
                    [this] {
                        ViewDC dc(this);
                        PaintNamesColumn(dc, true);
                    }),
      m_valuesScroll(*this, Qt::Horizontal, ScrollKind::Area,
                     [this] {
                         ViewDC dc(this);
                         PaintValuesColumn(dc, true);
                     }),
      m_timeScroll(*this, Qt::Horizontal, ScrollKind::Time, [this] { RedrawWave(); }),
      m_vertScroll(*this, Qt::Vertical, ScrollKind::Area, [this] { PaintAll(); })
{
    m_traces.Init();
    g_pWaveView = this;
    m_configDir = ReadDirectorySetting(kConfigDirKey);
    m_vcdDir = ReadDirectorySetting(kVcdDirKey);
    m_database.SetProgressCallback(&ReportProgress);

    setMouseTracking(true);
    // paintEvent covers the exposed area from the backing image, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // QPainter cannot draw on a null image; one pixel gives any ViewDC made before the first
    // resize something valid to paint on.
    m_backing = QImage(1, 1, QImage::Format_RGB32);
    ApplyStoredViewChoices();
}

CQuorlinView::~CQuorlinView()
{
    DiscardSelector();
    m_traces.FreeAll();
    m_database.ClearDatabase();
    if (g_pWaveView == this)
        g_pWaveView = nullptr;
}

void CQuorlinView::OnInitialUpdate()
{
    const QString face = QString::fromStdString(m_fontFace);
    m_font = QFont(face);
    // Sizes are kept in tenths of a point: 85 becomes 8.5.
    m_font.setPointSizeF(m_fontSize / 10.0);
    m_smallFont = QFont(face);
    m_smallFont.setPointSizeF(m_smallFontSize / 10.0);
    m_rowHeight = QFontMetrics(m_font, this).height();
}

int CQuorlinView::VertOffset() const
{
    return m_vertScroll.Offset();
}

QColor CQuorlinView::BackColor() const
{
    return QColor(m_backColor[0], m_backColor[1], m_backColor[2]);
}

void CQuorlinView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The new image must be in place before OnSize, because Layout ends in UpdateTimeScroll, which
    // redraws the wave area and would otherwise paint into an image of the old size.
    m_backing = MakeBackingImage(*this, size(), palette().color(QPalette::Window));
    OnSize();
    PaintAll();
}

void CQuorlinView::paintEvent(QPaintEvent* event)
{
    QPainter screen(this);
    ShowBackingImage(screen, m_backing, event->rect());
}

void CQuorlinView::OnSize()
{
    Layout(kLayoutAll);
    m_firstLayout = 0;
}

// The rectangles are worked out anew on every call; the flags choose only which scroll bars are
// placed and measured again.
void CQuorlinView::Layout(int flags)
{
    const ViewLayout l =
        ComputeViewLayout(width(), height(), m_namesRight, m_waveLeft, m_tracesTop, m_timeRuler ? RulerHeight() : 0);
    m_scrollBarTop = l.scrollBarTop;
    m_namesRect = l.names;
    m_namesSizerRect = l.namesSizer;
    m_valuesRect = l.values;
    m_valuesSizerRect = l.valuesSizer;
    m_waveRect = l.wave;
    m_readoutRect = l.readout;
    m_rulerRect = l.ruler;

    // Placing a bar anew scrolls the names and values back to their left edge.
    const auto place = [](BoundScrollBar& scroll, const QRect& where) {
        scroll.Bar().setGeometry(where);
        scroll.Bar().show();
        scroll.Show();
    };
    if (flags & kLayoutNames) {
        m_namesScroll.pos = 0;
        place(m_namesScroll, l.namesBar);
    }
    if (flags & kLayoutValues) {
        m_valuesScroll.pos = 0;
        place(m_valuesScroll, l.valuesBar);
    }
    if (flags & kLayoutVertical)
        place(m_vertScroll, l.vertBar);
    // Runs after the rectangles are set, as the vertical measure reads m_namesRect, and before
    // UpdateTimeScroll, so that the wave is redrawn with the fresh row height.
    MeasureContent(flags);
    if (flags & kLayoutTime) {
        m_timeScroll.Bar().setGeometry(l.timeBar);
        m_timeScroll.Bar().show();
        UpdateTimeScroll();
    }
}

void CQuorlinView::MeasureContent(int flags)
{
    const QFontMetrics fm(m_font, this);
    m_rowHeight = fm.height();
    const int digitsWidth = fm.horizontalAdvance(QStringLiteral("0123456789"));
    const int count = m_traces.GetCount();
    // The 5 pixels are the gap above the first row: 10 rows of 12 pixels need 125.
    const int totalHeight = count * m_rowHeight + 5;

    if (flags & kLayoutNames) {
        int widest = 0;
        for (int r = 0; r < count; ++r)
            widest = std::max(widest, fm.horizontalAdvance(QString::fromUtf8(m_traces.GetName(r))));
        m_namesScroll.Measure(m_namesRight - 37, widest + 10);
        m_namesScroll.Show();
    }
    if (flags & kLayoutValues) {
        int widestBits = 0;
        for (int r = 0; r < count; ++r) {
            if (m_traces.GetKind(r) != TraceKind::Net)
                continue;
            // Widths are counted in bits at four to a character, as in hex. Binary shows one
            // character per bit, so its bits count four times.
            const int factor = m_traces.GetFormat(r) == DisplayFormat::Binary ? 4 : 1;
            widestBits = std::max(widestBits, m_database.GetNodeWidth(m_traces.GetNode(r)) * factor);
            // A real's or a string's text is as wide in every radix: four bits a character.
            widestBits = std::max(widestBits, m_database.GetNodeTextWidth(m_traces.GetNode(r)) * 4);
        }
        // An 8-bit net gives (8 + 3) * 0.25 + 2 = 4.75 characters in hex. In binary it counts as
        // 32 bits and gives 10.75.
        const double characters = (widestBits + 3) * 0.25 + 2.0;
        // digitsWidth spans ten digits, so a tenth of it is one character; adding 0.5 rounds to
        // the nearest pixel. At 70 pixels for the ten, 4.75 characters take 33.
        const int content = static_cast<int>(characters * digitsWidth * 0.1 + 0.5);
        m_valuesScroll.Measure(m_waveLeft - 18 - m_namesRight - 9, content);
        m_valuesScroll.Show();
    }
    if (flags & kLayoutVertical) {
        m_vertScroll.Measure(m_namesRect.height(), totalHeight);
        // A page as long as the whole range leaves nothing to scroll. A position kept from a
        // longer list would hold the rows shifted, so it goes back to the top.
        if (m_vertScroll.page == kScrollUnits)
            m_vertScroll.pos = 0;
        m_vertScroll.Show();
    }
}

void CQuorlinView::UpdateTimeScroll()
{
    // The page is the visible share of the file: zoom 1 spans the full range, zoom 4 a quarter of
    // it. Set m_zoom before calling.
    m_timeScroll.page = kScrollUnits / static_cast<double>(m_zoom);
    m_timeScroll.Show();
    RedrawWave();
}
