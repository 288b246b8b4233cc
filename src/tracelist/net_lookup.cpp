#include "tracelist/net_lookup.h"

#include <algorithm>
#include <set>
#include <utility>

#include "database/signal_database.h"

namespace {

bool IsScopeKind(NodeKind kind)
{
    return kind == NodeModule || kind == NodeTask;
}

}  // namespace

bool IsNameWithRange(std::string_view candidate, std::string_view name)
{
    return candidate.size() > name.size() + 1 && candidate.starts_with(name) &&
           candidate[name.size()] == '[' && candidate.back() == ']';
}

// One resolution of one name: a depth-first walk over the ways the name
// splits, remembering where it failed so that no split is tried twice.
class NetLookup::Search {
public:
    Search(NetLookup& lookup, std::string_view text, NetNaming naming)
        : lookup_(lookup), text_(text), naming_(naming), deepestRest_(text)
    {
    }

    NetMatch Run()
    {
        NetMatch match;
        const bool found = From(-1, 0, match.nets);
        match.scopes = found ? path_ : deepest_;
        match.rest = std::string(found ? rest_ : deepestRest_);
        match.scopePath = PathOf(match.scopes);
        return match;
    }

private:
    bool From(int scope, std::size_t pos, std::vector<int>& nets)
    {
        if (failed_.count({scope, pos}) != 0)
            return false;
        const std::string_view rest = text_.substr(pos);
        // How far the name reached: the deepest scopes, and there the
        // least text left.
        if (path_.size() > deepest_.size() ||
            (path_.size() == deepest_.size() && rest.size() < deepestRest_.size())) {
            deepest_ = path_;
            deepestRest_ = rest;
        }
        // The mark of the top level comes first, so ".clk" stays the
        // top-level net even beside a scope of empty name.
        const bool topMark = scope < 0 && pos == 0 && rest.starts_with('.');
        if (topMark && From(scope, 1, nets))
            return true;
        for (std::size_t dot = rest.rfind('.'); dot != std::string_view::npos;
             dot = dot == 0 ? std::string_view::npos : rest.rfind('.', dot - 1)) {
            const int child = lookup_.ScopeNamed(scope, rest.substr(0, dot));
            if (child < 0)
                continue;
            path_.push_back(child);
            if (From(child, pos + dot + 1, nets))
                return true;
            path_.pop_back();
        }
        lookup_.NetsNamed(scope, rest, naming_, nets);
        if (!nets.empty()) {
            rest_ = rest;
            return true;
        }
        // An empty component that names no scope is passed over.
        if (!topMark && rest.starts_with('.') && From(scope, pos + 1, nets))
            return true;
        failed_.insert({scope, pos});
        return false;
    }

    std::string PathOf(const std::vector<int>& scopes) const
    {
        // As the cursor builds it: names joined by ".", and a "." for an
        // unnamed scope at the top, whose path would otherwise be empty.
        std::string path;
        for (std::size_t i = 0; i < scopes.size(); ++i) {
            const std::string& name = lookup_.db_.nodes[scopes[i]].name;
            if (i > 0 || name.empty())
                path += '.';
            path += name;
        }
        return path;
    }

    NetLookup& lookup_;
    std::string_view text_;
    NetNaming naming_;
    std::vector<int> path_;
    std::vector<int> deepest_;
    std::string_view deepestRest_;
    std::string_view rest_;
    std::set<std::pair<int, std::size_t>> failed_;
};

NetMatch NetLookup::Find(std::string_view dottedName, NetNaming naming)
{
    return Search(*this, dottedName, naming).Run();
}

const std::vector<NetLookup::Entry>& NetLookup::IndexOf(int scope)
{
    const auto [it, added] = indexes_.try_emplace(scope);
    std::vector<Entry>& index = it->second;
    if (!added)
        return index;

    const auto& nodes = db_.nodes;
    const auto isNode = [&](int i) { return i >= 0 && i < static_cast<int>(nodes.size()); };
    int head = -1;
    if (scope >= 0)
        head = nodes[scope].firstChild;
    else if (!nodes.empty())
        head = db_.cursor.levels.empty() ? 0 : db_.cursor.levels.front();
    for (int i = head; isNode(i); i = nodes[i].nextSibling)
        index.push_back(Entry{nodes[i].name, i});
    // The cursor sorts a list stably by name when it is first shown, so equal
    // names appear there in their present list order: keep it here too.
    std::stable_sort(index.begin(), index.end(),
                     [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return index;
}

namespace {

template <typename Index>
auto FirstNamed(const Index& index, std::string_view name)
{
    return std::lower_bound(index.begin(), index.end(), name,
                            [](const auto& entry, std::string_view text) { return entry.name < text; });
}

}  // namespace

int NetLookup::ScopeNamed(int scope, std::string_view name)
{
    const auto& index = IndexOf(scope);
    for (auto it = FirstNamed(index, name); it != index.end() && it->name == name; ++it) {
        if (IsScopeKind(db_.nodes[it->node].kind))
            return it->node;
    }
    return -1;
}

void NetLookup::NetsNamed(int scope, std::string_view name, NetNaming naming,
                          std::vector<int>& nets)
{
    nets.clear();
    const auto& index = IndexOf(scope);
    const auto isNet = [&](int node) { return db_.nodes[node].kind == NodeVariable; };
    if (naming == NetNaming::Exact) {
        for (auto it = FirstNamed(index, name); it != index.end() && it->name == name; ++it) {
            if (isNet(it->node))
                nets.push_back(it->node);
        }
        return;
    }
    // Every name with a range begins with the name and "[", so they sit
    // together in the index, in the order the cursor lists them.
    const std::string start = std::string(name) + '[';
    for (auto it = FirstNamed(index, start); it != index.end() && it->name.starts_with(start);
         ++it) {
        if (isNet(it->node) && IsNameWithRange(it->name, name))
            nets.push_back(it->node);
    }
}

void MoveCursorToScopes(SignalDatabase& db, const std::vector<int>& scopes)
{
    db.ResetToTop();
    for (const int scope : scopes) {
        if (db.EnterScope(db.nodes[scope].name) != 0)
            return;
    }
}
