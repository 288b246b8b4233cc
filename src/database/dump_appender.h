#pragma once
// The one-thread reader's dump sink (see dump_grammar.h): appends every
// change to the database at its current time. Internal to the reader.
// Records that keep text take their changes as text (text_values.h).
//
// Changes of signals up to 256 bits wait in a small slot per record and move
// into the record a slot at a time: appending each at once scatters the
// writes over thousands of growing tables, and the cache and TLB misses of
// that cost more than reading the file. A slot keeps its time indices and
// then its value bytes, as a run the record appends at once. A full slot
// waits a few slots' time before it moves, while the cache lines of its
// record come: each visit to a record would otherwise wait for them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "database/change_appender.h"
#include "database/dump_grammar.h"
#include "database/mapped_memory.h"
#include "database/signal_database.h"
#include "database/table_growth.h"

namespace vcd {

class DumpAppender {
public:
    DumpAppender(SignalDatabase& db, const TableGrowth& growth) : db_(db), growth_(growth), appender_(db, growth)
    {
        queue_.fill(-1);
    }

    // Sizes the slots for the records declared; before the first change.
    void StartStaging();
    // Moves every waiting change into its record. False when a record cannot
    // take them (see Fail).
    bool FlushStaged();

    void Time(int64_t time)
    {
        db_.currentTime = time;
        timeIndex_ = -1;
    }

    [[gnu::always_inline]] bool Scalar(int record, int cell)
    {
        Slot& slot = slots_[record];
        if (slot.bytes == 0)
            return AppendCell(record, cell);
        uint8_t* value = Stage(record, slot);
        if (value == nullptr)
            return false;
        value[0] = static_cast<uint8_t>(cell);
        return ++slot.fill < slotSize_ || Queue(record);
    }

    bool Vector(int record, std::string_view digits)
    {
        Slot& slot = slots_[record];
        if (slot.bytes == 0) {
            if (db_.records[record].HasTextValues())
                return AppendText(record, SignalDatabase::Written::Digits, digits);
            return appender_.AppendDigits(record, digits) == 0;
        }
        uint8_t* value = Stage(record, slot);
        if (value == nullptr)
            return false;
        PackDigits(digits, db_.records[record].width, value, slot.bytes);
        return ++slot.fill < slotSize_ || Queue(record);
    }

    bool Real(int record, std::string_view number) { return AppendText(record, SignalDatabase::Written::Real, number); }
    bool String(int record, std::string_view text) { return AppendText(record, SignalDatabase::Written::String, text); }

    // A change that could not be appended is reported for why it could not.
    void Fail(const char* what, int64_t line)
    {
        const char* why = AppendFailureText(appender_.failure());
        db_.message = LineMessage(why != nullptr ? why : what, line);
    }

private:
    // Where a record's changes wait: its slot of the staging area holds the
    // time indices of up to slotSize_ changes, then their values of `bytes`
    // bytes each.
    struct Slot {
        size_t at = 0;      // in the staging area
        uint16_t fill = 0;  // changes waiting
        uint8_t bytes = 0;  // value bytes of a staged record; 0 when not staged
    };

    // Logs a change of `record`'s `slot` at the current time; the room for
    // its value bytes, zeroed, which the caller fills, or null when the times
    // are full or the record cannot take its slot's changes. A slot's room is
    // zeroed all at once when it is emptied, rather than a change at a time.
    uint8_t* Stage(int record, const Slot& slot)
    {
        if (slot.fill == slotSize_ && !FlushSlot(static_cast<size_t>(record)))
            return nullptr;  // full and waiting in the queue
        if (timeIndex_ < 0) {
            timeIndex_ = appender_.TimeIndex();
            if (timeIndex_ < 0)
                return nullptr;
        }
        uint32_t* times = &staging_[slot.at];
        times[slot.fill] = static_cast<uint32_t>(timeIndex_);
        return ValuesOf(slot) + size_t{slot.fill} * slot.bytes;
    }

    // Where the values of `slot` wait, after its time indices.
    uint8_t* ValuesOf(const Slot& slot) { return reinterpret_cast<uint8_t*>(&staging_[slot.at + slotSize_]); }

    // Queues `record`'s full slot, asking for its record's cache lines, and
    // moves the slot queued longest into its record.
    bool Queue(int record);
    bool FlushSlot(size_t record);
    bool AppendCell(int record, int cell);
    // A text change; a record of bits, its staged changes moved in first,
    // keeps text from then on.
    bool AppendText(int record, SignalDatabase::Written kind, std::string_view written);

    SignalDatabase& db_;
    const TableGrowth& growth_;
    ChangeAppender appender_;

    // The staging area is about this size, each slot between the two sizes.
    // Larger slots move more changes for each visit to a record's tables,
    // which costs a few cache misses however many changes it moves; beyond
    // a few MiB the staging itself misses more than that saves.
    static constexpr size_t kStagingBytes = size_t{4} << 20;
    static constexpr size_t kMinSlot = 16;
    static constexpr size_t kMaxSlot = 256;
    static constexpr size_t kMaxStagingBytes = size_t{64} << 20;
    static constexpr int kMaxStagedBytes = 64;
    static constexpr int kNarrowBytes = 4;
    // Full slots wait this many slots' time: one for the record, one for
    // the room its changes go to, which the record says where is.
    static constexpr size_t kQueued = 2;
    std::array<int, kQueued> queue_;  // records, -1 for none
    size_t queued_ = 0;
    std::vector<Slot> slots_;         // per record
    std::vector<uint32_t, HugePageAllocator<uint32_t>> staging_;  // the slots, one after another
    uint32_t slotSize_ = kMinSlot;
    // The time index of the current time, once a change at it is staged;
    // -1 before that.
    int64_t timeIndex_ = -1;
};

}  // namespace vcd
