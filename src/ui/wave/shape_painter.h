#pragma once
// Draws one net's TraceShape into a picture. The wave view builds every net
// picture with it, so this is the one place that decides how each record kind
// looks on screen.
#include <QColor>
#include <QFont>
#include <QPoint>

#include "waveform/trace_shape.h"

class QPainter;

// Pens and fills of a net picture.
inline const QColor kLevelColor{0, 255, 0};     // 0/1 levels and bus boxes
inline const QColor kHighZColor{172, 119, 30};  // high-impedance lines
inline const QColor kUnknownColor{255, 0, 0};   // fill of x intervals
inline const QColor kLabelColor{255, 255, 255}; // bus value labels

struct ShapePaintParams {
    QPoint offset;             // device position of the picture's (0, 0)
    int pictureHeight = 0;     // height of the picture: the row height minus 4
    QFont labelFont;           // the small font
    int labelOffset = 0;       // pixels by which labels are raised above a box's top
    int labelDigitsWidth = 1;  // width of "0123456789" in labelFont; a tenth per character
};

// Draws the records of `shape` in order over whatever the device already
// holds (the caller fills the background first). Lines are lit from their
// first point up to, not including, their last, and filled blocks cover
// x1..x2-1 by y1..y2-1, so abutting primitives never overlap by a pixel.
// The painter's pen, brush, font and background mode are restored on return.
void PaintTraceShape(QPainter& painter, const TraceShape& shape, const ShapePaintParams& params);
