/*
 * Turns a node and a time into a transition index, then that index into a value text or an edge
 * time. The functions that take a node resolve it to its record first, and without one they return
 * an empty text, the given time or a window bound. Two searches differ only in whether they pass
 * transitions exactly at t, so stepping forward or back from an edge leaves that edge.
 */
#include "waveform/transition_queries.h"

#include "database/signal_database.h"
#include "waveform/time_axis.h"
#include "waveform/value_format.h"

namespace {

constexpr int kSnapColumns = 5;
constexpr int kNoNextEdgeColumn = 268435455;  // a missing next edge counts as far right
constexpr int kNoPreviousEdgeColumn = 0;      // and a missing previous one as the left border

// The record of a variable node; null for scopes and bad indices.
const SignalRecord* RecordOf(const SignalDatabase& db, int node)
{
    if (node < 0 || node >= db.GetNodeCount())
        return nullptr;
    const HierNode& n = db.nodes[node];
    if (n.kind != NodeVariable || n.record < 0 || n.record >= static_cast<int>(db.records.size()))
        return nullptr;
    return &db.records[n.record];
}

// Index of the first transition whose time is at or after t.
int FirstTransitionAtOrAfter(const SignalDatabase& db, const SignalRecord& record, int64_t t)
{
    // Below lo all times are before t, and from hi on none is. For times 10, 20, 20, 30 and t = 20
    // this gives 1, where FirstTransitionAfter gives 3.
    int lo = 0;
    int hi = record.transitionCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (db.TransitionTime(record, mid) < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

}  // namespace

int FirstTransitionAfter(const SignalDatabase& db, const SignalRecord& record, int64_t t)
{
    int lo = 0;
    int hi = record.transitionCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (db.TransitionTime(record, mid) <= t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int GoverningTransition(const SignalDatabase& db, const SignalRecord& record, int64_t t)
{
    if (record.transitionCount() == 0)
        return -1;
    const int after = FirstTransitionAfter(db, record, t);
    // Of several transitions at one time the last governs: with times 10, 20, 20, 30 and t = 20,
    // after is 3 and the result 2.
    return after > 0 ? after - 1 : 0;
}

void ValueAtTime(const SignalDatabase& db, int node, int64_t t, DisplayFormat format,
                 std::string& out)
{
    out.clear();
    const SignalRecord* record = RecordOf(db, node);
    if (!record || record->transitionCount() == 0)
        return;
    // The count was checked above, so this is never -1, which FormatValue could not take as an
    // index.
    const int governing = GoverningTransition(db, *record, t);
    FormatValue(db, db.nodes[node].record, governing, format, false, out);
}

int64_t SnapToEdge(const SignalDatabase& db, int node, int64_t t)
{
    const SignalRecord* record = RecordOf(db, node);
    if (!record || record->transitionCount() == 0)
        return t;
    const int next = FirstTransitionAfter(db, *record, t);
    const bool hasNext = next < record->transitionCount();
    const bool hasPrevious = next > 0;
    const TimeToX toX(db.window);
    const int64_t o = toX(t);
    const int64_t n = hasNext ? toX(db.TransitionTime(*record, next)) : kNoNextEdgeColumn;
    const int64_t p = hasPrevious ? toX(db.TransitionTime(*record, next - 1)) : kNoPreviousEdgeColumn;
    const int64_t dn = n - o;
    const int64_t dp = o - p;
    // Distances are in columns, so snapping depends on the zoom. With o = 100, n = 103 and p = 98,
    // dn is 3 and dp is 2, and the previous edge wins.
    if (dn < dp)
        return dn < kSnapColumns && hasNext ? db.TransitionTime(*record, next) : t;
    return dp < kSnapColumns && hasPrevious ? db.TransitionTime(*record, next - 1) : t;
}

int64_t NextTransition(const SignalDatabase& db, int node, int64_t t)
{
    const SignalRecord* record = RecordOf(db, node);
    if (!record)
        return db.window.endTime;
    const int next = FirstTransitionAfter(db, *record, t);
    // A record without transitions gives next = 0 and a count of 0, so it also ends here with
    // endTime.
    return next < record->transitionCount() ? db.TransitionTime(*record, next) : db.window.endTime;
}

int64_t PreviousTransition(const SignalDatabase& db, int node, int64_t t)
{
    const SignalRecord* record = RecordOf(db, node);
    if (!record)
        return db.window.startTime;
    const int atOrAfter = FirstTransitionAtOrAfter(db, *record, t);
    // The entry before atOrAfter is strictly earlier than t, even when several transitions share
    // t.
    return atOrAfter > 0 ? db.TransitionTime(*record, atOrAfter - 1) : db.window.startTime;
}
