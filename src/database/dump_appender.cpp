// The one-thread reader's dump sink: sizing and emptying the staging slots.
#include "database/dump_appender.h"

#include <algorithm>
#include <cstring>
#include <new>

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
    // A multiple of 4, so that a slot's values fill whole words.
    slotSize_ = static_cast<uint32_t>(std::clamp(perSlot, kMinSlot, kMaxSlot) & ~size_t{3});
    size_t at = 0;
    for (size_t r = 0; r < records; ++r) {
        const int n = db_.records[r].ValueBytes();
        if (n == 0 || n > maxBytes)
            continue;
        slots_[r].at = at;
        slots_[r].bytes = static_cast<uint8_t>(n);
        at += size_t{slotSize_} + size_t{slotSize_} * static_cast<size_t>(n) / sizeof(uint32_t);
    }
    staging_.assign(at, 0);
}

bool DumpAppender::FlushStaged()
{
    // Whoever reads on from here may add times of its own.
    timeIndex_ = -1;
    queue_.fill(-1);
    for (size_t r = 0; r < slots_.size(); ++r) {
        if (!FlushSlot(r))
            return false;
    }
    return true;
}

bool DumpAppender::Queue(int record)
{
    int& oldest = queue_[queued_ % kQueued];
    if (oldest >= 0 && !FlushSlot(static_cast<size_t>(oldest)))
        return false;
    oldest = record;
    db_.records[record].PrefetchForAppend();
    // The record queued before this one has come: now where its changes go.
    const int previous = queue_[(queued_ + kQueued - 1) % kQueued];
    if (previous >= 0)
        db_.records[previous].PrefetchAppendRoom();
    ++queued_;
    return true;
}

bool DumpAppender::FlushSlot(size_t record)
{
    Slot& slot = slots_[record];
    const size_t count = slot.fill;
    if (count == 0)
        return true;
    SignalRecord& r = db_.records[record];
    if (!appender_.HasRoomFor(r, count))
        return false;
    const uint32_t* times = &staging_[slot.at];
    if (!growth_.MakeRoomForChanges(r, count, times[count - 1]))
        throw std::bad_alloc();
    uint8_t* values = ValuesOf(slot);
    r.AppendRun(times, 0, values, count);
    std::memset(values, 0, count * slot.bytes);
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
