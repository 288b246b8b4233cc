#pragma once
// Draws one net's TraceShape into a picture. The wave view builds every net
// picture with it, so this is the one place that decides how each record kind
// looks on screen.
#include <QColor>
#include <QFont>
#include <QPen>
#include <QPoint>
#include <optional>

#include "waveform/trace_shape.h"

class QPainter;

struct ShapePaintStyle {
    QPen levelPen{QColor(0, 255, 0)};         // 0/1 levels and bus boxes (its colour is used)
    QPen zPen{QColor(172, 119, 30)};          // high-impedance lines (its colour is used)
    QColor unknownFill{255, 0, 0};            // x intervals
    QColor labelColor{255, 255, 255};         // bus value labels
    int labelDigitsWidth = 1;                 // width of "0123456789"; a tenth per character
    int labelOffset = 0;                      // pixels by which labels are raised above a box's top
    int rowHeight = 4;                        // the picture is rowHeight - 4 pixels high
    std::optional<QFont> labelFont;           // the small font; unset: the painter's current font
};

// Draws the records of `shape` in order over whatever the device already holds
// (the caller fills the background first), with the picture's (0, 0) at
// `offset`. Lines are lit from their first point up to, not including, their
// last, as the original platform's Polyline does, and filled blocks cover
// x1..x2-1 by y1..y2-1, so abutting primitives never overlap by a pixel.
// Labels are drawn with a transparent background, the cell's top at
// y1 - labelOffset. The painter's state is restored on return.
void PaintTraceShape(QPainter& painter, const TraceShape& shape, const ShapePaintStyle& style,
                     QPoint offset = QPoint(0, 0));
