#pragma once
// How the reader's tables grow while a file loads: by what the rest of the
// file is expected to need, so that a load ends with little unused capacity.
// Internal to the reader.
#include <cstddef>
#include <vector>

struct TableGrowth {
    // Expected final size of a table over its size now (the file's size over
    // the position read), between 1 and 2 where it is used.
    double hint = 2.0;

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
        const double factor = hint < 1.125 ? 1.125 : (hint > 2.0 ? 2.0 : hint);
        const size_t wanted = table.size() + extra;
        const size_t grown = static_cast<size_t>(static_cast<double>(table.size()) * factor) + 16;
        table.reserve(grown > wanted ? grown : wanted);
    }
};
