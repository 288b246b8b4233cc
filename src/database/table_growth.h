#pragma once
// How the reader's tables grow while a file loads: by what the rest of the
// file is expected to need, so that a load ends with little unused capacity,
// and within the load's memory budget. Internal to the reader.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "database/load_memory_budget.h"

struct TableGrowth {
    // Expected final size of a table over its size now (the file's size over
    // the position read), taken between 1.125 and 4: early in a file a table
    // grows fourfold, so small tables are copied less often, and a large
    // one's room is mapped pages that it touches only as it fills them.
    double hint = 2.0;
    // The load's budget; none outside a load.
    LoadMemoryBudget* budget = nullptr;

    // Room for `extra` more entries.
    template <typename Table>
    void MakeRoom(Table& table, size_t extra) const
    {
        if (table.capacity() - table.size() < extra)
            Grow(table, extra);
    }

    template <typename Table>
    [[gnu::noinline]] void Grow(Table& table, size_t extra) const
    {
        const double factor = Factor();
        const size_t wanted = table.size() + extra;
        const size_t grown = static_cast<size_t>(static_cast<double>(table.size()) * factor) + 16;
        Reserve(table, grown > wanted ? grown : wanted);
    }

    // table.reserve(capacity), counted against the budget.
    template <typename Table>
    void Reserve(Table& table, size_t capacity) const
    {
        const size_t before = table.capacity();
        table.reserve(capacity);
        Grew((table.capacity() - before) * sizeof(typename Table::value_type));
    }

    // Room in `record` for `more` changes up to time index `lastTimeIndex`,
    // grown by the hint when it has less, counted against the budget; false
    // when memory runs out.
    template <typename Record>
    bool MakeRoomForChanges(Record& record, size_t more, uint32_t lastTimeIndex) const
    {
        return ReserveChanges(record, more, lastTimeIndex, Factor());
    }

    // record.Reserve(more, lastTimeIndex, growth), counted against the budget.
    template <typename Record>
    bool ReserveChanges(Record& record, size_t more, uint32_t lastTimeIndex, double growth = 1.0) const
    {
        const size_t before = record.BytesHeld();
        const bool made = record.Reserve(more, lastTimeIndex, growth);
        Grew(record.BytesHeld() - before);
        return made;
    }

    // How many times its size a table grows to: the hint, taken between
    // 1.125 and 4.
    double Factor() const { return std::clamp(hint, 1.125, 4.0); }

    // The load's tables grew by `bytes` (throws LoadMemoryExhausted past the
    // budget).
    void Grew(size_t bytes) const
    {
        if (budget != nullptr)
            budget->Grew(bytes);
    }

    // Throws LoadMemoryExhausted when the process is past the budget.
    void CheckBudget() const
    {
        if (budget != nullptr)
            budget->Check();
    }

    // An allocation failed: the load ran out of memory, whatever it reports.
    void RanOut() const
    {
        if (budget != nullptr)
            budget->MarkExhausted();
    }
};
