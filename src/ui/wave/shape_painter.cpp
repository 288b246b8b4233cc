#include "ui/wave/shape_painter.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Characters whose ink sets the rows of labels in the small font: everything
// the hex, decimal and binary forms print.
const QString kLabelDigits = QStringLiteral("0123456789abcdefxzXZ-");

// The logical rows from the baseline (negative: above it) where some glyph
// of `text` leaves ink, found by drawing it at the pixel ratio it is shown at:
// metrics alone miss antialiased edges, and a 2x glyph's edge may reach half
// a logical row further than the 1x glyph's.
struct InkRows {
    int top = 0;
    int bottom = -1;  // bottom < top: no ink
};

std::vector<InkRows> InkOfEachCharacter(const QFont& font, const QString& text, double pixelRatio)
{
    const QFontMetrics fm(font);
    const int slot = 2 * fm.maxWidth() + 4;
    const int margin = fm.height();
    const int baseline = margin + fm.ascent();
    QImage image(static_cast<int>(std::ceil(slot * static_cast<int>(text.size()) * pixelRatio)),
                 static_cast<int>(std::ceil((fm.height() + 2 * margin) * pixelRatio)), QImage::Format_RGB32);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::white);
        for (int i = 0; i < text.size(); ++i)
            painter.drawText(i * slot + slot / 4, baseline, QString(text[i]));
    }
    std::vector<InkRows> ink(text.size());
    for (int y = 0; y < image.height(); ++y) {
        const int row = static_cast<int>(std::floor(y / pixelRatio)) - baseline;
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(line[x]) == 0)
                continue;
            InkRows& rows = ink[static_cast<int>(x / pixelRatio) / slot];
            if (rows.bottom < rows.top)
                rows.top = row;
            rows.bottom = row;
        }
    }
    return ink;
}

InkRows Union(const std::vector<InkRows>& ink)
{
    InkRows all{0, -1};
    for (const InkRows& rows : ink) {
        if (rows.bottom < rows.top)
            continue;
        if (all.bottom < all.top)
            all = rows;
        all.top = std::min(all.top, rows.top);
        all.bottom = std::max(all.bottom, rows.bottom);
    }
    return all;
}

// The baseline row that centres `ink` in a picture `height` rows high, the
// upper row winning a tie.
int CentringBaseline(InkRows ink, int height)
{
    return (height - 1 - ink.top - ink.bottom) / 2;
}

QString PrintableAscii()
{
    QString text;
    for (char c = '!'; c <= '~'; ++c)
        text.push_back(QLatin1Char(c));
    return text;
}

// Writes filled rectangles of logical pixels straight into a 32-bit image's
// scanlines, scaled by the image's device pixel ratio and clipped to it.
class SpanWriter {
public:
    SpanWriter(QImage& image, QPoint offset)
        : m_bits(image.bits()), m_stride(image.bytesPerLine()), m_width(image.width()),
          m_height(image.height()), m_scale(image.devicePixelRatio()), m_offset(offset)
    {
    }

    // Logical pixels x1..x2-1 by y1..y2-1 of the picture.
    void Fill(long long x1, long long y1, long long x2, long long y2, QRgb color)
    {
        const long long left = Physical(x1 + m_offset.x(), m_width);
        const long long right = Physical(x2 + m_offset.x(), m_width);
        const long long top = Physical(y1 + m_offset.y(), m_height);
        const long long bottom = Physical(y2 + m_offset.y(), m_height);
        if (right - left == 1) {
            // Most spans are the one-pixel verticals of edges: a store a row.
            for (long long y = top; y < bottom; ++y)
                reinterpret_cast<QRgb*>(m_bits + y * m_stride)[left] = color;
            return;
        }
        for (long long y = top; y < bottom; ++y) {
            auto* line = reinterpret_cast<QRgb*>(m_bits + y * m_stride);
            std::fill(line + left, line + right, color);
        }
    }

    // A line from a to b, lit from a up to, not including, b. Shapes only
    // hold horizontal and vertical lines.
    void Line(long long ax, long long ay, long long bx, long long by, QRgb color)
    {
        if (ay == by && ax != bx)
            Fill(ax < bx ? ax : bx + 1, ay, ax < bx ? bx : ax + 1, ay + 1, color);
        else if (ax == bx && ay != by)
            Fill(ax, ay < by ? ay : by + 1, ax + 1, ay < by ? by : ay + 1, color);
    }

private:
    long long Physical(long long logical, int limit) const
    {
        const long long scaled =
            m_scale == 1.0 ? logical : static_cast<long long>(std::llround(static_cast<double>(logical) * m_scale));
        return std::clamp<long long>(scaled, 0, limit);
    }

    uchar* m_bits;
    qsizetype m_stride;
    int m_width;
    int m_height;
    double m_scale;
    QPoint m_offset;
};

struct PlacedLabel {
    QPoint at;  // baseline start in picture coordinates
    QString text;
};

void DrawLabels(QImage& picture, const std::vector<PlacedLabel>& labels, const ShapePaintStyle& style,
                QPoint offset)
{
    if (labels.empty())
        return;
    QPainter painter(&picture);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(style.labelColor);
    const LabelFonts& fonts = style.labels;
    for (const PlacedLabel& label : labels) {
        const bool main = fonts.UsesMainFont(label.text);
        painter.setFont(main ? fonts.font : fonts.compactFont);
        const int baseline = main ? fonts.baseline : fonts.compactBaseline;
        painter.drawText(label.at + QPoint(0, baseline) + offset, label.text);
    }
}

}  // namespace

bool LabelFonts::UsesMainFont(const QString& label) const
{
    return std::all_of(label.begin(), label.end(),
                       [&](QChar c) { return c.unicode() < 128 && fitsWhole[c.unicode()]; });
}

LabelFonts MeasureLabelFonts(const QFont& smallFont, int pictureHeight, double pixelRatio)
{
    LabelFonts fonts;
    fonts.font = smallFont;
    fonts.baseline = CentringBaseline(Union(InkOfEachCharacter(smallFont, kLabelDigits, pixelRatio)), pictureHeight);
    const QString printable = PrintableAscii();
    const std::vector<InkRows> ink = InkOfEachCharacter(smallFont, printable, pixelRatio);
    for (int i = 0; i < printable.size(); ++i) {
        const InkRows rows = ink[i];
        fonts.fitsWhole[printable[i].unicode()] =
            rows.bottom < rows.top || (rows.top + fonts.baseline >= 0 && rows.bottom + fonts.baseline < pictureHeight);
    }
    fonts.fitsWhole[' '] = true;

    // The compact font: the largest pixel size whose printable ink fits.
    fonts.compactFont = smallFont;
    for (int size = std::max(1, QFontInfo(smallFont).pixelSize()); size >= 1; --size) {
        QFont candidate = smallFont;
        candidate.setPixelSize(size);
        const InkRows all = Union(InkOfEachCharacter(candidate, printable, pixelRatio));
        fonts.compactFont = candidate;
        fonts.compactBaseline = CentringBaseline(all, pictureHeight);
        if (all.bottom - all.top + 1 <= pictureHeight)
            break;
    }
    return fonts;
}

void PaintTraceShape(QImage& picture, const TraceShape& shape, const ShapePaintStyle& style, QPoint offset)
{
    SpanWriter spans(picture, offset);
    const QRgb level = style.levelColor.rgb();
    const QRgb highZ = style.highZColor.rgb();
    const QRgb unknown = style.unknownFill.rgb();
    const int pictureHeight = style.rowHeight - 4;
    std::vector<PlacedLabel> labels;

    const ShapeRecord* previous = nullptr;
    for (const ShapeRecord& r : shape.records) {
        switch (r.kind) {
        case ShapeKind::LevelLine:
            for (size_t i = 1; i < r.points.size(); ++i)
                spans.Line(r.points[i - 1].x, r.points[i - 1].y, r.points[i].x, r.points[i].y, level);
            break;
        case ShapeKind::HighZRun:
            spans.Line(r.x1, r.y1, r.x2, r.y1, highZ);
            break;
        case ShapeKind::UnknownRun:
        case ShapeKind::BusUnknown:
            if (r.x2 > r.x1 && r.y2 > r.y1)
                spans.Fill(r.x1, r.y1, r.x2, r.y2, unknown);
            break;
        case ShapeKind::BusSegment: {
            const int tx = r.x1 + 1 < 0 ? 0 : r.x1 + 1;
            const long long textWidth = static_cast<long long>(r.label.size()) * style.labelDigitsWidth;
            if (!r.label.empty() && textWidth < (static_cast<long long>(r.x2) - tx) * 10)
                labels.push_back({QPoint(tx, r.y1), QString::fromStdString(r.label)});
            // An open box: its right side is the next record's left side.
            spans.Line(r.x2, r.y2, r.x1, r.y2, level);
            spans.Line(r.x1, r.y2, r.x1, r.y1, level);
            spans.Line(r.x1, r.y1, r.x2, r.y1, level);
            break;
        }
        case ShapeKind::BusHighZ:
            // A z interval after a box first closes that box with the level pen.
            if (previous && previous->kind == ShapeKind::BusSegment)
                spans.Line(r.x1, 0, r.x1, style.rowHeight - 5, level);
            spans.Line(r.x1, pictureHeight / 2, r.x2, pictureHeight / 2, highZ);
            break;
        }
        previous = &r;
    }
    DrawLabels(picture, labels, style, offset);
}
