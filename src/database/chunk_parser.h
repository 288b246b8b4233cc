#pragma once
// One chunk of the dump parsed on any thread into a chunk-local store, for
// the threaded reader to merge in file order (parallel_dump.h). Parsing only
// reads the database (codes, widths), which nobody changes meanwhile.
// Internal to the reader.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "database/byte_source.h"
#include "database/change_appender.h"
#include "database/dump_grammar.h"
#include "database/mapped_memory.h"
#include "database/signal_database.h"

namespace vcd {

template <typename T>
using Table = std::vector<T, MappedAllocator<T>>;

// How the chunks keep each record's values: bytes[r] bytes a change, or for
// a record where codes[r] is set (a 1-bit record of bits), its two-bit code
// alone, four to a byte once grouped, which takes the chunks waiting for the
// merge a quarter of the room.
struct ValueShapes {
    std::vector<uint32_t> bytes;
    std::vector<uint8_t> codes;
};

// A parsed chunk's times and changes; the tables of merged chunks are used
// again for later ones.
struct ChunkStore {
    // Local times: entry 0 is the time the chunk starts with (the previous
    // chunk's last), entry k > 0 is times[k - 1]; each is a time stamp that
    // carries changes, pushed when the time differs from the entry before.
    Table<int64_t> times;

    // The changes grouped by record: record touched[i] owns the changes
    // firstChange[i] .. firstChange[i + 1] and their value bytes from
    // firstByte[i] on, or for a record that keeps the code of each change
    // alone (see ValueShapes), their codes four to a byte from that byte's
    // lowest bits on. A change's time is its local entry, 0 for the start
    // time, kept as its step from the record's change before (from 0 for
    // its first), a byte each: a chunk has a few thousand times, so most
    // steps are short. A step of kLongStep or more is written kLongStep, and
    // the change's time is the record's next in longTimes, where record
    // touched[i] has firstLong[i] .. firstLong[i + 1].
    static constexpr uint8_t kLongStep = 255;
    Table<uint32_t> touched;
    Table<uint32_t> firstChange;
    Table<size_t> firstByte;
    Table<uint8_t> steps;
    Table<uint32_t> firstLong;
    Table<uint32_t> longTimes;
    Table<uint8_t> values;

    // The texts of the changes of records that keep text, in file order:
    // text k belongs to record textRecords[k] and ends at textEnds[k] in
    // textBytes.
    Table<char> textBytes;
    Table<uint32_t> textRecords;
    Table<size_t> textEnds;

    size_t changes() const { return firstChange.empty() ? 0 : firstChange.back(); }
    void Clear();
};

struct Chunk {
    int64_t begin = 0;
    int64_t end = 0;
    int64_t firstLine = 0;
    bool last = false;

    enum Outcome { Done, Error, Broken };  // Broken: the reader has to do this chunk itself
    Outcome outcome = Done;
    const char* error = nullptr;
    int64_t errorLine = 0;
    Carry carryIn;
    Carry carryOut;
    std::vector<int64_t> progress;  // positions of the progress lines passed

    bool startTimeUsed = false;  // changes before the chunk's first time stamp
    bool sawTime = false;
    int64_t endTime = 0;
    ChunkStore store;
};

// A thread's reusable working memory: the chunk's changes in file order
// before they are grouped. The log holds the record of each change, and
// TimeStep where the changes after it are at the next local time: in 16 bits
// when the database has fewer records than that number (most dumps), in 32
// otherwise. The values hold the changes' value bytes.
struct Scratch {
    template <typename Word>
    static constexpr Word TimeStep = std::numeric_limits<Word>::max();
    Table<uint16_t> shortLog;
    Table<uint32_t> longLog;
    Table<uint8_t> values;
    Table<uint32_t> countOf;  // per record, zero between chunks
    MappedBlock buffer;       // the token stream's
    // The grouped changes' long steps in file order: the record's place
    // among those touched, then the change's time.
    Table<std::pair<uint32_t, uint32_t>> longSteps;
};

// The threaded reader's dump sink (see dump_grammar.h): logs the changes of
// one chunk in file order, with their times in the chunk's local table.
class ChunkRecorder {
public:
    ChunkRecorder(const SignalDatabase& db, const std::vector<uint32_t>& valueBytes, Chunk& chunk, Scratch& scratch)
        : db_(db), valueBytes_(valueBytes), chunk_(chunk), scratch_(scratch),
          shortLog_(db.records.size() < Scratch::TimeStep<uint16_t>),
          valueLimit_(static_cast<size_t>(chunk.end - chunk.begin) * kValueBytesPerByte + kValueBytesAnyway)
    {
    }

    void Time(int64_t time)
    {
        chunk_.sawTime = true;
        chunk_.endTime = time;
        const Table<int64_t>& times = chunk_.store.times;
        timePending_ = times.empty() || times.back() != time;
    }

    [[gnu::always_inline]] bool Scalar(int record, int cell)
    {
        const uint32_t n = valueBytes_[record];
        if (n == 1) {
            scratch_.values.push_back(static_cast<uint8_t>(cell));
        } else if (n > 1) {
            const size_t at = scratch_.values.size();
            if (!HasRoom(at + n))
                return false;
            scratch_.values.resize(at + n);
            scratch_.values[at] = static_cast<uint8_t>(cell);
        } else if (db_.records[record].HasTextValues()) {
            const char digit = "01xz"[cell];
            return Text(record, SignalDatabase::Written::Digits, std::string_view(&digit, 1));
        }
        return Log(record);
    }

    bool Vector(int record, std::string_view digits)
    {
        const uint32_t n = valueBytes_[record];
        if (n == 0 && db_.records[record].HasTextValues())
            return Text(record, SignalDatabase::Written::Digits, digits);
        const size_t at = scratch_.values.size();
        if (!HasRoom(at + n))
            return false;
        scratch_.values.resize(at + n);
        PackDigits(digits, db_.records[record].width, scratch_.values.data() + at, static_cast<int>(n));
        return Log(record);
    }

    bool Real(int record, std::string_view number) { return Text(record, SignalDatabase::Written::Real, number); }
    bool String(int record, std::string_view text) { return Text(record, SignalDatabase::Written::String, text); }

    void Fail(const char* what, int64_t line)
    {
        chunk_.outcome = Chunk::Error;
        chunk_.error = what;
        chunk_.errorLine = line;
    }

    // The reader has to parse the chunk itself: a record of bits gets text
    // (which changes what it holds already), or the table of times or the
    // value bytes filled up.
    bool handedOver() const { return handedOver_; }

private:
    // A chunk's values stay within a multiple of its text: a short text of a
    // very wide signal's changes (b1 for 2^20 bits) would hold gigabytes
    // outside the load's memory budget, which the reader keeps to.
    static constexpr size_t kValueBytesPerByte = 32;
    static constexpr size_t kValueBytesAnyway = size_t{1} << 20;

    bool HasRoom(size_t valueBytes)
    {
        handedOver_ = handedOver_ || valueBytes > valueLimit_;
        return !handedOver_;
    }

    // A change of a record that keeps text, logged with its text as kept.
    bool Text(int record, SignalDatabase::Written kind, std::string_view written);

    bool HandOver()
    {
        handedOver_ = true;
        return false;
    }

    [[gnu::always_inline]] bool Log(int record)
    {
        if ((timePending_ || !chunk_.sawTime) && !NoteTime()) [[unlikely]]
            return HandOver();
        if (shortLog_)
            scratch_.shortLog.push_back(static_cast<uint16_t>(record));
        else
            scratch_.longLog.push_back(static_cast<uint32_t>(record));
        return true;
    }

    // A change before the chunk's first time stamp, or the first at a new
    // time, which takes the next local entry. False when the chunk has as
    // many times as a change can number.
    [[gnu::noinline]] bool NoteTime()
    {
        if (!chunk_.sawTime) {
            chunk_.startTimeUsed = true;
            return true;
        }
        Table<int64_t>& times = chunk_.store.times;
        if (times.size() >= UINT32_MAX - 1)
            return false;
        times.push_back(chunk_.endTime);
        if (shortLog_)
            scratch_.shortLog.push_back(Scratch::TimeStep<uint16_t>);
        else
            scratch_.longLog.push_back(Scratch::TimeStep<uint32_t>);
        timePending_ = false;
        return true;
    }

    const SignalDatabase& db_;
    const std::vector<uint32_t>& valueBytes_;  // per record
    Chunk& chunk_;
    Scratch& scratch_;
    bool shortLog_;
    bool timePending_ = false;  // the time stamp last read is not in the chunk's times yet
    size_t valueLimit_;
    bool handedOver_ = false;
    std::string text_;  // the text of the change being logged
};

// Parses `chunk` of `source` into its store, starting from what its carryIn
// says the chunk before left open, keeping values as `shapes` says.
void ParseChunk(const SignalDatabase& db, const ValueShapes& shapes, Chunk& chunk, Scratch& scratch,
                const ByteSource& source);

}  // namespace vcd
