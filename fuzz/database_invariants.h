#pragma once
// What every load leaves behind, successful or not: links and indices that
// stay inside their tables, a hierarchy in which every node is reached exactly
// once from node 0 (no lost nets, no cycles for the browsers to spin in), and
// value storage that matches each record's width.
#include <vector>

#include "database/signal_database.h"
#include "fuzz_input_file.h"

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
        std::vector<int> pending{0};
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
        FUZZ_CHECK(record.values.size() ==
                   record.timeIndices.size() * static_cast<size_t>(record.ValueBytes()));
        for (uint32_t t : record.timeIndices)
            FUZZ_CHECK(t < db.times.size());
    }
}
