#pragma once
// Builds a hierarchy through the database's public model the way the reader
// does: each node is linked after the node declared before it in the same
// scope (or at the top level, which begins at node 0).
#include <map>
#include <string>

#include "database/signal_database.h"

class DesignBuilder {
public:
    explicit DesignBuilder(SignalDatabase& db) : db_(db) {}

    int Scope(int parent, const std::string& name, NodeKind kind = NodeModule)
    {
        return Add(parent, name, kind);
    }
    int Net(int parent, const std::string& name) { return Add(parent, name, NodeVariable); }

private:
    int Add(int parent, const std::string& name, NodeKind kind)
    {
        const int node = db_.AddNode();
        db_.nodes[node].kind = kind;
        db_.nodes[node].name = name;
        const auto last = lastChild_.find(parent);
        if (last != lastChild_.end())
            db_.nodes[last->second].nextSibling = node;
        else if (parent >= 0)
            db_.nodes[parent].firstChild = node;
        lastChild_[parent] = node;
        return node;
    }

    SignalDatabase& db_;
    std::map<int, int> lastChild_;  // scope (-1: top level) -> node declared last in it
};
