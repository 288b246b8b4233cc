// Hierarchy browsing: entering and leaving scopes, the lazy per-scope name
// sort, the module and net enumerations and their wildcard filters.
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "database/signal_database.h"

namespace {

bool IsScopeKind(NodeKind kind)
{
    return kind == NodeModule || kind == NodeTask;
}

bool IsNode(const std::vector<HierNode>& nodes, int index)
{
    return index >= 0 && index < static_cast<int>(nodes.size());
}

// Head of the list shown at the cursor's current level.
int& CurrentHead(ScopeCursor& cursor)
{
    const auto needed = static_cast<std::size_t>(cursor.depth) + 1;
    if (cursor.levels.size() < needed)
        cursor.levels.resize(needed, -1);
    return cursor.levels[cursor.depth];
}

// Continues an enumeration at `pos`: returns the first node of the wanted
// sort (scopes or variables) whose name matches `filter`, advancing `pos`
// past every node examined; `last` is the node found or -1.
const char* Advance(const std::vector<HierNode>& nodes, bool wantScopes, const std::string& filter,
                    int& pos, int& last)
{
    while (IsNode(nodes, pos)) {
        const int index = pos;
        const HierNode& node = nodes[index];
        pos = node.nextSibling;
        if (IsScopeKind(node.kind) == wantScopes && SignalDatabase::MatchName(filter, node.name)) {
            last = index;
            return node.name.c_str();
        }
    }
    pos = -1;
    last = -1;
    return nullptr;
}

}  // namespace

void SignalDatabase::ResetToTop()
{
    cursor.depth = 0;
    if (!cursor.topSorted && !nodes.empty()) {
        SortChildren(-1);
        cursor.topSorted = true;
    }
    cursor.path.clear();
}

void SignalDatabase::GoUp()
{
    if (cursor.depth > 0)
        --cursor.depth;
    if (cursor.depth == 0) {
        cursor.path.clear();
        return;
    }
    const auto level = static_cast<std::size_t>(cursor.depth);
    const std::size_t length = level < cursor.pathLengths.size() ? cursor.pathLengths[level] : 0;
    cursor.path.resize(std::min(length, cursor.path.size()));
}

int SignalDatabase::EnterScope(std::string_view name)
{
    if (nodes.empty())
        return -1;
    int scope = CurrentHead(cursor);
    while (IsNode(nodes, scope) && !(IsScopeKind(nodes[scope].kind) && nodes[scope].name == name))
        scope = nodes[scope].nextSibling;
    if (!IsNode(nodes, scope))
        return -1;

    const auto level = static_cast<std::size_t>(cursor.depth);
    if (cursor.pathLengths.size() <= level)
        cursor.pathLengths.resize(level + 1);
    cursor.pathLengths[level] = cursor.path.size();
    // An unnamed scope at the top has the path "." rather than the top
    // level's empty one, so a net in it is never taken for a top-level net.
    if (cursor.depth > 0 || name.empty())
        cursor.path += '.';
    cursor.path += name;

    ++cursor.depth;
    CurrentHead(cursor) = nodes[scope].firstChild;
    if (!nodes[scope].childrenSorted) {
        SortChildren(scope);
        nodes[scope].childrenSorted = true;
    }
    return 0;
}

const char* SignalDatabase::FirstModule()
{
    if (nodes.empty())
        return nullptr;
    cursor.modulePos = CurrentHead(cursor);
    return Advance(nodes, true, cursor.moduleFilter, cursor.modulePos, cursor.lastModule);
}

const char* SignalDatabase::NextModule()
{
    if (nodes.empty())
        return nullptr;
    return Advance(nodes, true, cursor.moduleFilter, cursor.modulePos, cursor.lastModule);
}

int SignalDatabase::IsModule() const
{
    return IsNode(nodes, cursor.lastModule) && nodes[cursor.lastModule].kind == NodeModule ? 1 : 0;
}

const char* SignalDatabase::FirstNet()
{
    if (nodes.empty())
        return nullptr;
    cursor.netPos = CurrentHead(cursor);
    return Advance(nodes, false, cursor.netFilter, cursor.netPos, cursor.lastNet);
}

const char* SignalDatabase::NextNet()
{
    if (nodes.empty())
        return nullptr;
    return Advance(nodes, false, cursor.netFilter, cursor.netPos, cursor.lastNet);
}

void SignalDatabase::SortChildren(int parent)
{
    if (nodes.empty())
        return;
    int& head = CurrentHead(cursor);
    if (!IsNode(nodes, head))
        return;

    std::vector<std::pair<std::string_view, int>> list;
    for (int i = head; IsNode(nodes, i); i = nodes[i].nextSibling)
        list.emplace_back(nodes[i].name, i);

    // string_view compares bytes as unsigned values and puts a prefix first.
    // A stable sort keeps equal names in declaration order, so sorting again
    // never reorders them and a name lookup may rely on that order.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    head = list.front().second;
    if (IsNode(nodes, parent))
        nodes[parent].firstChild = head;
    for (std::size_t k = 0; k + 1 < list.size(); ++k)
        nodes[list[k].second].nextSibling = list[k + 1].second;
    nodes[list.back().second].nextSibling = -1;
}

int SignalDatabase::MatchName(std::string_view pattern, std::string_view name)
{
    if (pattern.empty())
        return 1;
    const std::size_t firstStar = pattern.find('*');
    if (firstStar == std::string_view::npos)
        return pattern == name ? 1 : 0;

    const std::string_view head = pattern.substr(0, firstStar);
    if (!name.starts_with(head))
        return 0;
    std::size_t p = head.size();

    // The pieces between two stars, each taken at its first occurrence.
    const std::size_t lastStar = pattern.rfind('*');
    for (std::size_t start = firstStar + 1; start <= lastStar;) {
        const std::size_t end = pattern.find('*', start);
        const std::string_view piece = pattern.substr(start, end - start);
        if (!piece.empty()) {
            const std::size_t at = name.find(piece, p);
            if (at == std::string_view::npos)
                return 0;
            p = at + piece.size();
        }
        start = end + 1;
    }

    const std::string_view tail = pattern.substr(lastStar + 1);
    return name.size() - p >= tail.size() && name.ends_with(tail) ? 1 : 0;
}
