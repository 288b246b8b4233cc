/*
 * Converts pointer pixels to rows, decides whether a divider follows the pointer, and builds a
 * row's status text. Nothing is kept between calls: scroll offset, edges and the last x come from
 * the caller.
 */
#include "ui/wave/pointer_rules.h"

#include <algorithm>

#include "tracelist/trace_list.h"

namespace {
constexpr int kRowTopMargin = 5;
constexpr int kDividerMargin = 10;
}  // namespace

int RowAtOffset(int vOffset, int y, int rowHeight)
{
    if (rowHeight <= 0)
        return -1;
    // With vOffset 24, y 17 and rows 12 pixels high this is 36 / 12, row 3.
    return (vOffset + y - kRowTopMargin) / rowHeight;
}

int InsertPointAboveRowAt(int vOffset, int y, int tracesTop, int rowHeight, int rowCount)
{
    if (rowHeight <= 0)
        return 0;
    const int row = (vOffset + y - tracesTop) / rowHeight;
    // std::clamp needs its upper bound to be no less than the lower, hence the max for a negative
    // rowCount.
    return std::clamp(row, 0, std::max(rowCount, 0));
}

bool NamesDividerFollows(int x, int namesLeft, int waveLeft, int lastX)
{
    // With namesLeft 0 and waveLeft 250, x may run from 11 to 239.
    return namesLeft + kDividerMargin < x && x < waveLeft - kDividerMargin && x != lastX;
}

bool ValuesDividerFollows(int x, int valuesLeft, int waveRight, int lastX)
{
    return valuesLeft + kDividerMargin < x && x < waveRight - kDividerMargin && x != lastX;
}

std::string RowStatusText(const TraceList& traces, int row)
{
    if (row < 0 || row >= traces.GetCount())
        return {};
    const char* scope = traces.GetScopePath(row);
    const char* name = traces.GetName(row);
    // A null pointer must not reach std::string, so a missing scope or name counts as empty text.
    return std::string(scope ? scope : "") + "." + (name ? name : "");
}
