#include "ui/wave/shape_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <cstdlib>

namespace {

// One line from a to b, lit from a up to, not including, b. Shapes only hold
// horizontal and vertical lines, which become exact one-pixel fills; any other
// line goes to the painter's own line drawing.
void DrawSegment(QPainter& painter, QPoint a, QPoint b, const QColor& color)
{
    if (a == b)
        return;
    if (a.y() == b.y()) {
        const int left = a.x() < b.x() ? a.x() : b.x() + 1;
        painter.fillRect(left, a.y(), std::abs(b.x() - a.x()), 1, color);
    } else if (a.x() == b.x()) {
        const int top = a.y() < b.y() ? a.y() : b.y() + 1;
        painter.fillRect(a.x(), top, 1, std::abs(b.y() - a.y()), color);
    } else {
        painter.setPen(QPen(color, 1, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(a, b);
    }
}

QPoint At(const ShapePoint& p, QPoint offset)
{
    return QPoint(p.x, p.y) + offset;
}

}  // namespace

void PaintTraceShape(QPainter& painter, const TraceShape& shape, const ShapePaintStyle& style,
                     QPoint offset)
{
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    if (style.labelFont)
        painter.setFont(*style.labelFont);
    const int ascent = painter.fontMetrics().ascent();
    const QColor level = style.levelPen.color();
    const QColor highZ = style.zPen.color();
    const QPoint o = offset;
    const int pictureHeight = style.rowHeight - 4;

    const ShapeRecord* previous = nullptr;
    for (const ShapeRecord& r : shape.records) {
        switch (r.kind) {
        case ShapeKind::LevelLine:
            for (size_t i = 1; i < r.points.size(); ++i)
                DrawSegment(painter, At(r.points[i - 1], o), At(r.points[i], o), level);
            break;
        case ShapeKind::HighZRun:
            DrawSegment(painter, QPoint(r.x1, r.y1) + o, QPoint(r.x2, r.y1) + o, highZ);
            break;
        case ShapeKind::UnknownRun:
        case ShapeKind::BusUnknown:
            if (r.x2 > r.x1 && r.y2 > r.y1)
                painter.fillRect(r.x1 + o.x(), r.y1 + o.y(), r.x2 - r.x1, r.y2 - r.y1, style.unknownFill);
            break;
        case ShapeKind::BusSegment: {
            const int tx = r.x1 + 1 < 0 ? 0 : r.x1 + 1;
            const long long textWidth = static_cast<long long>(r.label.size()) * style.labelDigitsWidth;
            if (!r.label.empty() && textWidth < (static_cast<long long>(r.x2) - tx) * 10) {
                painter.setPen(style.labelColor);
                painter.drawText(QPoint(tx, r.y1 - style.labelOffset + ascent) + o,
                                 QString::fromStdString(r.label));
            }
            // An open box: its right side is the next record's left side.
            const QPoint box[] = {QPoint(r.x2, r.y2) + o, QPoint(r.x1, r.y2) + o,
                                  QPoint(r.x1, r.y1) + o, QPoint(r.x2, r.y1) + o};
            for (int i = 1; i < 4; ++i)
                DrawSegment(painter, box[i - 1], box[i], level);
            break;
        }
        case ShapeKind::BusHighZ:
            // A z interval after a box first closes that box with the level pen.
            if (previous && previous->kind == ShapeKind::BusSegment)
                DrawSegment(painter, QPoint(r.x1, 0) + o, QPoint(r.x1, style.rowHeight - 5) + o, level);
            DrawSegment(painter, QPoint(r.x1, pictureHeight / 2) + o, QPoint(r.x2, pictureHeight / 2) + o,
                        highZ);
            break;
        }
        previous = &r;
    }
    painter.restore();
}
