#include "name_search.h"

#include <utility>
#include <vector>

namespace {

std::string ScopeText(const SignalDatabase& db)
{
    return db.GetPath().empty() ? std::string("the top level") : "scope " + db.GetPath();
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
    for (int node : nodes) {
        if (db.nodes[node].record != db.nodes[nodes.front()].record)
            return false;
    }
    return true;
}

NetSearch Found(int node)
{
    return NetSearch{NetSearch::Status::Found, node, {}};
}

NetSearch Failed(NetSearch::Status status, std::string problem)
{
    return NetSearch{status, -1, std::move(problem)};
}

}  // namespace

bool IsNameWithRange(std::string_view candidate, std::string_view name)
{
    return candidate.size() > name.size() + 1 && candidate.starts_with(name) &&
           candidate[name.size()] == '[' && candidate.back() == ']';
}

NetSearch FindNetByName(SignalDatabase& db, std::string_view dottedName)
{
    // Filters typed elsewhere must not hide nets from a lookup by full name.
    db.SetModuleFilter("");
    db.SetNetFilter("");
    db.ResetToTop();

    size_t start = 0;
    for (size_t dot = dottedName.find('.'); dot != std::string_view::npos;
         dot = dottedName.find('.', start)) {
        const std::string_view scope = dottedName.substr(start, dot - start);
        // An empty first component is how configuration files write a net
        // declared outside every scope (".clk").
        const bool topLevelMark = scope.empty() && start == 0;
        if (!topLevelMark && db.EnterScope(scope) != 0) {
            return Failed(NetSearch::Status::Unknown,
                          "no scope '" + std::string(scope) + "' in " + ScopeText(db));
        }
        start = dot + 1;
    }
    const std::string_view net = dottedName.substr(start);

    std::vector<int> exact;
    std::vector<int> withRange;
    for (const char* name = db.FirstNet(); name; name = db.NextNet()) {
        if (net == name)
            exact.push_back(db.GetLastNet());
        else if (IsNameWithRange(name, net))
            withRange.push_back(db.GetLastNet());
    }

    const std::vector<int>& matches = exact.empty() ? withRange : exact;
    if (matches.empty()) {
        return Failed(NetSearch::Status::Unknown,
                      "no net '" + std::string(net) + "' in " + ScopeText(db));
    }
    if (!SameSignal(db, matches)) {
        return Failed(NetSearch::Status::Ambiguous, "'" + std::string(net) + "' in " +
                                                        ScopeText(db) + " could be " +
                                                        JoinNames(db, matches));
    }
    return Found(matches.front());
}
