#include "ui/wave/shape_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QString>
#include <cstdlib>
#include <span>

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
        QPen pen(color, 1, Qt::SolidLine, Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(a, b);
    }
}

void DrawPolyline(QPainter& painter, std::span<const QPoint> points, const QColor& color)
{
    for (size_t i = 1; i < points.size(); ++i)
        DrawSegment(painter, points[i - 1], points[i], color);
}

void FillBlock(QPainter& painter, const ShapeRecord& r, QPoint offset)
{
    if (r.x2 > r.x1 && r.y2 > r.y1)
        painter.fillRect(r.x1 + offset.x(), r.y1 + offset.y(), r.x2 - r.x1, r.y2 - r.y1,
                         kUnknownColor);
}

}  // namespace

void PaintTraceShape(QPainter& painter, const TraceShape& shape, const ShapePaintParams& params)
{
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setFont(params.labelFont);
    const int ascent = QFontMetrics(params.labelFont).ascent();
    const QPoint o = params.offset;
    const int middle = params.pictureHeight / 2;

    const ShapeRecord* previous = nullptr;
    for (const ShapeRecord& r : shape.records) {
        switch (r.kind) {
        case ShapeKind::LevelLine:
            for (size_t i = 1; i < r.points.size(); ++i)
                DrawSegment(painter, QPoint(r.points[i - 1].x, r.points[i - 1].y) + o,
                            QPoint(r.points[i].x, r.points[i].y) + o, kLevelColor);
            break;
        case ShapeKind::HighZRun:
            DrawSegment(painter, QPoint(r.x1, r.y1) + o, QPoint(r.x2, r.y1) + o, kHighZColor);
            break;
        case ShapeKind::UnknownRun:
        case ShapeKind::BusUnknown:
            FillBlock(painter, r, o);
            break;
        case ShapeKind::BusSegment: {
            const int tx = r.x1 + 1 < 0 ? 0 : r.x1 + 1;
            const long long textWidth = static_cast<long long>(r.label.size()) * params.labelDigitsWidth;
            if (!r.label.empty() && textWidth < (static_cast<long long>(r.x2) - tx) * 10) {
                painter.setPen(kLabelColor);
                painter.drawText(QPoint(tx, r.y1 - params.labelOffset + ascent) + o,
                                 QString::fromStdString(r.label));
            }
            const QPoint box[] = {QPoint(r.x2, r.y2) + o, QPoint(r.x1, r.y2) + o,
                                  QPoint(r.x1, r.y1) + o, QPoint(r.x2, r.y1) + o};
            DrawPolyline(painter, box, kLevelColor);
            break;
        }
        case ShapeKind::BusHighZ:
            // A z interval after a box closes that box with the level pen first.
            if (previous && previous->kind == ShapeKind::BusSegment)
                DrawSegment(painter, QPoint(r.x1, 0) + o, QPoint(r.x1, params.pictureHeight - 1) + o,
                            kLevelColor);
            DrawSegment(painter, QPoint(r.x1, middle) + o, QPoint(r.x2, middle) + o, kHighZColor);
            break;
        }
        previous = &r;
    }
    painter.restore();
}
