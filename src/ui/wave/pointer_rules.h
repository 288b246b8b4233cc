#pragma once
// Where the pointer is, in rows of the wave view: the row under a point, the
// insertion point of a right click, the limits of the divider drags and the
// status-bar text of a row. Rows are drawn from 5 pixels below the top of
// their column; vOffset is the vertical scroll offset in pixels.
#include <string>

class TraceList;

// Row under y (relative to the top of the column), or -1 when rowHeight is
// not positive. Division truncates toward zero, so the 5 pixels above the
// first row still count as row 0. The result may lie outside the list.
int RowAtOffset(int vOffset, int y, int rowHeight);

// Insertion point of a right click at view y: the row whose top edge is
// nearest above, at most rowCount (after the last row), never negative.
int InsertPointAboveRowAt(int vOffset, int y, int tracesTop, int rowHeight, int rowCount);

// Whether the names/values divider follows the pointer to x: strictly more
// than 10 pixels inside the names column's left edge and the wave area's
// left edge, and not where it already is.
bool NamesDividerFollows(int x, int namesLeft, int waveLeft, int lastX);

// Likewise for the values/wave divider, between the values column's left edge
// and the wave area's right edge.
bool ValuesDividerFollows(int x, int valuesLeft, int waveRight, int lastX);

// "scope.name" of a row ("." and the text for a comment), or empty text when
// the row is outside the list.
std::string RowStatusText(const TraceList& traces, int row);
