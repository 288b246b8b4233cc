#pragma once
// The one-thread reader's dump sink (see dump_grammar.h): appends every
// change to the database at its current time. Internal to the reader.
// Records that keep text take their changes as text (text_values.h).
//
// Changes of signals up to 16 bits wait in a small slot per record and move
// into the record a slot at a time: appending each at once scatters the
// writes over thousands of growing tables, and the cache and TLB misses of
// that cost more than reading the file.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "database/change_appender.h"
#include "database/dump_grammar.h"
#include "database/signal_database.h"
#include "database/table_growth.h"

namespace vcd {

class DumpAppender {
public:
    DumpAppender(SignalDatabase& db, const TableGrowth& growth) : db_(db), growth_(growth), appender_(db, growth) {}

    // Sizes the slots for the records declared; before the first change.
    void StartStaging();
    // Moves every waiting change into its record. False when a record cannot
    // take them (see Fail).
    bool FlushStaged();

    void Time(int64_t time) { db_.currentTime = time; }

    [[gnu::always_inline]] bool Scalar(int record, int cell)
    {
        if (stageBytes_[record] == 0)
            return AppendCell(record, cell);
        const uint8_t value[4] = {static_cast<uint8_t>(cell)};
        return Stage(record, value);
    }

    bool Vector(int record, std::string_view digits)
    {
        const int n = stageBytes_[record];
        if (n == 0) {
            if (db_.records[record].HasTextValues())
                return AppendText(record, SignalDatabase::Written::Digits, digits);
            return appender_.AppendDigits(record, digits) == 0;
        }
        uint8_t bytes[4] = {};
        PackDigits(digits, db_.records[record].width, bytes, n);
        return Stage(record, bytes);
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
    bool Stage(int record, const uint8_t* value)
    {
        const int64_t time = appender_.TimeIndex();
        if (time < 0)
            return false;
        uint32_t& fill = slotFill_[record];
        const size_t slot = static_cast<size_t>(record) * slotSize_;
        slotTimes_[slot + fill] = static_cast<uint32_t>(time);
        const int n = stageBytes_[record];
        uint8_t* bytes = &slotValues_[slot * 4 + fill * n];
        for (int i = 0; i < n; ++i)
            bytes[i] = value[i];
        return ++fill < slotSize_ || FlushSlot(record);
    }

    bool FlushSlot(size_t record);
    bool AppendCell(int record, int cell);
    // A text change; a record of bits, its staged changes moved in first,
    // keeps text from then on.
    bool AppendText(int record, SignalDatabase::Written kind, std::string_view written);

    SignalDatabase& db_;
    const TableGrowth& growth_;
    ChangeAppender appender_;

    static constexpr size_t kStagedChanges = size_t{1} << 16;  // all slots together, about
    static constexpr size_t kMinSlot = 16;
    static constexpr size_t kMaxSlot = 256;
    std::vector<uint8_t> stageBytes_;  // per record: value bytes if staged, else 0
    // Per record a slot of slotSize_ time indices, and of as many values of
    // its byte count (in a stride of four bytes per change).
    std::vector<uint32_t> slotTimes_;
    std::vector<uint8_t> slotValues_;
    std::vector<uint32_t> slotFill_;
    size_t slotSize_ = kMinSlot;
};

}  // namespace vcd
