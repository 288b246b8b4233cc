#include "tracelist/net_lookup.h"

#include <algorithm>

#include "database/signal_database.h"

namespace {

bool IsScopeKind(NodeKind kind)
{
    return kind == NodeModule || kind == NodeTask;
}

}  // namespace

DottedName SplitDottedName(std::string_view text)
{
    DottedName result;
    for (std::size_t dot = text.find('.'); dot != std::string_view::npos; dot = text.find('.')) {
        result.scopes.push_back(text.substr(0, dot));
        text.remove_prefix(dot + 1);
    }
    result.net = text;
    return result;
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

void NetLookup::Find(const DottedName& name, std::string& scopePath, std::vector<int>& nets)
{
    scopePath.clear();
    nets.clear();
    const auto byName = [](const Entry& entry, std::string_view text) { return entry.name < text; };
    const auto& nodes = db_.nodes;

    int scope = -1;
    for (const std::string_view component : name.scopes) {
        if (component.empty())
            continue;
        const auto& index = IndexOf(scope);
        auto it = std::lower_bound(index.begin(), index.end(), component, byName);
        while (it != index.end() && it->name == component && !IsScopeKind(nodes[it->node].kind))
            ++it;
        if (it == index.end() || it->name != component)
            return;
        if (scope >= 0)
            scopePath += '.';
        scopePath += component;
        scope = it->node;
    }

    const auto& index = IndexOf(scope);
    for (auto it = std::lower_bound(index.begin(), index.end(), name.net, byName);
         it != index.end() && it->name == name.net; ++it) {
        if (nodes[it->node].kind == NodeVariable)
            nets.push_back(it->node);
    }
}

void MoveCursorToScopeOf(SignalDatabase& db, const DottedName& name)
{
    db.ResetToTop();
    for (const std::string_view component : name.scopes) {
        if (!component.empty() && db.EnterScope(component) != 0)
            return;
    }
}
