#pragma once
// The time axis of the wave area: the visible range from last time, scroll
// position and zoom; time <-> column mappings; times written with their unit.
//
// All mappings are exact rational arithmetic on the full 64-bit times, so they
// keep every column at deep zoom late in a long file, and they give the same
// columns as single-precision factors wherever those were exact.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "database/time_window.h"

// Columns are clamped to +-kColumnLimit, so that differences and sums of a few
// columns (edge distances, a bus label's "next column + 1000") stay in an int.
inline constexpr int kColumnLimit = 1 << 29;

// Maps times to columns of one TimeWindow: originX + (t - start) * width / span,
// rounded half up (a half adds before truncating toward zero). Build it once,
// map many times. A window of span 0 (or less) holds one instant: its start
// maps to originX, earlier times to -kColumnLimit and later ones to
// kColumnLimit. A negative width maps like a width of 0.
class TimeToX {
public:
    explicit TimeToX(const TimeWindow& window);
    int operator()(int64_t t) const;

    // The smallest time whose column is greater than `column`; none when no
    // time reaches past it. Lets a caller skip every time inside one column.
    std::optional<int64_t> FirstTimeBeyond(int column) const;

private:
    __int128 start_ = 0;
    __int128 span_ = 0;
    __int128 width_ = 0;
    __int128 originX_ = 0;
};

struct VisibleSpan {
    int64_t start = 0;
    int64_t span = 0;
    int64_t end() const { return start + span; }
};

// Visible range for last time L, time scroll position P (ten-thousandths of L,
// possibly fractional) and zoom Z: start = trunc(L * P * 0.0001f), span =
// trunc(L / Z), both exact for whole P (so L = 1000000, P = 5000 starts at
// 499999, as the single-precision constant makes it). Results saturate to the
// 64-bit range, start + span included; a zoom that is not a positive number
// shows the whole file.
VisibleSpan VisibleRange(int64_t lastTime, double scrollPos, float zoom);

// Column of t inside a wave area `areaWidth` pixels wide, 0 .. areaWidth, or -1
// when t lies outside the range. A range of span 0 puts its one instant at 0.
int CursorColumn(int64_t t, const VisibleSpan& range, int areaWidth);

// Time under column x of the wave area, counted from its left edge; the start
// of the range when the area has no width.
int64_t ColumnToTime(int x, const VisibleSpan& range, int areaWidth);

// Text of time t in the units of `timescale` ("1ns", "10ps", "1 fs", ...): the
// time times the timescale's number, moved up one unit per factor of 1000 of
// its magnitude, at most three units and never beyond seconds.
std::string FormatTime(int64_t t, std::string_view timescale);

// Text of t in the unit FormatTime picks for `reference`, written as FormatTime
// writes times in that unit: a whole number in the file's own unit, else three
// decimals. Lets the labels of a time ruler share the unit of its span.
std::string FormatTimeInUnitOf(int64_t t, int64_t reference, std::string_view timescale);
