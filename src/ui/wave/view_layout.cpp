/*
 * Works out the window's rectangles from its size and divider positions, and the range of rows to
 * draw from the scroll offset. Neither calculation keeps state, so both can be rerun on any resize
 * or scroll.
 */
#include "ui/wave/view_layout.h"

#include <algorithm>

namespace {
constexpr int kBarHeight = 20;  // horizontal bars
constexpr int kBarWidth = 18;   // the vertical bar
constexpr int kSizerWidth = 5;
}  // namespace

QRect AreaRect(int left, int top, int right, int bottom)
{
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

ViewLayout ComputeViewLayout(int width, int height, int namesRight, int waveLeft, int tracesTop, int rulerHeight)
{
    ViewLayout l;
    l.scrollBarTop = height - 4 - kBarHeight;
    // A height of 600 puts the bars at 576 and ends the areas at 574.
    const int bottom = l.scrollBarTop - 2;
    l.names = AreaRect(10, tracesTop, namesRight, bottom);
    l.namesSizer = AreaRect(namesRight, tracesTop, namesRight + kSizerWidth, bottom);
    l.values = AreaRect(namesRight + kSizerWidth, tracesTop, waveLeft - kSizerWidth, bottom);
    l.valuesSizer = AreaRect(waveLeft - kSizerWidth, tracesTop, waveLeft, bottom);
    l.wave = AreaRect(waveLeft, tracesTop, width - 26, bottom);
    l.readout = AreaRect(10, 5, width - 26, tracesTop - rulerHeight - 5);
    // With a rulerHeight of 0 the bottom lies above the top, and AreaRect clamps the ruler to
    // empty.
    l.ruler = AreaRect(waveLeft, tracesTop - rulerHeight, width - 26, tracesTop - 2);

    const int barBottom = l.scrollBarTop + kBarHeight;
    l.namesBar = AreaRect(10, l.scrollBarTop, namesRight, barBottom);
    l.valuesBar = AreaRect(namesRight + kSizerWidth, l.scrollBarTop, waveLeft - kSizerWidth, barBottom);
    l.vertBar = AreaRect(width - 6 - kBarWidth, tracesTop, width - 6, bottom);
    l.timeBar = AreaRect(waveLeft, l.scrollBarTop, width - 8, barBottom);
    return l;
}

VisibleRows ComputeVisibleRowRange(int vertOffset, int rowHeight, int areaHeight, int rowCount)
{
    VisibleRows rows;
    if (rowHeight <= 0)
        return rows;
    // Offset 100, rows of 20 and an area of 200 give rows 3 to 15, before the cap below.
    rows.first = std::max(0, (vertOffset - rowHeight - 7) / rowHeight);
    rows.last = (areaHeight + vertOffset - 7) / rowHeight + 1;
    // An empty list gets -1 here, so nothing is drawn.
    if (rows.last >= rowCount)
        rows.last = rowCount - 1;
    return rows;
}
