/*
 * Computes the selector's layout from the client size: a fixed left part for the chosen list and a
 * right column with modules above nets. ComputeSelectorGeometry stores plain numbers, from which
 * the rectangle methods and the hit test both work, so a changed margin may have to be changed in
 * each. The stored sizes may be negative; only the rectangles are clamped.
 */
#include "ui/selector/selector_geometry.h"

#include <algorithm>

namespace {

// Edges with the right and bottom pulled back so the size is never negative.
EdgeRect Clamped(int left, int top, int right, int bottom)
{
    return EdgeRect{left, top, std::max(left, right), std::max(top, bottom)};
}

}  // namespace

SelectorGeometry ComputeSelectorGeometry(int width, int height)
{
    SelectorGeometry g;
    // The column starts at 300, which leaves 4 pixels free at the right edge.
    g.rightWidth = width - 304;
    g.columnX = 300;
    g.hBarHeight = 20;
    g.vBarWidth = 18;
    // 122 is the height taken by everything but the two panes. At height 722 the remaining 600
    // split into 200 and 400; the net pane then runs from 294 to 694, 2 pixels above the bar at
    // 696.
    g.moduleHeight = (height - 122) / 3;
    // Subtracting instead of taking two thirds gives the net pane the rounding remainder, so no
    // pixel is lost.
    g.netHeight = (height - 122) - g.moduleHeight;
    g.moduleCaptionTop = 2;
    g.moduleTop = 32;
    g.netCaptionTop = g.moduleHeight + 64;
    g.netTop = g.moduleHeight + 94;
    g.bottomBarTop = height - 26;
    g.captionWidth = (3 * g.rightWidth) / 4;
    return g;
}

EdgeRect SelectorGeometry::ChosenPane() const
{
    return Clamped(10, 10, columnX - vBarWidth - 12, bottomBarTop - 2);
}

EdgeRect SelectorGeometry::ListVBar() const
{
    // With the column at 300 and a bar 18 wide, the bar covers 272 to 290 and the chosen pane ends
    // at 270.
    return Clamped(columnX - vBarWidth - 10, 10, columnX - 10, bottomBarTop - 2);
}

EdgeRect SelectorGeometry::ListHBar() const
{
    return Clamped(10, bottomBarTop, columnX - 10, bottomBarTop + hBarHeight);
}

EdgeRect SelectorGeometry::ModuleCaption() const
{
    return Clamped(columnX, moduleCaptionTop, columnX + captionWidth, 30);
}

EdgeRect SelectorGeometry::ModuleFilter() const
{
    // Starts where the caption ends, so the two share the column without a gap: 525 and 175 pixels
    // of 700.
    return Clamped(columnX + captionWidth, moduleCaptionTop, columnX + rightWidth, 30);
}

EdgeRect SelectorGeometry::ModulePane() const
{
    return Clamped(columnX, moduleTop, columnX + rightWidth, moduleTop + moduleHeight);
}

EdgeRect SelectorGeometry::ModuleHBar() const
{
    return Clamped(columnX, moduleHeight + 34, columnX + rightWidth, moduleHeight + 34 + hBarHeight);
}

EdgeRect SelectorGeometry::NetCaption() const
{
    return Clamped(columnX, netCaptionTop, columnX + captionWidth, netCaptionTop + 28);
}

EdgeRect SelectorGeometry::NetFilter() const
{
    return Clamped(columnX + captionWidth, netCaptionTop, columnX + rightWidth, netCaptionTop + 28);
}

EdgeRect SelectorGeometry::NetPane() const
{
    return Clamped(columnX, netTop, columnX + rightWidth, netTop + netHeight);
}

EdgeRect SelectorGeometry::NetHBar() const
{
    return Clamped(columnX, bottomBarTop, columnX + rightWidth, bottomBarTop + hBarHeight);
}

SelectorPane SelectorPaneAt(const SelectorGeometry& g, int x, int y)
{
    // Uses the unclamped numbers, so a column of negative width holds no point.
    const bool inRightColumn = x >= g.columnX && x <= g.columnX + g.rightWidth;
    if (inRightColumn && y >= g.moduleTop && y <= g.moduleTop + g.moduleHeight)
        return PaneModules;
    if (inRightColumn && y >= g.netTop && y <= g.netTop + g.netHeight)
        return PaneNets;
    // The same edges as ChosenPane, but here the right and bottom ones count as inside.
    if (x >= 10 && x <= g.columnX - g.vBarWidth - 12 && y >= 10 && y <= g.bottomBarTop - 2)
        return PaneChosen;
    return PaneNone;
}
