/*
 * Caches one pane's names as node indices, module flags and text widths, and lays them out on
 * demand. Refresh compares a key of the database and cursor state with the last one and enumerates
 * again only on a difference; Flow then works from the stored widths, so Refresh has to come
 * first.
 */
#include "ui/selector/scope_listing.h"

#include <utility>

#include "database/signal_database.h"

ScopeListing::ScopeListing(ListingKind kind, WidthOf widthOf) : m_kind(kind), m_widthOf(std::move(widthOf)) {}

ScopeListing::Key ScopeListing::CurrentKey(const SignalDatabase& db) const
{
    const ScopeCursor& c = db.cursor;
    Key key;
    key.nodes = db.nodes.data();
    key.nodeCount = db.nodes.size();
    key.depth = c.depth;
    // A depth outside the levels gives -1 instead of an out-of-range read.
    key.head = c.depth >= 0 && static_cast<size_t>(c.depth) < c.levels.size() ? c.levels[c.depth] : -1;
    key.topSorted = c.topSorted;
    key.path = c.path;
    // Only this kind's filter counts, so typing in the other one does not rebuild this list.
    key.filter = m_kind == ListingKind::Modules ? c.moduleFilter : c.netFilter;
    return key;
}

void ScopeListing::Refresh(SignalDatabase& db)
{
    Key key = CurrentKey(db);
    if (m_valid && key == m_key)
        return;
    m_key = std::move(key);
    m_valid = true;
    // The flow was laid out from the old widths, so it goes with them even if the pane size stays
    // the same.
    m_flowValid = false;
    m_nodes.clear();
    m_isModule.clear();
    m_widths.clear();
    const bool modules = m_kind == ListingKind::Modules;
    for (const char* name = modules ? db.FirstModule() : db.FirstNet(); name;
         name = modules ? db.NextModule() : db.NextNet()) {
        // These calls ask the database about the entry just enumerated, so they must come before
        // the loop advances.
        m_nodes.push_back(modules ? db.GetLastModule() : db.GetLastNet());
        m_isModule.push_back(modules && db.IsModule() == 1);
        m_widths.push_back(m_widthOf(ShownName(name)));
    }
}

const ColumnFlow& ScopeListing::Flow(int paneHeight, int rowHeight)
{
    if (!m_flowValid || paneHeight != m_flowPaneHeight || rowHeight != m_flowRowHeight) {
        m_flow = FlowColumns(m_widths, paneHeight, rowHeight);
        m_flowPaneHeight = paneHeight;
        m_flowRowHeight = rowHeight;
        m_flowValid = true;
    }
    return m_flow;
}
