#pragma once
// Browsing state over the hierarchy: the entered scopes, the dotted path of
// their names, two independent enumerations (modules and nets) and their
// wildcard filters. Its operations are members of SignalDatabase.
#include <cstddef>
#include <string>
#include <vector>

struct ScopeCursor {
    std::vector<int> levels{0};  // head node of the list shown at each level; -1 for empty
    bool topSorted = false;
    int depth = 0;
    int modulePos = 0;
    int netPos = 0;
    std::string path;
    std::string moduleFilter;
    std::string netFilter;
    int lastModule = -1;
    int lastNet = -1;

    // Length of `path` before the scope of each level above the top was
    // entered, so leaving a scope whose own name contains "." restores the
    // path exactly.
    std::vector<std::size_t> pathLengths;
};
