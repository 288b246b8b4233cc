/*
 * Turns one net's stored changes into drawable records for the database's current window. A 1-bit
 * net becomes level lines interrupted by z and x runs; a wider net becomes one segment per change,
 * labelled where there is room. Opening a record closes the one before it at the same column, so
 * records follow each other in time order, and the last one is closed at the window's right edge.
 */
#pragma once
// The shape of a net built literally: every visited transition gives its own
// primitives, found by a plain scan. The reference the compact shapes are
// compared with, record for record and pixel for pixel.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "database/signal_database.h"
#include "waveform/time_axis.h"
#include "waveform/trace_shape.h"
#include "waveform/value_format.h"

inline std::optional<TraceShape> LiteralShape(const SignalDatabase& db, int node, DisplayFormat format)
{
    // The range test must come first because it guards the index into nodes. A null result means
    // there is no variable here, while a variable without changes gives an empty shape.
    if (node < 0 || node >= db.GetNodeCount() || db.nodes[node].kind != NodeVariable)
        return std::nullopt;
    const int recordIndex = db.nodes[node].record;
    const SignalRecord& record = db.records[recordIndex];
    const TimeWindow& w = db.window;
    const int top = w.originY;
    const int bottom = w.originY + w.height - 1;
    const int middle = w.originY + w.height / 2;
    const int right = w.originX + w.width;
    const TimeToX toX(w);
    const int count = record.transitionCount();

    TraceShape shape;
    if (count == 0)
        return shape;
    int first = 0;
    // The value at the window's start was set by the last change at or before it. With changes at
    // 0, 10, 10 and 30 and a start of 10, the scan stops at index 3 and steps back to 2, the later
    // change at 10.
    while (first < count && db.TransitionTime(record, first) <= w.startTime)
        ++first;
    first = first == 0 ? 0 : first - 1;
    auto& records = shape.records;
    auto startRecord = [&](ShapeKind kind, int x) {
        // A record closed by a successor gets bottom as y2 whatever its kind; a z record that ends
        // the shape gets middle instead.
        if (!records.empty()) {
            records.back().x2 = x;
            records.back().y2 = bottom;
        }
        records.emplace_back();
        records.back().kind = kind;
    };

    if (record.width == 1) {
        enum { None, Level, HighZ, Unknown } state = None;
        std::vector<uint8_t> scratch;
        int level = 0;
        for (int i = first; i < count && db.TransitionTime(record, i) <= w.endTime; ++i) {
            const int x = toX(db.TransitionTime(record, i));
            const int c = record.ValueAt(static_cast<size_t>(i), scratch).Cell(0);
            if (c == 3 || c == 2) {
                // A repeated z or x extends the open run, so no new record starts.
                if (state == (c == 3 ? HighZ : Unknown))
                    continue;
                if (state == Level)
                    records.back().points.push_back({x, level});
                startRecord(c == 3 ? ShapeKind::HighZRun : ShapeKind::UnknownRun, x);
                records.back().x1 = x;
                records.back().y1 = c == 3 ? middle : top;
                state = c == 3 ? HighZ : Unknown;
                continue;
            }
            // Read before state is overwritten: a level that follows z starts with a vertical edge
            // from the middle row.
            const bool wasHighZ = state == HighZ;
            if (state != Level) {
                startRecord(ShapeKind::LevelLine, x);
                state = Level;
            }
            const int row = c == 1 ? top : bottom;
            auto& points = records.back().points;
            // A repeated level still adds two points, equal ones, because nothing is merged here.
            if (!points.empty()) {
                points.push_back({x, points.back().y});
                points.push_back({x, row});
            } else if (wasHighZ) {
                points.push_back({x, middle});
                points.push_back({x, row});
            } else {
                points.push_back({x, row});
            }
            level = row;
        }
        if (!records.empty()) {
            ShapeRecord& last = records.back();
            if (state == Level) {
                last.points.push_back({right, level});
            } else {
                last.x2 = right;
                last.y2 = state == HighZ ? middle : bottom;
            }
        }
        return shape;
    }

    for (int i = first; i < count && db.TransitionTime(record, i) <= w.endTime; ++i) {
        const int x = toX(db.TransitionTime(record, i));
        // The last change has no successor, so its assumed width of 1000 columns makes sure it is
        // labelled.
        const int nx = i + 1 < count ? toX(db.TransitionTime(record, i + 1)) : x + 1000;
        std::string label;
        if (nx - x > 5)
            FormatValue(db, recordIndex, i, format, true, label);
        const bool binary = format == DisplayFormat::Binary;
        const size_t n = binary ? record.width : (record.width + 3) / 4;
        ShapeKind kind = ShapeKind::BusSegment;
        // The kind is read from the label, so a segment of 5 columns or less stays a plain
        // BusSegment even when its value is all x. A 5-bit net has (5 + 3) / 4 = 2 hex digits and
        // is unknown when the label starts with "XX". Without n >= 1, an empty head would match as
        // unknown.
        if (n >= 1 && label.size() >= n) {
            const std::string head = label.substr(0, n);
            if (head == std::string(n, binary ? 'x' : 'X'))
                kind = ShapeKind::BusUnknown;
            else if (head == std::string(n, binary ? 'z' : 'Z'))
                kind = ShapeKind::BusHighZ;
        }
        startRecord(kind, x);
        records.back().x1 = x;
        records.back().y1 = top;
        records.back().label = label;
    }
    if (!records.empty()) {
        records.back().x2 = right;
        records.back().y2 = records.back().kind == ShapeKind::BusHighZ ? middle : bottom;
    }
    return shape;
}

// Readable records in test failures.
inline void PrintTo(const ShapeRecord& r, std::ostream* os)
{
    *os << "{kind " << static_cast<int>(r.kind) << " x1 " << r.x1 << " y1 " << r.y1 << " x2 " << r.x2 << " y2 "
        << r.y2;
    if (!r.points.empty()) {
        *os << " points";
        for (const ShapePoint& p : r.points)
            *os << " (" << p.x << "," << p.y << ")";
    }
    if (!r.label.empty())
        *os << " label " << r.label;
    *os << "}";
}
