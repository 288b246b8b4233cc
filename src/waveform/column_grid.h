#pragma once
// Where the columns of the database's TimeWindow begin in its table of times:
// for a column, the first entry of SignalDatabase::times that maps beyond it.
// Every record's changes hold indices into that one table, so a walk finds
// the end of a column by comparing a record's time indices with the grid's,
// without reading the times. Entries are worked out when first asked for and
// serve every net drawn in the same window, as one redraw draws them all.
//
// The entries are exact where the times never fall, as a file's do (the
// queries rely on that order too); elsewhere they are some consistent cut
// that keeps every walk inside its record.
#include <cstdint>
#include <vector>

#include "database/time_window.h"
#include "waveform/time_axis.h"

class SignalDatabase;

class ColumnGrid {
public:
    // Makes the grid that of db's window and times, forgetting the entries
    // of another window or of a table of another size.
    void Prepare(const SignalDatabase& db);
    // Forgets every entry: the database's changes were replaced.
    void Clear();

    // Column of the time at index `timeIndex`.
    int Column(uint32_t timeIndex) const;
    // The first time index whose time maps beyond `column`; `from` is where
    // the search starts, best the index of a time in `column` or before it.
    uint32_t FirstIndexBeyond(int column, uint32_t from);

private:
    uint32_t FindFirstIndexBeyond(int column, uint32_t from);

    const SignalDatabase* db_ = nullptr;
    TimeWindow window_;
    size_t timeCount_ = 0;
    TimeToX toX_{TimeWindow{}};
    int firstColumn_ = 0;            // column of entries_[0]
    std::vector<int64_t> entries_;  // -1 until worked out
    uint32_t lastStep_ = 1;          // how far the last entry worked out lay from its hint
};
