#pragma once
// Appending one value change to a record at the database's current time:
// the one place where a change gets its time index and its value bytes.
// Runs once per change while loading, so it is all inline.
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "database/signal_database.h"
#include "database/table_growth.h"
#include "database/value_digits.h"

// Index into `times` for a change at `time` appended now: `time` is pushed
// (after `makeRoom(times)`) when it is not the last entry already. -1 when a
// table of 32-bit indices into `times` is full.
template <typename Times, typename MakeRoom>
inline int64_t TimeIndexForAppend(Times& times, int64_t time, MakeRoom makeRoom)
{
    if (times.empty() || times.back() != time) {
        if (times.size() > UINT32_MAX)
            return -1;
        makeRoom(times);
        times.push_back(time);
    }
    return static_cast<int64_t>(times.size()) - 1;
}

class ChangeAppender {
public:
    ChangeAppender(SignalDatabase& db, const TableGrowth& growth) : db_(db), growth_(growth) {}

    // Index into the database's times for a change appended now; -1 when full.
    int64_t TimeIndex()
    {
        return TimeIndexForAppend(db_.times, db_.currentTime, [this](auto& times) { growth_.MakeRoom(times, 1); });
    }

    // Appends one change: `fill` writes its ValueBytes() bytes into zeroed
    // room at the end of the record's values. -1 when memory or the table of
    // time indices runs out; nothing is kept then.
    template <typename Fill>
    int Append(int record, Fill fill)
    {
        SignalRecord& r = db_.records[record];
        const size_t oldSize = r.values.size();
        try {
            const int64_t time = TimeIndex();
            if (time < 0)
                return -1;
            const int n = r.ValueBytes();
            growth_.MakeRoom(r.values, n);
            growth_.MakeRoom(r.timeIndices, 1);
            r.values.resize(oldSize + n);
            fill(r.values.data() + oldSize, n);
            r.timeIndices.push_back(static_cast<uint32_t>(time));
        } catch (const std::bad_alloc&) {
            r.values.resize(oldSize);
            return -1;
        }
        return 0;
    }

    // A change whose bit 0 is `cell` and whose other bits are 0.
    int AppendCell(int record, int cell)
    {
        return Append(record, [cell](uint8_t* out, int n) {
            if (n > 0)
                out[0] = static_cast<uint8_t>(cell);
        });
    }

    // A change decoded from the digits of a vector value.
    int AppendDigits(int record, std::string_view digits)
    {
        const int width = db_.records[record].width;
        return Append(record, [digits, width](uint8_t* out, int n) { vcd::PackDigits(digits, width, out, n); });
    }

    // A change of ValueBytes() packed bytes.
    int AppendBytes(int record, const uint8_t* value)
    {
        return Append(record, [value](uint8_t* out, int n) {
            if (n > 0)
                std::memcpy(out, value, static_cast<size_t>(n));
        });
    }

private:
    SignalDatabase& db_;
    const TableGrowth& growth_;
};
