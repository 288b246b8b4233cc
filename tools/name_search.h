#pragma once
// Finds the one net a dotted name on the command line means, the way the
// configuration reader finds nets (names with "." in them included). A last
// component without its bit range ("count" for "count[7:0]") also finds the
// net when no net has that exact name.
#include <string>
#include <string_view>

#include "tracelist/net_lookup.h"

struct NetSearch {
    enum class Status { Found, Unknown, Ambiguous };
    Status status = Status::Unknown;
    int node = -1;        // the net's HierNode when found
    std::string problem;  // why it was not found, for the user
};

NetSearch FindNetByName(NetLookup& lookup, std::string_view dottedName);
