#pragma once
// What a left click on a row name does to the selection of a list.
class TraceList;

// Ctrl (with or without Shift) toggles the row. Shift extends from the
// nearest selected row above, else the nearest below, else selects the row
// alone; rows outside the range keep their flags. A plain click leaves the
// row as the only selected one. Returns false, changing nothing, when the
// row is outside the list.
bool ApplySelectionClick(TraceList& traces, int row, bool ctrl, bool shift);
