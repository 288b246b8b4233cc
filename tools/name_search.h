#pragma once
// Finds a net by its dotted name the way the configuration reader does:
// from the top, entering one scope per dotted component, then comparing the
// nets of the last scope exactly with the last component. A last component
// without its bit range ("count" for "count[7:0]") also finds the net when
// exactly one net of that scope is that name followed by a bracketed range.
#include <string>
#include <string_view>

#include "database/signal_database.h"

struct NetSearch {
    enum class Status { Found, Unknown, Ambiguous };
    Status status = Status::Unknown;
    int node = -1;        // the net's HierNode when found
    std::string problem;  // why it was not found, for the user
};

// Moves the database's cursor and clears its filters.
NetSearch FindNetByName(SignalDatabase& db, std::string_view dottedName);

// True when `candidate` is `name` followed by a bit range such as "[7:0]"
// (or word and range, "[3][7:0]").
bool IsNameWithRange(std::string_view candidate, std::string_view name);
