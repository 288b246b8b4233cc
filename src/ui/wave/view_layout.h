#pragma once
// Geometry of the waveform window: where the areas, the divider strips and
// the four scroll bars go for a window size and the two divider positions.
// Every rectangle is clamped to a width and height of at least 0.
#include <QRect>

struct ViewLayout {
    int scrollBarTop = 0;
    QRect names, namesSizer, values, valuesSizer, wave, readout;
    QRect ruler;  // the time ruler over the wave area; empty without one
    QRect namesBar, valuesBar, vertBar, timeBar;
};

// `namesRight` and `waveLeft` are the dividers' x, `tracesTop` the areas' top.
// A time ruler takes the `rulerHeight` rows above the areas: the readout keeps
// its place above it, so with a height of 0 every rectangle is as without one.
ViewLayout ComputeViewLayout(int width, int height, int namesRight, int waveLeft, int tracesTop,
                             int rulerHeight = 0);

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
