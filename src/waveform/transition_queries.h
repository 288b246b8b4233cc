#pragma once
// Read-only questions about one net at one time: its value, the edge near a
// time (in pixels of the database's TimeWindow), and its next/previous change.
// A net's transitions ascend in time, so every search is a binary search;
// several transitions may share one time.
#include <cstdint>
#include <string>

#include "waveform/display_format.h"

class SignalDatabase;
struct SignalRecord;

// Index of the first transition of `record` whose time is strictly after t;
// the transition count when there is none.
int FirstTransitionAfter(const SignalDatabase& db, const SignalRecord& record, int64_t t);

// Index of the transition that governs time t: the last one at or before t,
// the last one if none is after t, 0 if t lies before the first. -1 if none.
int GoverningTransition(const SignalDatabase& db, const SignalRecord& record, int64_t t);

// Panel-form text of the value of `node` at t; empty when it has no changes
// (or is no variable).
void ValueAtTime(const SignalDatabase& db, int node, int64_t t, DisplayFormat format,
                 std::string& out);

// t moved onto the nearer edge of `node` when that edge lies less than 5
// columns of db.window away (a tie goes to the earlier edge); else t.
int64_t SnapToEdge(const SignalDatabase& db, int node, int64_t t);

// Time of the first transition strictly after t; db.window.endTime if none.
int64_t NextTransition(const SignalDatabase& db, int node, int64_t t);

// Time of the last transition strictly before t; db.window.startTime if none.
int64_t PreviousTransition(const SignalDatabase& db, int node, int64_t t);
