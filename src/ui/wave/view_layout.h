#pragma once
// Geometry of the waveform window: where the areas, the divider strips and
// the four scroll bars go for a window size and the two divider positions.
// Every rectangle is clamped to a width and height of at least 0.
#include <QRect>

struct ViewLayout {
    int scrollBarTop = 0;
    QRect names, namesSizer, values, valuesSizer, wave, readout;
    QRect namesBar, valuesBar, vertBar, timeBar;
};

// `namesRight` and `waveLeft` are the dividers' x, `tracesTop` the areas' top.
ViewLayout ComputeViewLayout(int width, int height, int namesRight, int waveLeft, int tracesTop);

// Rectangle from left, top, right and bottom (right and bottom exclusive),
// empty rather than negative.
QRect AreaRect(int left, int top, int right, int bottom);

struct VisibleRows {
    int first = 0;
    int last = -1;  // -1: nothing to draw
    bool operator==(const VisibleRows&) const = default;
};

// Rows that can show in a wave area `areaHeight` pixels high, scrolled down by
// `vertOffset` pixels, with `rowCount` rows of `rowHeight` pixels.
VisibleRows ComputeVisibleRowRange(int vertOffset, int rowHeight, int areaHeight, int rowCount);
