/*
 * Resolves a dotted name to one node by asking the lookup for the exact name first and, if that
 * finds no net, for the name without its bit range. The last match decides the outcome: no nets,
 * nets on different records, or nets that share one record. Both failures become a sentence for
 * the user, built from the part of the name the lookup left over.
 */
#include "name_search.h"

#include <utility>
#include <vector>

#include "database/signal_database.h"

namespace {

std::string ScopeText(const NetMatch& match)
{
    return match.scopes.empty() ? std::string("the top level") : "scope " + match.scopePath;
}

std::string JoinNames(const SignalDatabase& db, const std::vector<int>& nodes)
{
    std::string text;
    for (int node : nodes) {
        if (!text.empty())
            text += ", ";
        text += db.nodes[node].name;
    }
    return text;
}

// Aliases (one identifier code declared twice in a scope) are one signal.
bool SameSignal(const SignalDatabase& db, const std::vector<int>& nodes)
{
    // An empty list would count as one signal, so the caller has to rule it out first.
    for (int node : nodes) {
        if (db.nodes[node].record != db.nodes[nodes.front()].record)
            return false;
    }
    return true;
}

NetSearch Failed(NetSearch::Status status, std::string problem)
{
    return NetSearch{status, -1, std::move(problem)};
}

}  // namespace

NetSearch FindNetByName(NetLookup& lookup, std::string_view dottedName)
{
    NetMatch match = lookup.Find(dottedName, NetNaming::Exact);
    if (match.nets.empty())
        match = lookup.Find(dottedName, NetNaming::WithBitRange);
    // When both lookups fail, match holds the second one's result, so the messages describe where
    // that one stopped.
    const std::string& rest = match.rest;
    if (match.nets.empty()) {
        // What was left where the name stopped: a scope that is not there,
        // or a net.
        const std::size_t dot = rest.find('.');
        // A rest of "alu.count" blames the scope 'alu', while a plain "count" blames the net.
        if (dot != std::string::npos) {
            return Failed(NetSearch::Status::Unknown,
                          "no scope '" + rest.substr(0, dot) + "' in " + ScopeText(match));
        }
        return Failed(NetSearch::Status::Unknown, "no net '" + rest + "' in " + ScopeText(match));
    }
    const SignalDatabase& db = lookup.Database();
    if (!SameSignal(db, match.nets)) {
        return Failed(NetSearch::Status::Ambiguous, "'" + rest + "' in " + ScopeText(match) +
                                                        " could be " + JoinNames(db, match.nets));
    }
    // Aliases share a record, so the first node stands for them all.
    return NetSearch{NetSearch::Status::Found, match.nets.front(), {}};
}
