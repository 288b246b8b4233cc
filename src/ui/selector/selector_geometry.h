#pragma once
// Where everything sits in the selector's client area for a given size, and
// which of its three panes a point falls in. Plain arithmetic, no widgets.

// A rectangle by its edges; right and bottom are exclusive.
struct EdgeRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const EdgeRect&) const = default;
};

// The numbers the resize handler stores. A client narrower than 304 pixels or
// lower than 122 leaves the right-hand column or its panes with negative
// sizes; the rectangles below are clamped so no control or fill gets one.
struct SelectorGeometry {
    int columnX = 0;        // x of the right-hand column (300 once laid out)
    int rightWidth = 1;     // width of the right-hand column (client width - 304)
    int hBarHeight = 0;
    int vBarWidth = 0;
    int moduleHeight = 0;
    int moduleCaptionTop = 0;
    int moduleTop = 0;
    int netCaptionTop = 0;
    int netHeight = 0;
    int netTop = 0;
    int bottomBarTop = 0;
    int captionWidth = 0;   // three quarters of the right-hand column: caption, then filter field

    EdgeRect ChosenPane() const;
    EdgeRect ListVBar() const;
    EdgeRect ListHBar() const;
    EdgeRect ModuleCaption() const;
    EdgeRect ModuleFilter() const;
    EdgeRect ModulePane() const;
    EdgeRect ModuleHBar() const;
    EdgeRect NetCaption() const;
    EdgeRect NetFilter() const;
    EdgeRect NetPane() const;
    EdgeRect NetHBar() const;

    // Visible extent of the chosen list's text.
    int ChosenVisibleWidth() const { return columnX - vBarWidth - 19; }
    int ChosenVisibleHeight() const { return bottomBarTop - 12; }
};

SelectorGeometry ComputeSelectorGeometry(int width, int height);

enum SelectorPane : int { PaneNone = 0, PaneModules = 1, PaneNets = 2, PaneChosen = 3 };

// The pane under a client point, bounds included on every side.
SelectorPane SelectorPaneAt(const SelectorGeometry& g, int x, int y);
