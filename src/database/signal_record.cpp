// The change tables of one record: reading codes, appending runs, growing
// and trimming them.
#include <algorithm>
#include <cstring>

#include "database/signal_database.h"

void SignalRecord::CodesOf(size_t from, size_t n, uint8_t* out) const
{
    // Read through a pointer of its own: the bytes written could otherwise
    // be the table's, which the loop would read again at each step.
    const uint8_t* values = values_.data() + from;
    for (size_t i = 0; i < n; ++i)
        out[i] = values[i] & 3;
}

bool SignalRecord::AppendRun(const uint32_t* timeIndices, uint32_t timeOffset, const uint8_t* packed, size_t n)
{
    if (!Reserve(timeIndices_.size() + n, 2.0))
        return false;
    uint32_t* out = timeIndices_.grow_by(n);
    for (size_t k = 0; k < n; ++k)
        out[k] = timeIndices[k] + timeOffset;
    values_.append(packed, packed + n * static_cast<size_t>(ValueBytes()));
    return true;
}

bool SignalRecord::Grow(size_t changes, double growth)
{
    // Growing by a factor, each table gets a few entries more, so that a
    // small record is not copied at each of its first few changes.
    const size_t slack = growth > 1.0 ? 16 : 0;
    const size_t grown = std::max(changes, static_cast<size_t>(static_cast<double>(changes) * growth));
    const size_t n = static_cast<size_t>(ValueBytes());
    try {
        timeIndices_.reserve(grown + slack);
        if (n > 0)
            values_.reserve(grown * n + slack);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

namespace {

// Tables close to their size stay as they are, which saves copying most of
// them.
template <typename Table>
void TrimTable(Table& table)
{
    if (table.capacity() - table.size() > table.size() / 16 + 16)
        table.shrink_to_fit();
}

}  // namespace

void SignalRecord::Trim()
{
    TrimTable(timeIndices_);
    TrimTable(values_);
}
