// Reading the changes of the nets that are needed from a dump that is read on
// demand.
#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "database/signal_database.h"

namespace {

// Gives back a table's spare room when it is more than an eighth of the table.
template <typename Table>
void TrimSpare(Table& table)
{
    if (table.capacity() - table.size() > table.size() / 8)
        table.shrink_to_fit();
}

}  // namespace

int SignalDatabase::LoadChanges(const std::vector<int>& nodeList)
{
    if (changeSource == nullptr)
        return 0;
    std::vector<int> wanted;
    for (const int node : nodeList) {
        if (node < 0 || node >= GetNodeCount() || nodes[node].kind != NodeVariable)
            continue;
        const int record = nodes[node].record;
        if (record >= 0 && record < static_cast<int>(records.size()) && !changeSource->HasChanges(record))
            wanted.push_back(record);
    }
    if (wanted.empty())
        return 0;
    // Aliases name one record several times.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    message.clear();
    const int result = changeSource->ReadChanges(*this, wanted);
    // The tables grew ahead of need while the pass appended; what stays
    // shown keeps little more than what it fills (trimming a table copies
    // it, which a table the pass sized well is spared).
    for (const int record : wanted)
        records[record].Trim();
    TrimSpare(times);
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    return result;
}
