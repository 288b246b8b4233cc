#pragma once
// Draws one net's TraceShape into a picture. The wave view builds every net
// picture with it, so this is the one place that decides how each record kind
// looks on screen.
#include <QColor>
#include <QFont>
#include <QPoint>
#include <bitset>

#include "waveform/trace_shape.h"

class QImage;
class QString;

// The fonts and rows of bus labels in a picture of a given height. Labels are
// drawn over the box lines, so no glyph loses a row to them; `font` is the
// small font placed so that the digits' ink is centred in the picture. A label
// holding a character whose ink would leave the picture in that font (a
// descender, say) is drawn whole in `compactFont` instead.
struct LabelFonts {
    QFont font;
    int baseline = 0;  // picture row of the font's baseline
    QFont compactFont;
    int compactBaseline = 0;
    std::bitset<128> fitsWhole;  // ASCII characters whose ink stays inside the picture in `font`

    // True when `label` is drawn in `font`, false for `compactFont`.
    bool UsesMainFont(const QString& label) const;
};

// Measures the label fonts for pictures `pictureHeight` logical pixels high,
// drawn at `pixelRatio` device pixels per logical one, from the small font
// (the compact font is the largest pixel size of its face, not above the
// small font's, whose printable ASCII ink fits the picture).
LabelFonts MeasureLabelFonts(const QFont& smallFont, int pictureHeight, double pixelRatio = 1.0);

struct ShapePaintStyle {
    QColor levelColor{0, 255, 0};   // 0/1 levels and bus boxes
    QColor highZColor{172, 119, 30};  // high-impedance lines
    QColor unknownFill{255, 0, 0};  // x intervals
    QColor labelColor{255, 255, 255};  // bus value labels
    int labelDigitsWidth = 1;  // width of "0123456789" in the small font; a tenth per character
    int rowHeight = 4;         // the picture is rowHeight - 4 pixels high
    LabelFonts labels;
};

// Draws the records of `shape` in order into `picture`, a 32-bit RGB image,
// over whatever it already holds (the caller fills the background first),
// with the picture's (0, 0) at `offset`. Coordinates are logical pixels: an
// image with a device pixel ratio gets every span scaled by it.
//
// Lines are lit from their first point up to, not including, their last, as
// the original platform's Polyline does, and filled blocks cover x1..x2-1 by
// y1..y2-1, so abutting primitives never overlap by a pixel. The spans are
// written straight into the image's scanlines; only labels go through a
// painter, drawn last with a transparent background.
void PaintTraceShape(QImage& picture, const TraceShape& shape, const ShapePaintStyle& style,
                     QPoint offset = QPoint(0, 0));
