#pragma once
// Pointer arithmetic and click rules of the selector's chosen list.
class TraceList;

// Row under a left click, `y` relative to the top of the pane's area (client
// y - 10), `offset` the list's vertical pixel offset. Truncates toward zero,
// so the 5-pixel margin above the first row still reaches row 0. May be
// negative or past the end; the caller checks.
int ChosenRowAt(int offset, int y, int rowHeight);

// Insert point chosen by a right click at client `y`: boundary i is taken from
// 10 pixels above its line to rowHeight - 10 below it, at most `count`.
int ChosenInsertPointAt(int offset, int y, int rowHeight, int count);

// A left click on `row`: Ctrl, or no Shift, toggles the row; Shift alone
// extends to the nearest selected row above, else the nearest below, else
// selects the row. No flag is cleared. False, changing nothing, for a row
// outside the list.
bool ApplyChosenClick(TraceList& list, int row, bool ctrl, bool shift);
