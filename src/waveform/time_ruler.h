#pragma once
// Tick marks of a time ruler over the wave area: times at steps of 1, 2 or 5
// times a power of ten, about every 100 pixels, labelled in the unit that
// FormatTime picks for the visible span, so every label of one ruler reads in
// the same unit and the span is readable at a glance.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "waveform/time_axis.h"

struct RulerTick {
    int column = 0;  // from the wave area's left edge, as CursorColumn gives it
    int64_t time = 0;
    std::string text;
    bool operator==(const RulerTick&) const = default;
};

// Ticks never come closer than this many pixels; the step chosen is the
// smallest 1-2-5 step that keeps them so far apart, so they fall between this
// and two and a half times it.
inline constexpr int kRulerMinSpacing = 70;

// The time between ticks for `span` time units over `areaWidth` pixels: the
// smallest 1, 2 or 5 times a power of ten (at least 1) whose ticks lie at
// least kRulerMinSpacing pixels apart; 0 when the span or width is not
// positive.
int64_t RulerStep(int64_t span, int areaWidth);

// Every multiple of RulerStep inside the visible range, left to right.
std::vector<RulerTick> RulerTicks(const VisibleSpan& range, int areaWidth, std::string_view timescale);
