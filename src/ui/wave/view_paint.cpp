// Everything the waveform view draws, and its cache of net pictures.
#include <QFontMetrics>
#include <algorithm>
#include <new>
#include <utility>

#include "ui/common/user_dialogs.h"
#include "ui/wave/quorlin_view.h"
#include "ui/common/scroll_model.h"
#include "ui/wave/shape_painter.h"
#include "ui/wave/view_layout.h"
#include "waveform/time_axis.h"
#include "waveform/trace_shape.h"
#include "waveform/transition_queries.h"

namespace {

const QColor kTextColor(255, 255, 255);
const QColor kSelectedColor(255, 0, 255);
const QColor kCommentColor(255, 255, 150);
const QColor kInsertColor(255, 0, 0);
const QColor kSizerColor(200, 200, 128);
const std::array<QColor, 2> kCursorColors{QColor(255, 255, 0), QColor(0, 255, 255)};
const QColor kLevelColor(0, 255, 0);
const QColor kHighZColor(172, 119, 30);

const QString kProbeText = QStringLiteral("~[`Hejy!");
const QString kDigits = QStringLiteral("0123456789");

// A text cell's top-left corner is (x, y); Qt draws at the baseline.
void TextOut(QPainter* dc, int x, int y, const QString& text)
{
    dc->drawText(x, y + dc->fontMetrics().ascent(), text);
}

// Text on the view: white or a row's colour on opaque background cells.
void BeginOpaqueText(QPainter* dc, const QFont& font, const QColor& back)
{
    dc->setFont(font);
    dc->setBackgroundMode(Qt::OpaqueMode);
    dc->setBackground(back);
}

QPen SolidPen(const QColor& color)
{
    QPen pen(color);
    pen.setWidth(1);
    return pen;
}

}  // namespace

void CQuorlinView::PaintAll()
{
    ViewDC dc(this);
    OnDraw(dc);
}

void CQuorlinView::OnDraw(QPainter* dc)
{
    dc->fillRect(m_waveRect, BackColor());
    PaintWaveArea(dc);
    MeasureLabelFont(dc);
    PaintNamesColumn(dc, true);
    PaintValuesColumn(dc, true);
    PaintSizer(dc, Sizer::NamesValues, false);
    PaintSizer(dc, Sizer::ValuesWave, false);
    PaintReadout(dc);
    update();
}

void CQuorlinView::PaintNamesColumn(QPainter* dc, bool erase)
{
    if (erase)
        dc->fillRect(m_namesRect, BackColor());
    dc->save();
    dc->setClipRect(m_namesRect);
    BeginOpaqueText(dc, m_font, BackColor());
    m_rowHeight = QFontMetrics(m_font, this).height();

    const int left = m_namesRect.left();
    const int top = m_namesRect.top();
    const int xo = 5 - m_namesScroll.Offset();
    int yo = 5 - VertOffset();
    const int count = m_traces.GetCount();
    for (int r = 0; r < count; ++r, yo += m_rowHeight) {
        const int y = top + yo;
        if (y + m_rowHeight < top || y > m_namesRect.bottom() + 1)
            continue;  // wholly clipped away
        QColor color = kTextColor;
        if (m_traces.IsSelected(r))
            color = kSelectedColor;
        else if (m_traces.GetKind(r) == TraceKind::Comment)
            color = kCommentColor;
        dc->setPen(color);
        TextOut(dc, left + xo, y, QString::fromUtf8(m_traces.GetName(r)));
        if (r == m_insertPoint)
            dc->fillRect(QRect(left, y, m_namesRect.width(), 1), kInsertColor);
    }
    if (m_insertPoint == count)
        dc->fillRect(QRect(left + 10, top + yo, std::max(0, m_namesRect.width() - 20), 1),
                     kInsertColor);
    dc->restore();
    update(m_namesRect);
}

void CQuorlinView::PaintValuesColumn(QPainter* dc, bool erase)
{
    if (erase)
        dc->fillRect(m_valuesRect, BackColor());
    dc->save();
    dc->setClipRect(m_valuesRect);
    BeginOpaqueText(dc, m_font, BackColor());
    dc->setPen(kTextColor);
    m_rowHeight = QFontMetrics(m_font, this).height();

    const int left = m_valuesRect.left();
    const int top = m_valuesRect.top();
    const int xo = 5 - m_valuesScroll.Offset();
    int yo = 5 - VertOffset();
    std::string value;
    const int count = m_traces.GetCount();
    for (int r = 0; r < count; ++r, yo += m_rowHeight) {
        const int y = top + yo;
        if (m_traces.GetKind(r) != TraceKind::Net)
            continue;
        if (y + m_rowHeight < top || y > m_valuesRect.bottom() + 1)
            continue;
        ValueAtTime(m_database, m_traces.GetNode(r), m_cursorTime[0], m_traces.GetFormat(r), value);
        TextOut(dc, left + xo, y, QString::fromStdString(value));
    }
    dc->restore();
    update(m_valuesRect);
}

void CQuorlinView::PaintReadout(QPainter* dc)
{
    dc->fillRect(m_readoutRect, BackColor());
    dc->save();
    BeginOpaqueText(dc, m_font, BackColor());
    dc->setPen(kTextColor);
    const std::string& timescale = m_database.timescale;
    const int left = m_readoutRect.left();
    const int top = m_readoutRect.top();
    const int w = m_readoutRect.width();
    auto text = [&](const char* caption, int64_t t) {
        return QString::fromLatin1(caption) + QString::fromStdString(FormatTime(t, timescale));
    };
    TextOut(dc, left + 2, top, text("C2-C1: ", m_cursorTime[1] - m_cursorTime[0]));
    TextOut(dc, left + w / 3, top, text("C1: ", m_cursorTime[0]));
    TextOut(dc, left + (2 * w) / 3, top, text("C2: ", m_cursorTime[1]));
    dc->restore();
    // The texts are not clipped: the whole strip above the areas may change.
    update(QRect(0, 0, width(), m_tracesTop));
}

void CQuorlinView::PaintSizer(QPainter* dc, Sizer which, bool erase)
{
    if (!dc) {
        Dialogs().ShowMessage(QStringLiteral("Sorry about that.  DrawSizer got a null pDC"));
        return;
    }
    const QRect& strip = which == Sizer::NamesValues ? m_namesSizerRect : m_valuesSizerRect;
    dc->fillRect(strip, erase ? BackColor() : kSizerColor);
    update(strip);
}

void CQuorlinView::ComputeVisibleRows()
{
    const VisibleRows rows =
        ComputeVisibleRowRange(VertOffset(), m_rowHeight, m_waveRect.height(), m_traces.GetCount());
    m_firstVisibleRow = rows.first;
    m_lastVisibleRow = rows.last;
}

void CQuorlinView::EraseCursorLines(QPainter* dc)
{
    for (int x : m_cursorX) {
        if (x >= 0)
            dc->fillRect(QRect(m_waveRect.left() + x, m_waveRect.top(), 1, m_waveRect.height()),
                         BackColor());
    }
    update(m_waveRect);
}

void CQuorlinView::PaintWaveArea(QPainter* dc)
{
    const QPen levelPen = SolidPen(kLevelColor);
    const QPen zPen = SolidPen(kHighZColor);
    dc->save();
    dc->setClipRect(m_waveRect);
    EraseCursorLines(dc);

    const VisibleSpan range = VisibleRange(LastTime(), m_timeScroll.pos, m_zoom);
    auto drawCursors = [&](bool remember) {
        for (int i = 0; i < 2; ++i) {
            const int x = CursorColumn(m_cursorTime[i], range, m_waveRect.width());
            if (remember)
                m_cursorX[i] = x;
            if (x >= 0)
                dc->fillRect(QRect(m_waveRect.left() + x, m_waveRect.top(), 1, m_waveRect.height()),
                             kCursorColors[i]);
        }
    };
    drawCursors(false);

    ComputeVisibleRows();
    int y = m_waveRect.top() + 7 + m_firstVisibleRow * m_rowHeight - VertOffset();
    for (int r = m_firstVisibleRow; r <= m_lastVisibleRow; ++r, y += m_rowHeight) {
        if (m_traces.GetKind(r) != TraceKind::Net)
            continue;
        if (!CachedPicture(r))
            BuildNetPicture(dc, r, levelPen, zPen);
        if (const QImage* picture = CachedPicture(r))
            dc->drawImage(QPoint(m_waveRect.left(), y), *picture);
    }

    drawCursors(true);
    dc->restore();
    update(m_waveRect);
}

// The picture of row `row`'s net in the row's format, or null.
QImage* CQuorlinView::CachedPicture(int row)
{
    const int node = m_traces.GetNode(row);
    if (node < 0 || node >= m_netCacheSize)
        return nullptr;
    QImage& picture = m_netBitmaps[node][static_cast<int>(m_traces.GetFormat(row)) & 3];
    return picture.isNull() ? nullptr : &picture;
}

bool CQuorlinView::GrowPictureCache(int size)
{
    if (m_netCacheSize >= size)
        return true;
    try {
        m_netBitmaps.resize(size);
    } catch (const std::bad_alloc&) {
        return false;  // the slots held so far stay as they were
    }
    m_netCacheSize = size;
    return true;
}

void CQuorlinView::BuildNetPicture(QPainter* /*dc*/, int row, const QPen& levelPen, const QPen& zPen)
{
    if (m_traces.GetKind(row) != TraceKind::Net)
        return;
    const int width = m_waveRect.width();
    const int height = m_rowHeight - 4;
    m_database.window.SetDrawingArea(0, 0, width, height);
    const int node = m_traces.GetNode(row);
    if (width <= 0 || height <= 0 || node < 0 || CachedPicture(row))
        return;
    if (!GrowPictureCache(std::max(node + 1, m_database.GetNodeCount())))
        return;

    const DisplayFormat format = m_traces.GetFormat(row);
    const bool built = BuildShapeInto(m_database, node, format, m_shapeScratch);

    QImage picture = TakeSparePicture(width, height);
    if (picture.isNull()) {
        Dialogs().ShowMessage(QStringLiteral("Crap.  CreateCompatibleBitmap failed"));
        return;
    }
    picture.setDotsPerMeterX(m_backing.dotsPerMeterX());
    picture.setDotsPerMeterY(m_backing.dotsPerMeterY());
    picture.fill(BackColor());
    if (built) {
        ShapePaintStyle style;
        style.levelColor = levelPen.color();
        style.highZColor = zPen.color();
        style.labelColor = kTextColor;
        style.labelDigitsWidth = m_labelDigitsWidth;
        style.rowHeight = m_rowHeight;
        style.labels = CurrentLabelFonts(height);
        PaintTraceShape(picture, m_shapeScratch, style);
    }
    m_netBitmaps[node][static_cast<int>(format) & 3] = std::move(picture);
    m_builtNodes.push_back(node);
    ++m_pictureBuildCount;
}

void CQuorlinView::MeasureLabelFont(QPainter* /*dc*/)
{
    const QFontMetrics fm(m_smallFont, this);
    m_labelHeight = fm.height();
    m_labelDigitsWidth = fm.horizontalAdvance(kDigits);
    m_labelOffset = std::max(0, (m_rowHeight - m_labelHeight) / 2);
}

const LabelFonts& CQuorlinView::CurrentLabelFonts(int pictureHeight)
{
    if (m_labelFontsHeight != pictureHeight || m_labelFonts.font != m_smallFont) {
        m_labelFonts = MeasureLabelFonts(m_smallFont, pictureHeight);
        m_labelFontsHeight = pictureHeight;
    }
    return m_labelFonts;
}

void CQuorlinView::FreeNetPictures()
{
    for (int node : m_builtNodes)
        for (QImage& picture : m_netBitmaps[node])
            if (!picture.isNull())
                m_sparePictures.push_back(std::exchange(picture, QImage()));
    m_builtNodes.clear();
}

QImage CQuorlinView::TakeSparePicture(int width, int height)
{
    while (!m_sparePictures.empty()) {
        QImage picture = std::move(m_sparePictures.back());
        m_sparePictures.pop_back();
        if (picture.width() == width && picture.height() == height)
            return picture;
    }
    return QImage(width, height, QImage::Format_RGB32);
}

void CQuorlinView::RedrawWave()
{
    const int size = std::max(m_traces.GetCount(), m_database.GetNodeCount());
    const VisibleSpan range = VisibleRange(LastTime(), m_timeScroll.pos, m_zoom);
    m_database.window.SetTimeRange(range.start, range.end());
    if (!GrowPictureCache(size))
        return;

    const QPen levelPen = SolidPen(kLevelColor);
    const QPen zPen = SolidPen(kHighZColor);
    ViewDC dc(this);
    FreeNetPictures();
    ComputeVisibleRows();
    for (int r = m_firstVisibleRow; r <= m_lastVisibleRow; ++r)
        BuildNetPicture(dc, r, levelPen, zPen);
    PaintWaveArea(dc);
}
