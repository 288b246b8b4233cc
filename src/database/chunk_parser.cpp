// Parsing one chunk of the dump into its local store: the changes logged in
// file order, then grouped by record for the merge.
#include "database/chunk_parser.h"

#include <algorithm>
#include <cstring>
#include <new>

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

// Counting sort of the logged changes by record. False when there are too
// many for the store's 32-bit counts.
bool Group(const std::vector<uint32_t>& valueBytes, Chunk& chunk, Scratch& scratch)
{
    if (scratch.records.size() > UINT32_MAX)
        return false;  // only a line of gigabytes holds so many; the reader takes it
    ChunkStore& store = chunk.store;
    Table<uint32_t>& countOf = scratch.countOf;
    for (const uint32_t record : scratch.records) {
        if (countOf[record]++ == 0)
            store.touched.push_back(record);
    }
    std::sort(store.touched.begin(), store.touched.end());
    const size_t touchedCount = store.touched.size();
    store.firstChange.resize(touchedCount + 1);
    store.firstByte.resize(touchedCount + 1);
    uint32_t change = 0;
    size_t byte = 0;
    // countOf becomes each record's place in the grouped store.
    Table<size_t> bytePlace(touchedCount);
    for (size_t i = 0; i < touchedCount; ++i) {
        const uint32_t record = store.touched[i];
        store.firstChange[i] = change;
        store.firstByte[i] = byte;
        const uint32_t count = countOf[record];
        change += count;
        byte += static_cast<size_t>(count) * valueBytes[record];
        countOf[record] = static_cast<uint32_t>(i);
    }
    store.firstChange[touchedCount] = change;
    store.firstByte[touchedCount] = byte;
    store.timeIndices.resize(change);
    store.values.resize(byte);
    Table<uint32_t> changePlace(store.firstChange.begin(), store.firstChange.end() - 1);
    std::copy(store.firstByte.begin(), store.firstByte.end() - 1, bytePlace.begin());
    const uint8_t* value = scratch.values.data();
    for (size_t c = 0; c < scratch.records.size(); ++c) {
        const uint32_t record = scratch.records[c];
        const uint32_t slot = countOf[record];
        store.timeIndices[changePlace[slot]++] = scratch.times[c];
        const uint32_t n = valueBytes[record];
        if (n == 0)
            continue;  // a signal of width 0 has no value bytes, nor a table for them
        std::memcpy(store.values.data() + bytePlace[slot], value, n);
        bytePlace[slot] += n;
        value += n;
    }
    for (const uint32_t record : store.touched)
        countOf[record] = 0;
    return true;
}

// Forgets a chunk the reader has to do itself.
void Release(Chunk& chunk, Scratch& scratch)
{
    for (const uint32_t record : scratch.records)
        scratch.countOf[record] = 0;
    chunk.store.touched = {};
    chunk.store.timeIndices = {};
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
    timeIndices.clear();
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

void ParseChunk(const SignalDatabase& db, const std::vector<uint32_t>& valueBytes, Chunk& chunk, Scratch& scratch,
                const ByteSource& source)
{
    scratch.records.clear();
    scratch.times.clear();
    scratch.values.clear();
    chunk.outcome = Chunk::Done;
    DumpGrammar<ChunkRecorder> grammar(db, TokenStream(source, nullptr, nullptr, RangeOf(chunk), &scratch.buffer),
                                       ChunkRecorder(db, valueBytes, chunk, scratch), !chunk.last, false);
    const TokenStream& tokens = grammar.tokens();
    const ChunkRecorder& recorder = grammar.sink();
    try {
        if (grammar.Resume(chunk.carryIn))
            grammar.Run();
        chunk.carryOut = std::move(grammar.carry());
        if (tokens.failed() || recorder.handedOver() || chunk.carryOut.kind == Carry::Restart)
            chunk.outcome = Chunk::Broken;
        if (chunk.outcome != Chunk::Broken && !Group(valueBytes, chunk, scratch))
            chunk.outcome = Chunk::Broken;
    } catch (const std::bad_alloc&) {
        chunk.outcome = Chunk::Broken;
    }
    if (chunk.outcome == Chunk::Broken)
        Release(chunk, scratch);
    scratch.buffer = grammar.tokens().TakeBuffer();
}

}  // namespace vcd
