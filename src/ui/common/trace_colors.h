#pragma once
// The colours in which both windows draw their lists of traces.
#include <QColor>

inline const QColor kTraceTextColor{255, 255, 255};    // names, values and labels
inline const QColor kSelectedTraceColor{255, 0, 255};  // selected rows
inline const QColor kInsertLineColor{255, 0, 0};       // the line where insertions go
