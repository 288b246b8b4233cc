// The one-thread reader's dump sink: sizing and emptying the staging slots.
#include "database/dump_appender.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace vcd {

void DumpAppender::StartStaging()
{
    const size_t records = db_.records.size();
    slots_.assign(records, Slot{});
    // Bytes of a change of every staged record together. A design of very
    // many signals stages those of up to 16 bits alone, whose slots take no
    // more than a few time indices' room.
    auto stagedBytes = [this, records](int maxBytes) {
        size_t bytes = 0;
        for (size_t r = 0; r < records; ++r) {
            const int n = db_.records[r].ValueBytes();
            if (n > 0 && n <= maxBytes)
                bytes += sizeof(uint32_t) + static_cast<size_t>(n);
        }
        return bytes;
    };
    int maxBytes = kMaxStagedBytes;
    size_t changeBytes = stagedBytes(maxBytes);
    if (changeBytes * kMinSlot > kMaxStagingBytes) {
        maxBytes = kNarrowBytes;
        changeBytes = stagedBytes(maxBytes);
    }
    const size_t perSlot = changeBytes != 0 ? kStagingBytes / changeBytes : kMaxSlot;
    slotSize_ = static_cast<uint32_t>(std::clamp(perSlot, kMinSlot, kMaxSlot));
    size_t at = 0;
    for (size_t r = 0; r < records; ++r) {
        const int n = db_.records[r].ValueBytes();
        if (n == 0 || n > maxBytes)
            continue;
        slots_[r].at = at;
        slots_[r].bytes = static_cast<uint8_t>(n);
        at += size_t{slotSize_} * (sizeof(uint32_t) + static_cast<size_t>(n));
    }
    staging_.assign(at, 0);
}

bool DumpAppender::FlushStaged()
{
    // Whoever reads on from here may add times of its own.
    timeIndex_ = -1;
    for (size_t r = 0; r < slots_.size(); ++r) {
        if (!FlushSlot(r))
            return false;
    }
    return true;
}

namespace {

// Copies `count` staged entries of `n` value bytes each to their tables.
// `n` is a std::integral_constant for the common sizes, so that a wide
// value is not a call to memcpy.
template <typename Size>
void MoveEntriesOf(const uint8_t* entry, size_t count, Size n, uint32_t* times, uint8_t* values)
{
    for (size_t i = 0; i < count; ++i, entry += sizeof(uint32_t) + n) {
        std::memcpy(times + i, entry, sizeof(uint32_t));
        std::memcpy(values + i * n, entry + sizeof(uint32_t), n);
    }
}

template <size_t N>
using Bytes = std::integral_constant<size_t, N>;

void MoveEntries(const uint8_t* entries, size_t count, size_t n, uint32_t* times, uint8_t* values)
{
    switch (n) {
    case 1: return MoveEntriesOf(entries, count, Bytes<1>{}, times, values);
    case 2: return MoveEntriesOf(entries, count, Bytes<2>{}, times, values);
    case 8: return MoveEntriesOf(entries, count, Bytes<8>{}, times, values);
    case 16: return MoveEntriesOf(entries, count, Bytes<16>{}, times, values);
    case 32: return MoveEntriesOf(entries, count, Bytes<32>{}, times, values);
    case 64: return MoveEntriesOf(entries, count, Bytes<64>{}, times, values);
    default: return MoveEntriesOf(entries, count, n, times, values);
    }
}

}  // namespace

bool DumpAppender::FlushSlot(size_t record)
{
    Slot& slot = slots_[record];
    const size_t count = slot.fill;
    if (count == 0)
        return true;
    SignalRecord& r = db_.records[record];
    if (!appender_.HasRoomFor(r, count))
        return false;
    const size_t n = slot.bytes;
    growth_.MakeRoom(r.timeIndices, count);
    growth_.MakeRoom(r.values, count * n);
    uint32_t* times = r.timeIndices.grow_by(count);
    uint8_t* values = r.values.grow_by(count * n);
    uint8_t* entries = &staging_[slot.at];
    MoveEntries(entries, count, n, times, values);
    std::memset(entries, 0, count * (sizeof(uint32_t) + n));
    slot.fill = 0;
    return true;
}

bool DumpAppender::AppendCell(int record, int cell)
{
    if (db_.records[record].HasTextValues()) {
        const char digit = "01xz"[cell];
        return AppendText(record, SignalDatabase::Written::Digits, std::string_view(&digit, 1));
    }
    return appender_.AppendCell(record, cell) == 0;
}

bool DumpAppender::AppendText(int record, SignalDatabase::Written kind, std::string_view written)
{
    if (slots_[record].bytes != 0) {
        if (!FlushSlot(record))
            return false;
        slots_[record].bytes = 0;
    }
    return appender_.AppendText(record, kind, written) == 0;
}

}  // namespace vcd
