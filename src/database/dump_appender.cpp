// The one-thread reader's dump sink: sizing and emptying the staging slots.
#include "database/dump_appender.h"


namespace vcd {

void DumpAppender::StartStaging()
{
    const size_t records = db_.records.size();
    stageBytes_.resize(records);
    for (size_t r = 0; r < records; ++r) {
        const int n = db_.records[r].ValueBytes();
        stageBytes_[r] = static_cast<uint8_t>(n <= 4 && !db_.records[r].HasTextValues() ? n : 0);
    }
    const size_t perSlot = records != 0 ? kStagedChanges / records : kMaxSlot;
    slotSize_ = perSlot < kMinSlot ? kMinSlot : (perSlot > kMaxSlot ? kMaxSlot : perSlot);
    slotTimes_.resize(records * slotSize_);
    slotValues_.resize(records * slotSize_ * 4);
    slotFill_.assign(records, 0);
}

bool DumpAppender::FlushStaged()
{
    for (size_t r = 0; r < slotFill_.size(); ++r) {
        if (!FlushSlot(r))
            return false;
    }
    return true;
}

bool DumpAppender::FlushSlot(size_t record)
{
    const size_t count = slotFill_[record];
    if (count == 0)
        return true;
    SignalRecord& r = db_.records[record];
    if (!appender_.HasRoomFor(r, count))
        return false;
    const size_t slot = record * slotSize_;
    const uint32_t* times = &slotTimes_[slot];
    const uint8_t* values = &slotValues_[slot * 4];
    const size_t n = stageBytes_[record];
    growth_.MakeRoom(r.timeIndices, count);
    growth_.MakeRoom(r.values, count * n);
    r.timeIndices.insert(r.timeIndices.end(), times, times + count);
    r.values.insert(r.values.end(), values, values + count * n);
    r.SummarizeSteps();
    slotFill_[record] = 0;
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
    if (stageBytes_[record] != 0) {
        if (!FlushSlot(record))
            return false;
        stageBytes_[record] = 0;
    }
    return appender_.AppendText(record, kind, written) == 0;
}

}  // namespace vcd
