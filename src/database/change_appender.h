#pragma once
// Appending one value change to a record at the database's current time:
// the one place where a change gets its time index and its value bytes.
// Runs once per change while loading, so it is all inline.
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "database/signal_database.h"
#include "database/table_growth.h"
#include "database/value_digits.h"

// Index into `times` for a change at `time` appended now: `time` is pushed
// (after `makeRoom(times)`) when it is not the last entry already. -1 when
// `times` holds `limit` entries (at most 2^32: changes refer to their time
// with 32 bits).
template <typename Times, typename MakeRoom>
inline int64_t TimeIndexForAppend(Times& times, int64_t time, MakeRoom makeRoom, int64_t limit = int64_t{1} << 32)
{
    if (times.empty() || times.back() != time) {
        if (static_cast<int64_t>(times.size()) >= limit)
            return -1;
        makeRoom(times);
        times.push_back(time);
    }
    return static_cast<int64_t>(times.size()) - 1;
}

// Why a change could not be appended.
enum class AppendFailure { None, Memory, TimeStamps, ChangesOfSignal };

// What the reader reports for a change it could not append, before " on
// line N"; null for Memory, which fails the load with a message of its own.
inline const char* AppendFailureText(AppendFailure failure)
{
    switch (failure) {
    case AppendFailure::TimeStamps:
        return "Too many time stamps";
    case AppendFailure::ChangesOfSignal:
        return "Too many value changes of one signal";
    default:
        return nullptr;
    }
}

class ChangeAppender {
public:
    ChangeAppender(SignalDatabase& db, const TableGrowth& growth) : db_(db), growth_(growth) {}

    // Index into the database's times for a change appended now; -1 (and
    // failure() TimeStamps) when full.
    int64_t TimeIndex()
    {
        const int64_t index = TimeIndexForAppend(
            db_.times, db_.currentTime, [this](auto& times) { growth_.MakeRoom(times, 1); }, db_.loadLimits.timeStamps);
        if (index < 0)
            failure_ = AppendFailure::TimeStamps;
        return index;
    }

    // Whether `record` may take `count` more changes; failure() says why not.
    bool HasRoomFor(const SignalRecord& record, size_t count)
    {
        if (int64_t{record.transitionCount()} + static_cast<int64_t>(count) <= db_.loadLimits.changesPerSignal)
            return true;
        failure_ = AppendFailure::ChangesOfSignal;
        return false;
    }

    // Appends one change: `fill` writes its ValueBytes() bytes into zeroed
    // room. -1 when memory, the table of time indices or the record's
    // numbering runs out (see failure()); nothing is kept then.
    template <typename Fill>
    int Append(int record, Fill fill)
    {
        SignalRecord& r = db_.records[record];
        if (!HasRoomFor(r, 1))
            return -1;
        const int n = r.ValueBytes();
        uint8_t* value = nullptr;
        int64_t time = 0;
        try {
            value = ValueRoom(static_cast<size_t>(n));
            time = TimeIndex();
        } catch (const std::bad_alloc&) {
            return RanOutOfMemory();
        }
        if (time < 0 || !MakeRoomForChanges(r, 1, static_cast<uint32_t>(time)))
            return -1;
        // Within the room just made: nothing below allocates or fails.
        fill(value, n);
        r.Append(static_cast<uint32_t>(time), value);
        r.SummarizeSteps();
        return 0;
    }

    // Appends one change of ValueBytes() packed bytes at `timeIndex`, which
    // TimeIndex() gave once for all the changes at its time. The record's
    // step summary is left to the caller, to extend once its appends are
    // done (SignalRecord::SummarizeSteps). -1 as Append; nothing is kept then.
    int AppendBytesAt(int record, uint32_t timeIndex, const uint8_t* value)
    {
        SignalRecord& r = db_.records[record];
        if (!HasRoomFor(r, 1) || !MakeRoomForChanges(r, 1, timeIndex))
            return -1;
        r.Append(timeIndex, value);
        return 0;
    }

    // Room for `more` changes of `r` up to time index `lastTimeIndex`, grown
    // by the load's hint and counted against its budget; false (failure()
    // Memory) when memory runs out, with no change appended.
    bool MakeRoomForChanges(SignalRecord& r, size_t more, uint32_t lastTimeIndex)
    {
        if (growth_.MakeRoomForChanges(r, more, lastTimeIndex))
            return true;
        RanOutOfMemory();
        return false;
    }

    // A change of a record that keeps text, with `written` as the file
    // writes it (see SignalDatabase::AppendText); a record of bits becomes
    // one of text first (text_values.cpp).
    int AppendText(int record, SignalDatabase::Written kind, std::string_view written);

    // Why the last append that failed failed.
    AppendFailure failure() const { return failure_; }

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
    // Zeroed room for a value of `n` bytes, where a fill writes it before it
    // is appended. May throw std::bad_alloc.
    uint8_t* ValueRoom(size_t n)
    {
        if (n > sizeof narrow_ && wide_.size() < n)
            wide_.resize(n);
        uint8_t* room = n > sizeof narrow_ ? wide_.data() : narrow_;
        std::memset(room, 0, n);
        return room;
    }

    int RanOutOfMemory()
    {
        failure_ = AppendFailure::Memory;
        growth_.RanOut();
        return -1;
    }

    SignalDatabase& db_;
    const TableGrowth& growth_;
    AppendFailure failure_ = AppendFailure::None;
    uint8_t narrow_[64] = {};
    std::vector<uint8_t> wide_;
};
