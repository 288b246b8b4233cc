#pragma once
// Builds small databases for tests through the database's public operations:
// a variable node per net, its record by identifier code, and its changes
// appended at their times.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "database/signal_database.h"

class NetBuilder {
public:
    // A variable of `width` bits; returns its node index.
    int AddNet(int width)
    {
        const int node = db.AddNode();
        if (node < 0)
            throw std::runtime_error("cannot add a node");
        std::string code = std::to_string(node);
        code.insert(code.begin(), 'n');
        db.nodes[node].kind = NodeVariable;
        db.nodes[node].name = code;
        db.nodes[node].record = db.RegisterCode(code, width);
        if (db.nodes[node].record < 0)
            throw std::runtime_error("cannot register a net");
        return node;
    }

    int AddScope()
    {
        const int node = db.AddNode();
        db.nodes[node].kind = NodeModule;
        db.nodes[node].name = "top";
        return node;
    }

    // A change of `node` to `bits` ("10xz", most significant first; missing
    // high bits are 0) at `time`. Changes must come in time order.
    void Change(int node, int64_t time, std::string_view bits)
    {
        const SignalRecord& r = Record(node);
        std::vector<uint8_t> packed(r.ValueBytes() + 1, 0);
        for (size_t k = 0; k < bits.size(); ++k) {
            const size_t bit = bits.size() - 1 - k;
            if (static_cast<int>(bit) >= r.width)
                continue;
            const int code = bits[k] == '1' ? 1 : bits[k] == 'x' ? 2 : bits[k] == 'z' ? 3 : 0;
            packed[bit / 4] |= static_cast<uint8_t>(code << (2 * (bit % 4)));
        }
        ChangePacked(node, time, packed.data());
    }

    // A change given as the stored bytes themselves.
    void ChangePacked(int node, int64_t time, const uint8_t* bytes)
    {
        db.currentTime = time;
        if (db.AppendTransition(db.nodes[node].record, bytes) != 0)
            throw std::runtime_error("cannot append a change");
    }

    // A change of a real or string net to the text of `written` (as an `r`
    // or `s` change writes it) at `time`; the net keeps text from then on.
    void ChangeText(int node, int64_t time, SignalDatabase::Written kind, std::string_view written)
    {
        db.currentTime = time;
        if (db.AppendText(db.nodes[node].record, kind, written) != 0)
            throw std::runtime_error("cannot append a text change");
    }

    const SignalRecord& Record(int node) const { return db.records[db.nodes[node].record]; }

    SignalDatabase db;
};
