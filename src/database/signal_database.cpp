// The database's own tables: initial state, clearing, nodes and the memory
// they hold.
#include "database/signal_database.h"

#include <climits>
#include <new>

namespace {

// Heap bytes behind a string, zero while it sits in the small-string buffer.
size_t StringHeapBytes(const std::string& s)
{
    // The small-string buffer is part of the string object, so a data pointer within the object's
    // own bytes means there is no heap block; otherwise the block holds the capacity plus one byte
    // for the terminator.
    const char* object = reinterpret_cast<const char*>(&s);
    const bool inside = s.data() >= object && s.data() < object + sizeof(s);
    return inside ? 0 : s.capacity() + 1;
}

template <typename T>
void Release(std::vector<T>& table)
{
    // clear() would keep the capacity; the temporary takes over the old block and frees it at the
    // end of this statement.
    std::vector<T>().swap(table);
}

}  // namespace

void SignalDatabase::InitDatabase()
{
    message.clear();
    idBuckets.Clear();
    window = TimeWindow{};
    Release(nodes);
    timescale = "1ns";
    Release(records);
    currentTime = 0;
    cursor = ScopeCursor{};
    progress = nullptr;
    Release(times);
    changeSource.reset();
    Release(texts);
}

// Unlike InitDatabase, this keeps the message, timescale, window and progress callback.
void SignalDatabase::ClearDatabase()
{
    // Nothing read since the last clear: leave everything, even currentTime.
    if (nodes.empty() && records.empty() && times.empty() && changeSource == nullptr)
        return;
    changeSource.reset();

    Release(nodes);

    // Index 0 is the first node the next load adds; while `nodes` is empty, IsNode rejects it and
    // the list reads as empty.
    cursor.levels = {0};
    cursor.topSorted = false;
    cursor.path.clear();
    cursor.moduleFilter.clear();
    cursor.netFilter.clear();

    Release(records);
    Release(times);
    Release(texts);
    currentTime = 0;

    idBuckets.Clear();
}

// Returns the new node's index, or -1 with `nodes` unchanged. Growth may move the nodes, so hold
// indices across calls, not references.
int SignalDatabase::AddNode()
{
    // Nodes are numbered with an int.
    if (nodes.size() >= static_cast<size_t>(INT_MAX))
        return -1;
    try {
        nodes.emplace_back();
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return static_cast<int>(nodes.size()) - 1;
}

// 0 also stands for a scope, a bad index or a variable without a record.
int SignalDatabase::GetNodeWidth(int node) const
{
    if (node < 0 || node >= GetNodeCount())
        return 0;
    const HierNode& n = nodes[node];
    if (n.kind != NodeVariable || n.record < 0 || n.record >= static_cast<int>(records.size()))
        return 0;
    return records[n.record].width;
}

int SignalDatabase::GetNodeTextWidth(int node) const
{
    if (node < 0 || node >= GetNodeCount() || nodes[node].kind != NodeVariable)
        return 0;
    const int record = nodes[node].record;
    if (record < 0 || record >= static_cast<int>(records.size()) || !records[record].HasTextValues())
        return 0;
    return static_cast<int>(texts[records[record].texts].widest);
}

size_t SignalDatabase::BytesHeld() const
{
    size_t bytes = StringHeapBytes(message) + StringHeapBytes(timescale);
    bytes += idBuckets.BytesHeld();
    // Capacity counts, not size: room for 8 nodes of 56 bytes adds 448 even if 5 are used. Strings
    // stored inline are already in that figure, so the loop adds only their heap blocks.
    bytes += nodes.capacity() * sizeof(HierNode);
    for (const HierNode& node : nodes)
        bytes += StringHeapBytes(node.name);
    bytes += records.capacity() * sizeof(SignalRecord);
    for (const SignalRecord& record : records) {
        bytes += StringHeapBytes(record.code);
        bytes += record.BytesHeld();
        bytes += record.steps.BytesHeld();
    }
    bytes += times.capacity() * sizeof(int64_t);
    bytes += texts.capacity() * sizeof(TextColumn);
    for (const TextColumn& column : texts)
        bytes += StringHeapBytes(column.bytes) + column.ends.capacity() * sizeof(uint32_t);
    return bytes;
}
