#pragma once
// The scroll model shared by all eight scroll bars of both windows. A bar has
// the range 0 .. 9999; its page is the visible share of the content in
// ten-thousandths (10000 when everything fits); positions stay within
// 0 .. 10000 - page; an area's pixel offset is position times scale.
#include <optional>

inline constexpr int kScrollUnits = 10000;
inline constexpr int kScrollLineStep = 200;

struct ScrollMeasure {
    int page = kScrollUnits;
    float scale = 1.0f;  // pixels per scroll unit
    bool operator==(const ScrollMeasure&) const = default;
};

// Page and scale for `content` pixels shown in `visible` pixels. The page is
// 10000 while the content is smaller than the visible size, and never leaves
// 0 .. 10000 (a visible size of 0 or less gives page 0).
ScrollMeasure MeasureScroll(int visible, int content);

// The user's action on a bar, as far as the program handles it.
enum class ScrollAction { LineBack, LineForward, PageBack, PageForward, Track, Ignored };

// `position` kept within 0 .. 10000 - page (0 when the page exceeds 10000).
double ClampScroll(double position, double page);

// Where `action` moves a bar at `position` with `page`: a line step of
// `lineStep`, a page step of `page`, or the thumb position `thumb` while it is
// dragged; clamped. Nothing for an ignored action.
std::optional<double> ScrollTarget(ScrollAction action, double position, double page,
                                   double lineStep, double thumb);

// The time bar's arrows move a tenth of the page: whole units as long as that
// is at least one, the exact tenth below that so deep zooms still move.
double TimeLineStep(double page);

// Pixel offset of an area: position times scale, truncated toward zero.
int ScrollOffset(double position, float scale);

// Where the bars of the two windows differ.
enum class ScrollKind {
    Area,  // the wave view's names, values and vertical bars
    Time,  // the wave view's time bar: arrows move a tenth of the page
    Pane,  // the selector's bars: no offset while the content fits, whatever the position
};

// The state of one scroll bar. Positions and pages are fractional for the
// time bar (deep zooms keep their exact start) and whole for all others.
struct ScrollState {
    ScrollKind kind = ScrollKind::Area;
    double pos = 0;
    double page = kScrollUnits;
    float scale = 1.0f;  // pixels per scroll unit

    // Page and scale for `content` pixels seen through `visible` pixels. The
    // position is kept, even where it now lies past the end, until the next
    // scroll action brings it back.
    void Measure(int visible, int content);
    // Pixel offset of the content.
    int Offset() const;
    // Units an arrow click moves.
    double LineStep() const;
    // Applies the user's action, `thumb` being the dragged thumb's position;
    // true when the position changed.
    bool Scroll(ScrollAction action, double thumb);
    // Moves the position by `units` (the wheel), clamped; true when it changed.
    bool ScrollBy(double units);
};
