#include "waveform/column_grid.h"

#include <algorithm>

#include "database/gallop_search.h"
#include "database/signal_database.h"

namespace {

constexpr int kMostColumnsKept = 1 << 20;  // a wider area works its entries out each time

bool SameWindow(const TimeWindow& a, const TimeWindow& b)
{
    return a.startTime == b.startTime && a.endTime == b.endTime && a.originX == b.originX && a.width == b.width;
}

}  // namespace

void ColumnGrid::Prepare(const SignalDatabase& db)
{
    if (db_ == &db && SameWindow(window_, db.window) && timeCount_ == db.times.size() && !entries_.empty())
        return;
    db_ = &db;
    window_ = db.window;
    timeCount_ = db.times.size();
    toX_ = TimeToX(window_);
    // A column before the area holds the window's start at most; the entries
    // run from there to the area's right edge.
    firstColumn_ = window_.originX - 1;
    const int columns = std::clamp(window_.width, 0, kMostColumnsKept) + 2;
    entries_.assign(static_cast<size_t>(columns), -1);
}

void ColumnGrid::Clear()
{
    db_ = nullptr;
    entries_.clear();
}

int ColumnGrid::Column(uint32_t timeIndex) const
{
    return toX_(db_->times[timeIndex]);
}

uint32_t ColumnGrid::FirstIndexBeyond(int column, uint32_t from)
{
    const int64_t slot = int64_t{column} - firstColumn_;
    if (slot < 0 || slot >= static_cast<int64_t>(entries_.size()))
        return FindFirstIndexBeyond(column, from);
    int64_t& entry = entries_[static_cast<size_t>(slot)];
    if (entry < 0)
        entry = FindFirstIndexBeyond(column, from);
    return static_cast<uint32_t>(entry);
}

// The first index whose time is at least the column's end: searched from
// `from` on, first where the distance the last search found predicts, or,
// where `from` lies beyond already, among the indices up to it.
uint32_t ColumnGrid::FindFirstIndexBeyond(int column, uint32_t from)
{
    const std::vector<int64_t>& times = db_->times;
    const size_t count = times.size();
    const std::optional<int64_t> beyond = toX_.FirstTimeBeyond(column);
    if (!beyond)
        return static_cast<uint32_t>(count);
    auto before = [&](int64_t t) { return t < *beyond; };
    if (from >= count || !before(times[from]))
        return static_cast<uint32_t>(std::partition_point(times.begin(), times.begin() + std::min<size_t>(from, count), before) -
                                     times.begin());
    const size_t found = static_cast<size_t>(GallopSearch(int64_t{from} + 1, static_cast<int64_t>(count),
                                                          int64_t{from} + lastStep_,
                                                          [&](int64_t k) { return before(times[k]); }));
    lastStep_ = static_cast<uint32_t>(std::min<size_t>(found - from, UINT32_MAX));
    // The next column's search, for the net that meets it first, probes
    // about as far on: that time is asked for now.
    __builtin_prefetch(times.data() + std::min(found + lastStep_, count - 1));
    return static_cast<uint32_t>(found);
}
