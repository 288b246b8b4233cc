#pragma once
// The drawing primitives of one net over the database's TimeWindow: level
// lines, z runs and x blocks for 1-bit nets, labelled boxes for buses.
#include <optional>
#include <string>
#include <vector>

#include "waveform/display_format.h"

class SignalDatabase;

enum class ShapeKind : int {
    LevelLine = 0,
    HighZRun = 1,
    UnknownRun = 2,
    BusSegment = 3,
    BusUnknown = 4,
    BusHighZ = 5,
};

struct ShapePoint {
    int x = 0;
    int y = 0;
    bool operator==(const ShapePoint&) const = default;
};

struct ShapeRecord {
    ShapeKind kind = ShapeKind::LevelLine;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // unused by LevelLine, which has `points`
    std::vector<ShapePoint> points;      // LevelLine only
    std::string label;                   // bus kinds only, label form
    bool operator==(const ShapeRecord&) const = default;
};

struct TraceShape {
    std::vector<ShapeRecord> records;
};

// Shape of `node` in `format` over db.window; nothing when the node is no variable.
std::optional<TraceShape> BuildShape(const SignalDatabase& db, int node, DisplayFormat format);
