#pragma once
// The names one of the selector's right-hand panes shows: the modules and
// tasks, or the nets, of the cursor's current scope that pass its filter, in
// the cursor's enumeration order, with their text widths and column flow.
//
// Enumerating and measuring a scope of 100,000 nets on every paint, hit test
// and keystroke would make the window sluggish, so the listing is kept until
// the database, the scope or the filter changes; it is then built again
// through the cursor's own enumeration, so what is shown is what the cursor
// lists.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tracelist/shown_name.h"
#include "ui/selector/column_flow.h"

class SignalDatabase;
struct HierNode;

enum class ListingKind { Modules, Nets };

class ScopeListing {
public:
    using WidthOf = std::function<int(std::string_view)>;

    ScopeListing(ListingKind kind, WidthOf widthOf);

    // Re-enumerates when the database, the current scope or this kind's filter
    // differ from those of the last enumeration.
    void Refresh(SignalDatabase& db);
    // Forgets the enumeration, so the next Refresh runs it again.
    void Invalidate() { m_valid = false; }

    int Count() const { return static_cast<int>(m_nodes.size()); }
    // HierNode index of entry i; entries are numbered in enumeration order.
    int Node(int i) const { return m_nodes[i]; }
    // True for a module, false for a task (modules listing only).
    bool IsModule(int i) const { return m_isModule[i] != 0; }
    const std::vector<int>& Widths() const { return m_widths; }

    // The column flow of the names for a pane of the given height.
    const ColumnFlow& Flow(int paneHeight, int rowHeight);

private:
    struct Key {
        const HierNode* nodes = nullptr;
        size_t nodeCount = 0;
        int depth = 0;
        int head = -1;
        bool topSorted = false;  // sorting the top level re-links it
        std::string path;
        std::string filter;
        bool operator==(const Key&) const = default;
    };
    Key CurrentKey(const SignalDatabase& db) const;

    ListingKind m_kind;
    WidthOf m_widthOf;
    bool m_valid = false;
    Key m_key;
    std::vector<int> m_nodes;
    std::vector<char> m_isModule;
    std::vector<int> m_widths;

    bool m_flowValid = false;
    int m_flowPaneHeight = 0;
    int m_flowRowHeight = 0;
    ColumnFlow m_flow;
};
