// Everything the waveform view draws, and its cache of net pictures.
#include <QFontMetrics>
#include <algorithm>
#include <cmath>

#include "ui/common/scroll_model.h"
#include "ui/common/trace_colors.h"
#include "ui/common/user_dialogs.h"
#include "ui/wave/quorlin_view.h"
#include "ui/wave/shape_painter.h"
#include "ui/wave/view_layout.h"
#include "waveform/time_axis.h"
#include "waveform/trace_shape.h"
#include "waveform/transition_queries.h"

namespace {

// Draws the names, values, wave, divider and readout areas into the view's backing image and asks
// Qt to show the changed rectangles. Full redraws enter through PaintAll, while cursor moves,
// selection clicks and divider drags call single painters. Wave rows are copied from pictures
// cached by net and drawing inputs, so a cursor move costs image copies rather than new shapes.
// RedrawWave is the path for a changed time range or changed data: it sets the database window,
// empties the caches and builds the visible rows' pictures again. The painters share the row
// height, the scroll offsets and the last drawn cursor columns.
const QColor kCommentColor(255, 255, 150);
const QColor kSizerColor(200, 200, 128);
// Indexed like m_cursorTime: C1 is yellow, C2 is cyan.
const std::array<QColor, 2> kCursorColors{QColor(255, 255, 0), QColor(0, 255, 255)};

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
    // Opaque cells paint over the text beneath them, which is what lets a column be redrawn in
    // place without erasing it first. The callers save and restore the painter around these
    // settings.
    dc->setBackgroundMode(Qt::OpaqueMode);
    dc->setBackground(back);
}

}  // namespace

void CQuorlinView::PaintAll()
{
    ViewDC dc(this);
    OnDraw(dc);
}

void CQuorlinView::OnDraw(QPainter* dc)
{
    // PaintWaveArea itself erases only the old cursor lines, so pictures of rows that have since
    // gone or moved would stay on screen without this fill.
    dc->fillRect(m_waveRect, BackColor());
    PaintWaveArea(dc);
    MeasureLabelFont(dc);
    PaintNamesColumn(dc, true);
    PaintValuesColumn(dc, true);
    PaintSizer(dc, Sizer::NamesValues, false);
    PaintSizer(dc, Sizer::ValuesWave, false);
    PaintReadout(dc);
    PaintTimeRuler(dc);
    update();
}

// Pass erase as true when the insertion line or the layout has moved; a selection change only
// recolours text and can do without. Also measures m_rowHeight, which the wave area and the mouse
// code use.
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
    // Row r starts at top + 5 - offset + r * row height: with offset 30 and height 16, row 2
    // starts 7 pixels below the top. The step sits in the loop header so that skipped rows still
    // advance it.
    int yo = 5 - VertOffset();
    const int count = m_traces.GetCount();
    for (int r = 0; r < count; ++r, yo += m_rowHeight) {
        const int y = top + yo;
        if (y + m_rowHeight < top || y > m_namesRect.bottom() + 1)
            continue;  // wholly clipped away
        QColor color = kTraceTextColor;
        // Selection wins over the comment colour, so a selected comment row looks like any other
        // selected row.
        if (m_traces.IsSelected(r))
            color = kSelectedTraceColor;
        else if (m_traces.GetKind(r) == TraceKind::Comment)
            color = kCommentColor;
        dc->setPen(color);
        TextOut(dc, left + xo, y, QString::fromUtf8(m_traces.GetName(r)));
        if (r == m_insertPoint)
            dc->fillRect(QRect(left, y, m_namesRect.width(), 1), kInsertLineColor);
    }
    // Insertion after the last row, or into an empty list, has no row to mark. The loop has left
    // yo just below the last row, and the line is inset 10 pixels on both sides.
    if (m_insertPoint == count)
        dc->fillRect(QRect(left + 10, top + yo, std::max(0, m_namesRect.width() - 20), 1),
                     kInsertLineColor);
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
    dc->setPen(kTraceTextColor);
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
        // Values are those at C1, so this column must be repainted when C1 moves but not when C2
        // does.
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
    dc->setPen(kTraceTextColor);
    const std::string& timescale = m_database.timescale;
    const int left = m_readoutRect.left();
    const int top = m_readoutRect.top();
    const int w = m_readoutRect.width();
    auto text = [&](const char* caption, int64_t t) {
        return QString::fromLatin1(caption) + QString::fromStdString(FormatTime(t, timescale));
    };
    // The difference is signed: C1 at 250 and C2 at 100 give -150.
    TextOut(dc, left + 2, top, text("C2-C1: ", m_cursorTime[1] - m_cursorTime[0]));
    TextOut(dc, left + w / 3, top, text("C1: ", m_cursorTime[0]));
    TextOut(dc, left + (2 * w) / 3, top, text("C2: ", m_cursorTime[1]));
    dc->restore();
    // The texts are not clipped: the whole strip above the areas may change.
    update(QRect(0, 0, width(), m_tracesTop));
}

// With erase true the strip is painted out at its present rectangle, so that call must come before
// the layout moves the divider.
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
    // The columns count from the wave area's left edge, and a negative one means no line was
    // drawn. Call this before m_waveRect changes, or the wrong pixels are erased.
    for (int x : m_cursorX) {
        if (x >= 0)
            dc->fillRect(QRect(m_waveRect.left() + x, m_waveRect.top(), 1, m_waveRect.height()),
                         BackColor());
    }
    update(m_waveRect);
}

void CQuorlinView::PaintWaveArea(QPainter* dc)
{
    dc->save();
    dc->setClipRect(m_waveRect);
    EraseCursorLines(dc);

    const VisibleSpan range = VisibleRange(LastTime(), m_timeScroll.pos, m_zoom);
    auto drawCursors = [&](bool remember) {
        // Only the second pass stores the columns, for the next EraseCursorLines; it is needed
        // because the pictures cover the lines of the first.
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
    PictureInputs inputs = CurrentPictureInputs();
    // Pictures start at 7 where the text rows start at 5, and are 4 pixels shorter than a row. At
    // row height 16, row 0's text takes pixels 5 to 20 and its picture 7 to 18, leaving 2 free
    // above and below.
    int y = m_waveRect.top() + 7 + m_firstVisibleRow * m_rowHeight - VertOffset();
    for (int r = m_firstVisibleRow; r <= m_lastVisibleRow; ++r, y += m_rowHeight) {
        if (const QImage* picture = NetPicture(r, inputs))
            dc->drawImage(QPoint(m_waveRect.left(), y), *picture);
    }

    drawCursors(true);
    dc->restore();
    update(m_waveRect);
}

// The times come from the database window, not from zoom and scroll position, so pictures follow a
// change of those only once RedrawWave has set the window. The format is left for NetPicture to
// fill in per row.
PictureInputs CQuorlinView::CurrentPictureInputs() const
{
    PictureInputs inputs;
    inputs.startTime = m_database.window.startTime;
    inputs.endTime = m_database.window.endTime;
    inputs.width = m_waveRect.width();
    inputs.height = m_rowHeight - 4;
    inputs.dotsPerMeter = m_backing.dotsPerMeterX();
    inputs.pixelRatio = m_backing.devicePixelRatio();
    inputs.rowHeight = m_rowHeight;
    inputs.labelFont = m_smallFont;
    return inputs;
}

// Returns the cached picture of a row's net, building it on a miss. Null means nothing to draw: a
// row that is not a net, an empty picture size, a negative node or a failed image. The cache keeps
// the image, so don't hold the pointer past a Clear.
const QImage* CQuorlinView::NetPicture(int row, PictureInputs& inputs)
{
    if (m_traces.GetKind(row) != TraceKind::Net)
        return nullptr;
    // Must be set before the lookup, since the same net can be shown in two rows with different
    // formats.
    inputs.format = m_traces.GetFormat(row);
    m_database.window.SetDrawingArea(0, 0, inputs.width, inputs.height);
    const int node = m_traces.GetNode(row);
    if (inputs.width <= 0 || inputs.height <= 0 || node < 0)
        return nullptr;
    if (const QImage* picture = m_netPictures.Find(node, inputs))
        return picture;

    const bool built = BuildShapeInto(m_database, node, inputs.format, m_columnGrid, m_shapeScratch);

    // At the screen's pixel ratio, as the backing image it is copied to.
    QImage picture = m_netPictures.TakeSpare(static_cast<int>(std::ceil(inputs.width * inputs.pixelRatio)),
                                             static_cast<int>(std::ceil(inputs.height * inputs.pixelRatio)));
    if (picture.isNull()) {
        Dialogs().ShowMessage(QStringLiteral("Crap.  CreateCompatibleBitmap failed"));
        return nullptr;
    }
    picture.setDevicePixelRatio(inputs.pixelRatio);
    picture.setDotsPerMeterX(m_backing.dotsPerMeterX());
    picture.setDotsPerMeterY(m_backing.dotsPerMeterY());
    picture.fill(BackColor());
    // A net whose shape could not be built still gets a plain background picture, and that is
    // stored too, so it is not tried again at every repaint.
    if (built) {
        ShapePaintStyle style;
        style.labelColor = kTraceTextColor;
        style.labelDigitsWidth = m_labelDigitsWidth;
        style.rowHeight = m_rowHeight;
        style.labels = CurrentLabelFonts(inputs.height, inputs.pixelRatio);
        PaintTraceShape(picture, m_shapeScratch, style);
    }
    ++m_pictureBuildCount;
    return m_netPictures.Store(node, inputs, std::move(picture));
}

void CQuorlinView::MeasureLabelFont(QPainter* /*dc*/)
{
    const QFontMetrics fm(m_smallFont, this);
    m_labelHeight = fm.height();
    m_labelDigitsWidth = fm.horizontalAdvance(kDigits);
    // Centres a label in its row: row height 16 and label height 13 give 1. A label taller than
    // the row gets 0, not a negative offset.
    m_labelOffset = std::max(0, (m_rowHeight - m_labelHeight) / 2);
}

const LabelFonts& CQuorlinView::CurrentLabelFonts(int pictureHeight, double pixelRatio)
{
    // Measured again only when the picture height, pixel ratio or font differs from the last call,
    // so building many rows measures once.
    if (m_labelFontsHeight != pictureHeight || m_labelFontsRatio != pixelRatio || m_labelFonts.font != m_smallFont) {
        m_labelFonts = MeasureLabelFonts(m_smallFont, pictureHeight, pixelRatio);
        m_labelFontsHeight = pictureHeight;
        m_labelFontsRatio = pixelRatio;
    }
    return m_labelFonts;
}

void CQuorlinView::RedrawWave()
{
    const VisibleSpan range = VisibleRange(LastTime(), m_timeScroll.pos, m_zoom);
    // Comes first because CurrentPictureInputs reads this window. With last time 1000, zoom 4 and
    // position 5000, the range covers 250 units from 500.
    m_database.window.SetTimeRange(range.start, range.end());

    ViewDC dc(this);
    m_netPictures.Clear();
    m_columnGrid.Clear();  // the changes may be a new file's
    ComputeVisibleRows();
    PictureInputs inputs = CurrentPictureInputs();
    // Fills the emptied cache, so PaintWaveArea below finds these pictures ready.
    for (int r = m_firstVisibleRow; r <= m_lastVisibleRow; ++r)
        NetPicture(r, inputs);
    PaintWaveArea(dc);
    PaintTimeRuler(dc);
}
