#pragma once
// A display list carried over to a design read again (the same dump after
// another simulation run): every row found anew by its dotted name, as a .do
// file holding the list would be read.
#include <vector>

#include "tracelist/config_file.h"
#include "tracelist/trace_list.h"

class SignalDatabase;

// Appends to `traces` the rows of `previous` as found in `db`: comments as
// they were, nets by their scope path and name with their formats, every net
// of that name (as a .do line finds them). Nets the design no longer has are
// left out and counted in `netsNotFound`. `opened` is always true.
ConfigReadResult FindRowsAgain(const std::vector<TraceEntry>& previous, const SignalDatabase& db, TraceList& traces);
