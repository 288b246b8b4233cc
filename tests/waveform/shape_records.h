#pragma once
// Shape records written out by hand, for tests that state expected shapes.
#include <string>
#include <utility>

#include "waveform/trace_shape.h"

// A record of any kind but LevelLine, which has points instead of corners.
inline ShapeRecord Box(ShapeKind kind, int x1, int y1, int x2, int y2, std::string label = "")
{
    ShapeRecord r;
    r.kind = kind;
    r.x1 = x1;
    r.y1 = y1;
    r.x2 = x2;
    r.y2 = y2;
    r.label = std::move(label);
    return r;
}
