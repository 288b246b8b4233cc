#pragma once
// The pixels a 1-bit net's shape lights, by the painter's rules but without
// Qt, so that the fuzz target (built without the interface) can compare the
// pictures of two shapes: level lines lit from each point up to, not
// including, the next; z runs lit up to x2; x blocks x1..x2-1 by y1..y2-1;
// later records over earlier ones; everything clipped to the area.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "waveform/trace_shape.h"

// One byte per pixel, row by row: 0 where nothing is drawn, else 1 + the
// kind of the record that lit it last.
inline std::vector<uint8_t> OneBitPixels(const TraceShape& shape, int width, int height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0));
    auto fill = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t ink) {
        x1 = std::clamp<int64_t>(x1, 0, width);
        x2 = std::clamp<int64_t>(x2, 0, width);
        y1 = std::clamp<int64_t>(y1, 0, height);
        y2 = std::clamp<int64_t>(y2, 0, height);
        for (int64_t y = y1; y < y2; ++y)
            for (int64_t x = x1; x < x2; ++x)
                pixels[static_cast<size_t>(y * width + x)] = ink;
    };
    auto line = [&](int64_t ax, int64_t ay, int64_t bx, int64_t by, uint8_t ink) {
        if (ay == by && ax != bx)
            fill(std::min(ax, bx + 1), ay, std::max(bx, ax + 1), ay + 1, ink);
        else if (ax == bx && ay != by)
            fill(ax, std::min(ay, by + 1), ax + 1, std::max(by, ay + 1), ink);
    };
    for (const ShapeRecord& r : shape.records) {
        const uint8_t ink = static_cast<uint8_t>(1 + static_cast<int>(r.kind));
        if (r.kind == ShapeKind::LevelLine) {
            for (size_t i = 1; i < r.points.size(); ++i)
                line(r.points[i - 1].x, r.points[i - 1].y, r.points[i].x, r.points[i].y, ink);
        } else if (r.kind == ShapeKind::HighZRun) {
            line(r.x1, r.y1, r.x2, r.y1, ink);
        } else if (r.x2 > r.x1 && r.y2 > r.y1) {
            fill(r.x1, r.y1, r.x2, r.y2, ink);
        }
    }
    return pixels;
}
