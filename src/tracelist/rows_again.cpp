/*
 * Walks the old rows in order and resolves each net's dotted name through one NetLookup; a net row
 * may yield none, one or several new rows.
 */
#include "tracelist/rows_again.h"

#include <string>

#include "tracelist/net_lookup.h"

ConfigReadResult FindRowsAgain(const std::vector<TraceEntry>& previous, const SignalDatabase& db, TraceList& traces)
{
    ConfigReadResult result;
    result.opened = true;
    NetLookup lookup(db);
    const int before = traces.GetCount();
    for (const TraceEntry& row : previous) {
        if (row.kind == TraceKind::Comment) {
            traces.AppendComment(row.name);
            continue;
        }
        const NetMatch match = lookup.Find(row.scopePath + "." + row.name);
        for (const int node : match.nets) {
            traces.Append(node, match.rest, match.scopePath);
            traces.SetFormat(traces.GetCount() - 1, row.format);
        }
        if (match.nets.empty())
            ++result.netsNotFound;
    }
    // Taken as a difference, since `traces` may hold rows already: 3 before and 5 after give 2,
    // comments included.
    result.rowsAdded = traces.GetCount() - before;
    return result;
}
