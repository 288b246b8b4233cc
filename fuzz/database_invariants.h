#pragma once
// What every load leaves behind, successful or not, and what browsing keeps:
// links and indices that stay inside their tables, a hierarchy in which every
// node is reached exactly once from the head of the top level (no lost nets,
// no cycles for the browsers to spin in), and value storage that matches each
// record's width.
#include <algorithm>
#include <string>
#include <vector>

#include "database/signal_database.h"
#include "fuzz_input_file.h"

// The top level starts at node 0 until browsing sorts it; the cursor then
// keeps its new head.
inline int TopHead(const SignalDatabase& db)
{
    return db.cursor.topSorted ? db.cursor.levels[0] : 0;
}

inline void CheckDatabase(const SignalDatabase& db)
{
    const int nodeCount = db.GetNodeCount();
    const int recordCount = static_cast<int>(db.records.size());
    auto inNodes = [&](int i) { return i >= -1 && i < nodeCount; };

    for (const HierNode& node : db.nodes) {
        FUZZ_CHECK(inNodes(node.nextSibling));
        FUZZ_CHECK(inNodes(node.firstChild));
        if (node.kind == NodeVariable) {
            FUZZ_CHECK(node.firstChild == -1);
            FUZZ_CHECK(node.record >= 0 && node.record < recordCount);
        } else {
            FUZZ_CHECK(node.kind == NodeModule || node.kind == NodeTask);
        }
    }

    if (nodeCount > 0) {
        std::vector<char> seen(nodeCount, 0);
        std::vector<int> pending{TopHead(db)};
        int reached = 0;
        while (!pending.empty()) {
            int i = pending.back();
            pending.pop_back();
            for (; i != -1; i = db.nodes[i].nextSibling) {
                FUZZ_CHECK(!seen[i]);
                seen[i] = 1;
                ++reached;
                if (db.nodes[i].firstChild != -1)
                    pending.push_back(db.nodes[i].firstChild);
            }
        }
        FUZZ_CHECK(reached == nodeCount);
    }

    for (int r = 0; r < recordCount; ++r) {
        const SignalRecord& record = db.records[r];
        FUZZ_CHECK(record.width >= 0);
        FUZZ_CHECK(!record.code.empty());
        FUZZ_CHECK(db.FindCode(record.code) == r);
        const size_t changes = static_cast<size_t>(record.transitionCount());
        std::vector<uint8_t> scratch;
        for (size_t i = 0; i < changes; ++i) {
            FUZZ_CHECK(record.TimeIndex(i) < db.times.size());
            FUZZ_CHECK(record.ValueAt(i, scratch).byteCount == record.ValueBytes());
        }
        if (record.HasTextValues()) {
            // One text per change, back to back in the record's buffer.
            FUZZ_CHECK(record.texts < static_cast<int>(db.texts.size()));
            const TextColumn& column = db.texts[record.texts];
            FUZZ_CHECK(column.ends.size() == changes);
            FUZZ_CHECK(std::is_sorted(column.ends.begin(), column.ends.end()));
            FUZZ_CHECK(column.ends.empty() ? column.bytes.empty() : column.ends.back() == column.bytes.size());
        }
        // The step summaries are those of the values as they stand, whatever
        // path the changes came by.
        StepSummary fresh;
        if (record.HasStepSummary()) {
            std::vector<uint8_t> codes(changes);
            record.CodesOf(0, changes, codes.data());
            fresh.Extend(codes.data(), changes);
        }
        FUZZ_CHECK(record.steps == fresh);
    }
}

// Walks the whole hierarchy through the cursor, as the selector does: every
// module listed can be entered, every net listed is a variable of that name,
// leaving a scope restores the path, and no list runs longer than the file
// has nodes. Sorting happens on the way, so CheckDatabase applies afterwards.
inline void BrowseAll(SignalDatabase& db, int& enterBudget)
{
    const int nodeCount = db.GetNodeCount();
    int listed = 0;
    for (const char* net = db.FirstNet(); net; net = db.NextNet()) {
        FUZZ_CHECK(++listed <= nodeCount);
        const int node = db.GetLastNet();
        FUZZ_CHECK(node >= 0 && node < nodeCount && db.nodes[node].kind == NodeVariable);
        FUZZ_CHECK(net == db.nodes[node].name.c_str());
    }
    std::vector<std::string> modules;
    for (const char* module = db.FirstModule(); module; module = db.NextModule()) {
        FUZZ_CHECK(++listed <= nodeCount);
        const int node = db.GetLastModule();
        FUZZ_CHECK(node >= 0 && node < nodeCount && db.nodes[node].kind != NodeVariable);
        modules.push_back(db.nodes[node].name);  // whole, even with a zero byte inside
    }
    for (const std::string& module : modules) {
        if (--enterBudget < 0)
            return;
        const std::string path = db.GetPath();
        FUZZ_CHECK(db.EnterScope(module) == 0);
        BrowseAll(db, enterBudget);
        db.GoUp();
        FUZZ_CHECK(db.GetPath() == path);
    }
}
