#pragma once
// What quorlin-inspect prints about a loaded database: the load summary, the
// hierarchy, and the value of a net at a time.
#include <cstdint>
#include <ostream>
#include <string>

#include "database/signal_database.h"
#include "waveform/display_format.h"

// Value changes held by every record together.
int64_t TotalTransitions(const SignalDatabase& db);

// "name: value" lines: nodes, records, transitions, last time, timescale,
// bytes and seconds (the time the load took).
void PrintSummary(const SignalDatabase& db, double seconds, std::ostream& out);

// Every node in file order, two blanks of indent per level: a scope as
// "name module" or "name task", a variable as "name variable width".
void PrintTree(const SignalDatabase& db, std::ostream& out);

// The text the value labels show for `node` at time t: the value of the
// change that governs t; empty when the net never changes.
std::string LabelValueAt(const SignalDatabase& db, int node, int64_t t, DisplayFormat format);
