#pragma once
// The visible time range and the drawing area of one trace picture. The full
// redraw writes the range, the painter writes the area before each picture;
// the shape builder and the transition queries read both.
#include <cstdint>

struct TimeWindow {
    int64_t startTime = 0;
    int64_t endTime = 0;
    int originX = 0;
    int originY = 0;
    int width = 0;
    int height = 0;

    void SetTimeRange(int64_t start, int64_t end)
    {
        startTime = start;
        endTime = end;
    }

    void SetDrawingArea(int x, int y, int w, int h)
    {
        originX = x;
        originY = y;
        width = w;
        height = h;
    }
};
