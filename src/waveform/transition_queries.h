#pragma once
// Read-only questions about one net at one time: its value, the edge near a
// time (in pixels of the database's TimeWindow), and its next/previous change.
#include <cstdint>
#include <string>

#include "waveform/display_format.h"

class SignalDatabase;
struct SignalRecord;

// Index of the transition that governs time t: the last one at or before t,
// the last one if none is after t, 0 if t lies before the first. -1 if none.
int GoverningTransition(const SignalDatabase& db, const SignalRecord& record, int64_t t);

// Panel-form text of the value of `node` at t; empty when it has no changes.
void ValueAtTime(const SignalDatabase& db, int node, int64_t t, DisplayFormat format,
                 std::string& out);
int64_t SnapToEdge(const SignalDatabase& db, int node, int64_t t);
int64_t NextTransition(const SignalDatabase& db, int node, int64_t t);
int64_t PreviousTransition(const SignalDatabase& db, int node, int64_t t);
