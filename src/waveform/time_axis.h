#pragma once
// The time axis of the wave area: the visible range from last time, scroll
// position and zoom; time <-> column mappings; times written with their unit.
#include <cstdint>
#include <string>
#include <string_view>

#include "database/time_window.h"

// Maps times to columns of one TimeWindow. Build it once, map many times.
class TimeToX {
public:
    explicit TimeToX(const TimeWindow& window);
    int operator()(int64_t t) const;
    // (private state chosen by the implementation)
};

struct VisibleSpan {
    int64_t start = 0;
    int64_t span = 0;
    int64_t end() const { return start + span; }
};

// Visible range for last time L, time scroll position P (ten-thousandths of L,
// possibly fractional) and zoom Z.
VisibleSpan VisibleRange(int64_t lastTime, double scrollPos, float zoom);

// Column of t inside a wave area `areaWidth` pixels wide, or -1 outside the range.
int CursorColumn(int64_t t, const VisibleSpan& range, int areaWidth);

// Time under column x of the wave area, counted from its left edge.
int64_t ColumnToTime(int x, const VisibleSpan& range, int areaWidth);

// Text of time t in the units of `timescale` ("1ns", "10ps", "1 fs", ...).
std::string FormatTime(int64_t t, std::string_view timescale);
