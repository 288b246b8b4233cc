// Parsing one chunk of the dump into its local store: the changes logged in
// file order, then grouped by record for the merge.
#include "database/chunk_parser.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "database/packed_value.h"
#include "database/text_values.h"
#include "database/token_stream.h"

namespace vcd {

namespace {

StreamRange RangeOf(Chunk& chunk)
{
    StreamRange range;
    range.begin = chunk.begin;
    range.end = chunk.end;
    range.firstLine = chunk.firstLine;
    range.progressLog = &chunk.progress;
    return range;
}

// Writes the logged changes into their records' places: a change's time
// step, its value bytes (or code) after those of its record's changes
// before, and the times of long steps into scratch.longSteps.
template <typename Word>
void PlaceChanges(const ValueShapes& shapes, const Table<Word>& log, Scratch& scratch, const Table<uint32_t>& slotOf,
                  ChunkStore& store)
{
    const std::vector<uint32_t>& valueBytes = shapes.bytes;
    const size_t touchedCount = store.touched.size();
    store.steps.resize(store.firstChange[touchedCount]);
    uint8_t* steps = store.steps.data();
    Table<uint32_t> changePlace(store.firstChange.begin(), store.firstChange.end() - 1);
    Table<uint32_t> lastTime(touchedCount, 0);
    Table<size_t> bytePlace(store.firstByte.begin(), store.firstByte.end() - 1);
    for (size_t slot = 0; slot < touchedCount; ++slot) {
        if (shapes.codes[store.touched[slot]] != 0)
            bytePlace[slot] *= 4;
    }
    const uint8_t* value = scratch.values.data();
    uint8_t* bytes = store.values.data();
    uint32_t time = 0;
    for (const Word word : log) {
        if (word == Scratch::TimeStep<Word>) {
            ++time;
            continue;
        }
        const uint32_t slot = slotOf[word];
        const uint32_t step = time - lastTime[slot];
        lastTime[slot] = time;
        if (step < ChunkStore::kLongStep) [[likely]] {
            steps[changePlace[slot]++] = static_cast<uint8_t>(step);
        } else {
            steps[changePlace[slot]++] = ChunkStore::kLongStep;
            scratch.longSteps.emplace_back(slot, time);
        }
        const uint32_t n = valueBytes[word];
        if (n == 1 && shapes.codes[word] != 0) {
            // bytePlace counts codes here, from the record's first byte.
            PutCode(bytes, bytePlace[slot]++, *value++);
        } else if (n == 1) {
            bytes[bytePlace[slot]++] = *value++;
        } else if (n > 1) {
            std::memcpy(bytes + bytePlace[slot], value, n);
            bytePlace[slot] += n;
            value += n;
        }
    }
}

// Counting sort of the times of long steps by record, each record's in
// file order.
void GroupLongSteps(const Table<std::pair<uint32_t, uint32_t>>& longSteps, ChunkStore& store)
{
    const size_t touchedCount = store.touched.size();
    store.firstLong.assign(touchedCount + 1, 0);
    for (const auto& [slot, time] : longSteps)
        ++store.firstLong[slot + 1];
    for (size_t i = 0; i < touchedCount; ++i)
        store.firstLong[i + 1] += store.firstLong[i];
    store.longTimes.resize(longSteps.size());
    Table<uint32_t> place(store.firstLong.begin(), store.firstLong.end() - 1);
    for (const auto& [slot, time] : longSteps)
        store.longTimes[place[slot]++] = time;
}

// Counting sort of the logged changes by record. False when there are too
// many for the store's 32-bit counts.
template <typename Word>
bool Group(const ValueShapes& shapes, const Table<Word>& log, Chunk& chunk, Scratch& scratch)
{
    if (log.size() > UINT32_MAX)
        return false;  // only a line of gigabytes holds so many; the reader takes it
    ChunkStore& store = chunk.store;
    Table<uint32_t>& countOf = scratch.countOf;
    for (const Word word : log) {
        if (word != Scratch::TimeStep<Word> && countOf[word]++ == 0)
            store.touched.push_back(word);
    }
    std::sort(store.touched.begin(), store.touched.end());
    const size_t touchedCount = store.touched.size();
    store.firstChange.resize(touchedCount + 1);
    store.firstByte.resize(touchedCount + 1);
    uint32_t change = 0;
    size_t byte = 0;
    // countOf becomes each record's place in the grouped store.
    for (size_t i = 0; i < touchedCount; ++i) {
        const uint32_t record = store.touched[i];
        store.firstChange[i] = change;
        store.firstByte[i] = byte;
        const uint32_t count = countOf[record];
        change += count;
        byte += shapes.codes[record] != 0 ? (size_t{count} + 3) / 4 : static_cast<size_t>(count) * shapes.bytes[record];
        countOf[record] = static_cast<uint32_t>(i);
    }
    store.firstChange[touchedCount] = change;
    store.firstByte[touchedCount] = byte;
    store.values.resize(byte);
    scratch.longSteps.clear();
    PlaceChanges(shapes, log, scratch, countOf, store);
    GroupLongSteps(scratch.longSteps, store);
    for (const uint32_t record : store.touched)
        countOf[record] = 0;
    return true;
}

template <typename Word>
void ForgetCounts(const Table<Word>& log, Scratch& scratch)
{
    for (const Word word : log) {
        if (word != Scratch::TimeStep<Word>)
            scratch.countOf[word] = 0;
    }
}

// A chunk's changes are in one of the two logs.
bool Group(const ValueShapes& shapes, Chunk& chunk, Scratch& scratch)
{
    return scratch.longLog.empty() ? Group(shapes, scratch.shortLog, chunk, scratch)
                                   : Group(shapes, scratch.longLog, chunk, scratch);
}

// Gives the pages of a mapped table back to the system, keeping its room:
// a thread that waits for the merge holds no log meanwhile, and the next
// chunk's log faults in only what it fills.
template <typename T>
void ReleasePages(Table<T>& table)
{
    const size_t bytes = table.capacity() * sizeof(T);
    if (bytes >= kMappedBytes)
        ::madvise(table.data(), bytes, MADV_DONTNEED);
}

// Forgets a chunk the reader has to do itself.
void Release(Chunk& chunk, Scratch& scratch)
{
    ForgetCounts(scratch.shortLog, scratch);
    ForgetCounts(scratch.longLog, scratch);
    chunk.store.touched = {};
    chunk.store.steps = {};
    chunk.store.firstLong = {};
    chunk.store.longTimes = {};
    chunk.store.values = {};
    chunk.store.textBytes = {};
    chunk.store.textRecords = {};
    chunk.store.textEnds = {};
}

}  // namespace

void ChunkStore::Clear()
{
    times.clear();
    touched.clear();
    firstChange.clear();
    firstByte.clear();
    steps.clear();
    firstLong.clear();
    longTimes.clear();
    values.clear();
    textBytes.clear();
    textRecords.clear();
    textEnds.clear();
}

bool ChunkRecorder::Text(int record, SignalDatabase::Written kind, std::string_view written)
{
    if (!db_.records[record].HasTextValues())
        return HandOver();
    text_.clear();
    AppendTextAsKept(text_, kind, written);
    ChunkStore& store = chunk_.store;
    store.textBytes.insert(store.textBytes.end(), text_.begin(), text_.end());
    store.textRecords.push_back(static_cast<uint32_t>(record));
    store.textEnds.push_back(store.textBytes.size());
    return Log(record);
}

void ParseChunk(const SignalDatabase& db, const ValueShapes& shapes, Chunk& chunk, Scratch& scratch,
                const ByteSource& source)
{
    scratch.shortLog.clear();
    scratch.longLog.clear();
    scratch.values.clear();
    chunk.outcome = Chunk::Done;
    DumpGrammar<ChunkRecorder> grammar(db, TokenStream(source, nullptr, nullptr, RangeOf(chunk), &scratch.buffer),
                                       ChunkRecorder(db, shapes.bytes, chunk, scratch), !chunk.last, false);
    const TokenStream& tokens = grammar.tokens();
    const ChunkRecorder& recorder = grammar.sink();
    try {
        if (grammar.Resume(chunk.carryIn))
            grammar.Run();
        chunk.carryOut = std::move(grammar.carry());
        if (tokens.failed() || recorder.handedOver() || chunk.carryOut.kind == Carry::Restart)
            chunk.outcome = Chunk::Broken;
        if (chunk.outcome != Chunk::Broken && !Group(shapes, chunk, scratch))
            chunk.outcome = Chunk::Broken;
    } catch (const std::bad_alloc&) {
        chunk.outcome = Chunk::Broken;
    }
    if (chunk.outcome == Chunk::Broken)
        Release(chunk, scratch);
    ReleasePages(scratch.shortLog);
    ReleasePages(scratch.longLog);
    ReleasePages(scratch.values);
    ReleasePages(scratch.longSteps);
    scratch.buffer = grammar.tokens().TakeBuffer();
}

}  // namespace vcd
