#pragma once
// The drawing primitives of one net over the database's TimeWindow: level
// lines, z runs and x blocks for 1-bit nets, labelled boxes for buses and for
// the texts of reals and strings.
//
// Where several transitions fall into one pixel column, the shape holds only
// what that column shows, so its size follows the pixels, not the transitions,
// and the picture stays the same pixel for pixel as drawing one primitive per
// transition. Where every visited transition has a column of its own, the
// records are exactly the one-per-transition ones.
#include <optional>
#include <string>
#include <vector>

#include "waveform/display_format.h"

class ColumnGrid;
class SignalDatabase;

enum class ShapeKind : int {
    LevelLine = 0,   // 1-bit 0/1 run: polyline through `points`
    HighZRun = 1,    // 1-bit z: line at row y1 (the middle) from x1 to x2
    UnknownRun = 2,  // 1-bit x: block x1..x2 by y1 (top)..y2 (bottom)
    BusSegment = 3,  // bus interval: open box x1..x2 by y1..y2, label inside
    BusUnknown = 4,  // bus interval entirely x: block like UnknownRun
    BusHighZ = 5,    // bus interval entirely z: line at the middle from x1 to x2
};

struct ShapePoint {
    int x = 0;
    int y = 0;
    bool operator==(const ShapePoint&) const = default;
};

struct ShapeRecord {
    ShapeKind kind = ShapeKind::LevelLine;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // LevelLine draws its `points` instead
    std::vector<ShapePoint> points;      // LevelLine only
    std::string label;                   // bus kinds only: the value in label form, possibly empty
    bool operator==(const ShapeRecord&) const = default;
};

struct TraceShape {
    std::vector<ShapeRecord> records;  // in time order, left to right
    // The point storage of level lines built before, which BuildShapeInto
    // hands to new ones: a shape kept for many builds stops allocating once
    // it has grown.
    std::vector<std::vector<ShapePoint>> spareLines;
};

// Shape of `node` in `format` over db.window; nothing when the node is no
// variable. Columns come from TimeToX of the window; the drawing area's rows
// are top = originY, bottom = originY + height - 1, middle = originY + height / 2.
std::optional<TraceShape> BuildShape(const SignalDatabase& db, int node, DisplayFormat format);

// The same shape into `shape`, whose storage is reused: a caller building many
// shapes in a row keeps one and allocates nothing once it has grown. False
// (and `shape` empty) where BuildShape gives nothing.
bool BuildShapeInto(const SignalDatabase& db, int node, DisplayFormat format, TraceShape& shape);

// The same with the columns of db.window looked up in `grid`, which keeps
// what it works out for the next nets drawn in that window.
bool BuildShapeInto(const SignalDatabase& db, int node, DisplayFormat format, ColumnGrid& grid, TraceShape& shape);

// Bus record kind for a label: BusUnknown when its first n characters are all
// "X" ("x" in Binary), BusHighZ when all "Z" ("z"), else BusSegment. n is the
// hex digit count ((width + 3) / 4), or width in Binary; a width without digits
// and a label shorter than n always give BusSegment.
ShapeKind BusKind(const std::string& label, int width, DisplayFormat format);
