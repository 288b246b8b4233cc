/*
 * Writes a loaded signal database as plain text: a summary of its counts and sizes, and its
 * hierarchy as an indented tree. It also looks up the compact value text of one node at a given
 * time. All functions only read the database.
 */
#include "load_report.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "tracelist/shown_name.h"
#include "waveform/transition_queries.h"
#include "waveform/value_format.h"

namespace {

const char* KindName(NodeKind kind)
{
    switch (kind) {
    case NodeModule:
        return "module";
    case NodeTask:
        return "task";
    case NodeVariable:
        return "variable";
    }
    return "unknown";
}

}  // namespace

int64_t TotalTransitions(const SignalDatabase& db)
{
    // The sum is 64 bits wide because the counts of many records together can exceed an int.
    int64_t total = 0;
    for (const SignalRecord& record : db.records)
        total += record.transitionCount();
    return total;
}

void PrintSummary(const SignalDatabase& db, double seconds, std::ostream& out)
{
    char secondsText[32];
    // Formatting into a buffer leaves the caller's stream precision and flags unchanged.
    std::snprintf(secondsText, sizeof secondsText, "%.6f", seconds);
    out << "nodes: " << db.GetNodeCount() << '\n'
        << "records: " << db.records.size() << '\n'
        << "transitions: " << TotalTransitions(db) << '\n'
        << "last time: " << db.currentTime << '\n'
        << "timescale: " << db.timescale << '\n'
        << "bytes: " << db.BytesHeld() << '\n'
        << "seconds: " << secondsText << '\n';
}

void PrintTree(const SignalDatabase& db, std::ostream& out)
{
    if (db.GetNodeCount() == 0)
        return;
    // An explicit stack of (node, depth): nesting in a file is not limited.
    std::vector<std::pair<int, int>> pending{{0, 0}};
    // The sibling is pushed before the child, so the child is popped first and a whole subtree is
    // printed before the next sibling.
    while (!pending.empty()) {
        const auto [index, depth] = pending.back();
        pending.pop_back();
        const HierNode& node = db.nodes[index];
        if (node.nextSibling >= 0)
            pending.emplace_back(node.nextSibling, depth);
        if (node.kind != NodeVariable && node.firstChild >= 0)
            pending.emplace_back(node.firstChild, depth + 1);

        out << std::string(2 * static_cast<size_t>(depth), ' ') << ShownName(node.name) << ' '
            << KindName(node.kind);
        if (node.kind == NodeVariable)
            out << ' ' << db.GetNodeWidth(index);
        out << '\n';
    }
}

// The text stays empty for a node without a record or a record without transitions. The node must
// be a valid index.
std::string LabelValueAt(const SignalDatabase& db, int node, int64_t t, DisplayFormat format)
{
    const int record = db.nodes[node].record;
    std::string text;
    if (record < 0)
        return text;
    const int governing = GoverningTransition(db, db.records[record], t);
    if (governing >= 0)
        FormatValue(db, record, governing, format, true, text);
    return text;
}
