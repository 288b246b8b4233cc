// The threaded dump reader: cutting the dump into chunks, the pool that
// parses them ahead of the merge, and the merge in file order.
#include "database/parallel_dump.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "database/change_appender.h"
#include "database/packed_value.h"
#include "database/token_stream.h"

namespace vcd {

namespace {

// A chunk with this many changes is merged on several threads.
constexpr size_t kParallelMergeChanges = size_t{1} << 18;

// How many records ahead of the one it appends to the merge asks for the
// ones it comes to next.
constexpr size_t kRecordsAhead = 4;

// The merge gives the free pages of its heap back to the system after this
// much of the dump. The records' tables leave their blocks there as they
// outgrow them, and once larger than a few pages they move to pages of their
// own (growing_table.h): what they leave is not asked for again, and would
// stay resident up to the load's peak, which comes with its last chunks.
constexpr int64_t kHeapReturnBytes = int64_t{256} << 20;

void ReturnFreeHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Line feeds in [begin, end) of the input; -1 on a read failure. It reads
// through `buffer`, made a block of the token stream's if smaller, which the
// thread's stream then takes over: a buffer of its own for every chunk
// faulted in a megabyte of new pages each time.
int64_t CountLineFeeds(const ByteSource& source, int64_t begin, int64_t end, MappedBlock& buffer)
{
    if (buffer.size() < kBlockBytes + kPadding)
        buffer = MappedBlock(kBlockBytes + kPadding);
    const size_t piece = buffer.size() - kPadding;
    int64_t count = 0;
    for (int64_t at = begin; at < end;) {
        const size_t wanted = static_cast<size_t>(std::min<int64_t>(end - at, piece));
        const ssize_t n = source.Read(buffer.get(), wanted, at);
        if (n <= 0)
            return -1;
        count += std::count(buffer.get(), buffer.get() + n, '\n');
        at += n;
    }
    return count;
}

// Offset just after the first line feed at or after `from`; the size of the
// input if none, -1 on a read failure.
int64_t NextLineStart(const ByteSource& source, int64_t from)
{
    char piece[4096];
    while (from < source.size) {
        const ssize_t n = source.Read(piece, sizeof piece, from);
        if (n <= 0)
            return -1;
        if (const void* feed = std::memchr(piece, '\n', static_cast<size_t>(n)))
            return from + (static_cast<const char*>(feed) - piece) + 1;
        from += n;
    }
    return source.size;
}

// Chunks of about `chunkBytes` from `begin` to the end, each starting at a
// line; empty on a read failure. The first chunk's first line is
// `firstLine`; the others' are numbered as their line feeds are counted.
std::vector<Chunk> SplitDump(const ByteSource& source, int64_t begin, int64_t firstLine, int64_t chunkBytes)
{
    std::vector<int64_t> starts{begin};
    chunkBytes = std::max<int64_t>(chunkBytes, 1);
    for (int64_t nominal = begin + chunkBytes; nominal < source.size; nominal = starts.back() + chunkBytes) {
        const int64_t start = NextLineStart(source, nominal - 1);
        if (start < 0)
            return {};
        if (start >= source.size)
            break;
        starts.push_back(start);
    }
    std::vector<Chunk> chunks(starts.size());
    for (size_t i = 0; i < chunks.size(); ++i) {
        chunks[i].begin = starts[i];
        chunks[i].end = i + 1 < starts.size() ? starts[i + 1] : source.size;
    }
    chunks.back().last = true;
    chunks.front().firstLine = firstLine;
    return chunks;
}

// Appends the changes of touched record `i` of a chunk to `r`, which has
// room for them: a change at local time 0 lands at time index `startIndex`,
// one at local time k > 0 at `firstIndex + k - 1`, with its value bytes, or
// code when `codes`.
void AppendGrouped(SignalRecord& r, const ChunkStore& store, size_t i, bool codes, uint32_t startIndex,
                   uint32_t firstIndex)
{
    constexpr size_t kPiece = 256;
    uint32_t placed[kPiece];
    uint8_t unpacked[kPiece];
    const uint32_t from = store.firstChange[i];
    const size_t n = store.firstChange[i + 1] - from;
    const uint8_t* steps = store.steps.data() + from;
    const uint32_t* longTime = store.longTimes.data() + store.firstLong[i];
    const uint8_t* values = store.values.data() + store.firstByte[i];
    const size_t valueBytes = static_cast<size_t>(r.ValueBytes());
    uint32_t time = 0;
    for (size_t at = 0; at < n; at += kPiece) {
        const size_t k = std::min(kPiece, n - at);
        for (size_t j = 0; j < k; ++j) {
            const uint8_t step = steps[at + j];
            time = step == ChunkStore::kLongStep ? *longTime++ : time + step;
            placed[j] = time == 0 ? startIndex : firstIndex + time - 1;
        }
        if (codes) {
            for (size_t j = 0; j < k; ++j)
                unpacked[j] = static_cast<uint8_t>(CodeAt(values, at + j));
        }
        r.AppendRun(placed, 0, codes ? unpacked : values + at * valueBytes, k);
    }
}

// Working memory for chunks of a database of `records` records; false when
// there is no memory for it.
bool PrepareScratch(Scratch& scratch, size_t records)
{
    try {
        scratch.countOf.assign(records, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

ParallelDump::~ParallelDump()
{
    {
        std::lock_guard<std::mutex> held(lock_);
        stop_ = true;
    }
    idle_.notify_all();
    counted_.notify_all();
    for (std::thread& thread : pool_)
        thread.join();
}

int ParallelDump::Run(int64_t offset, int64_t line, int64_t chunkBytes, DumpResume& resume)
{
    resume = DumpResume{offset, line, line};
    chunks_ = SplitDump(source_, offset, line, chunkBytes);
    if (chunks_.empty())
        return 1;
    lineFeeds_.assign(chunks_.size(), -1);
    shapes_.bytes.resize(db_.records.size());
    shapes_.codes.resize(db_.records.size());
    for (size_t r = 0; r < db_.records.size(); ++r) {
        const SignalRecord& record = db_.records[r];
        shapes_.bytes[r] = static_cast<uint32_t>(record.ValueBytes());
        shapes_.codes[r] = record.width == 1 && !record.HasTextValues();
    }
    ready_.assign(chunks_.size(), 0);
    lacksRoom_.resize(db_.records.size());
    grown_.reserve(db_.records.size());
    window_ = static_cast<size_t>(threads_) + 2;
    spare_.reserve(window_ + 1);
    if (!StartPool())
        return 1;
    ownUsable_ = PrepareScratch(ownScratch_, db_.records.size());
    helpsParsing_ = ownUsable_ && pool_.size() < kPoolOutparsingTheMerge;

    Carry carry;  // what the merged chunks leave open
    int64_t heapReturnAt = offset + kHeapReturnBytes;
    for (size_t c = 0; c < chunks_.size(); ++c) {
        WaitFor(c);
        Chunk& chunk = chunks_[c];
        if (carry.kind != Carry::None)
            ParseAfter(chunk, carry);
        if (chunk.outcome == Chunk::Broken || !Merge(chunk)) {
            // Past the memory budget the load ends here (this throws);
            // otherwise the reader does the rest itself, from the start of
            // what is open.
            const bool open = carry.kind != Carry::None;
            resume.offset = open ? carry.originOffset : chunk.begin;
            resume.line = open ? carry.originLine : chunk.firstLine;
            resume.quietBeforeLine = chunk.firstLine;
            growth_.CheckBudget();
            return 1;
        }
        // What the threads hold counts too.
        growth_.CheckBudget();
        for (const int64_t position : chunk.progress)
            ReportProgress(db_.progress, position, source_.size);
        if (chunk.outcome == Chunk::Error) {
            db_.message = LineMessage(chunk.error, chunk.errorLine);
            return -1;
        }
        carry = std::move(chunk.carryOut);
        if (chunk.end >= heapReturnAt) {
            ReturnFreeHeap();
            heapReturnAt = chunk.end + kHeapReturnBytes;
        }
        Recycle(c);
    }
    SummarizeSteps();
    return 0;
}

bool ParallelDump::StartPool()
{
    try {
        pool_.reserve(static_cast<size_t>(threads_));
        for (int t = 0; t < std::max(threads_ - 1, 1); ++t)
            pool_.emplace_back([this] { Work(); });
    } catch (const std::exception&) {
        // Go on with the threads there are.
    }
    return !pool_.empty();
}

void ParallelDump::Work()
{
    Scratch scratch;
    const bool usable = PrepareScratch(scratch, db_.records.size());
    for (;;) {
        size_t c;
        {
            std::unique_lock<std::mutex> held(lock_);
            idle_.wait(held, [&] { return stop_ || (job_ != nullptr && jobNext_ < jobSlices_) || CanClaim(); });
            if (stop_)
                return;
            if (job_ != nullptr && jobNext_ < jobSlices_) {
                // Help the merge first: it is what the parsing waits for.
                RunSlice(held);
                continue;
            }
            c = Claim();
        }
        Parse(c, scratch, usable);
    }
}

size_t ParallelDump::Claim()
{
    const size_t c = nextChunk_++;
    if (!spare_.empty()) {
        chunks_[c].store = std::move(spare_.back());
        spare_.pop_back();
    }
    return c;
}

void ParallelDump::Parse(size_t c, Scratch& scratch, bool usable)
{
    Chunk& chunk = chunks_[c];
    chunk.store.Clear();
    chunk.outcome = Chunk::Broken;
    // Counted even when it cannot be parsed here: the chunks after it wait for its count.
    const bool numbered = NumberLines(c, scratch.buffer);
    if (usable && numbered) {
        try {
            ParseChunk(db_, shapes_, chunk, scratch, source_);
        } catch (const std::bad_alloc&) {
            chunk.outcome = Chunk::Broken;
        }
    }
    {
        std::lock_guard<std::mutex> held(lock_);
        ready_[c] = 1;
    }
    merging_.notify_one();
}

bool ParallelDump::NumberLines(size_t c, MappedBlock& buffer)
{
    int64_t feeds = -1;
    try {
        feeds = CountLineFeeds(source_, chunks_[c].begin, chunks_[c].end, buffer);
    } catch (const std::bad_alloc&) {
        feeds = -1;
    }
    std::unique_lock<std::mutex> held(lock_);
    lineFeeds_[c] = feeds;
    countFailed_ = countFailed_ || feeds < 0;
    for (; linesKnown_ < chunks_.size() && lineFeeds_[linesKnown_ - 1] >= 0; ++linesKnown_)
        chunks_[linesKnown_].firstLine = chunks_[linesKnown_ - 1].firstLine + lineFeeds_[linesKnown_ - 1];
    counted_.notify_all();
    counted_.wait(held, [&] { return linesKnown_ > c || countFailed_ || stop_; });
    return linesKnown_ > c && feeds >= 0;
}

void ParallelDump::WaitFor(size_t c)
{
    for (;;) {
        std::unique_lock<std::mutex> held(lock_);
        // Only this thread opens room for more chunks (Recycle), so none
        // becomes claimable while it waits.
        merging_.wait(held, [&] { return ready_[c] != 0 || (helpsParsing_ && CanClaim()); });
        if (ready_[c] != 0)
            return;
        const size_t claimed = Claim();
        held.unlock();
        Parse(claimed, ownScratch_, true);
    }
}

void ParallelDump::ParseAfter(Chunk& chunk, const Carry& carry)
{
    // The thread assumed a clean start.
    Chunk again;
    again.begin = chunk.begin;
    again.end = chunk.end;
    again.firstLine = chunk.firstLine;
    again.last = chunk.last;
    again.carryIn = carry;
    again.outcome = Chunk::Broken;
    try {
        if (ownUsable_)
            ParseChunk(db_, shapes_, again, ownScratch_, source_);
    } catch (const std::bad_alloc&) {
        again.outcome = Chunk::Broken;
    }
    chunk = std::move(again);
}

// Puts the chunk's times into the database's where they differ from the
// last one there. Its local entry 0 lands at `startIndex`, entry k > 0 at
// `firstIndex + k - 1`. False, with the times as they were, when they do not
// fit.
bool ParallelDump::PlaceTimes(const Chunk& chunk, uint32_t& startIndex, uint32_t& firstIndex)
{
    std::vector<int64_t>& times = db_.times;
    const size_t timesBefore = times.size();
    auto place = [&](int64_t time, uint32_t& index) {
        const int64_t at = TimeIndexForAppend(
            times, time, [this](auto& table) { growth_.MakeRoom(table, 1); }, db_.loadLimits.timeStamps);
        index = static_cast<uint32_t>(at);
        return at >= 0;
    };
    try {
        const Table<int64_t>& local = chunk.store.times;
        bool placed = !chunk.startTimeUsed || place(db_.currentTime, startIndex);
        if (placed && !local.empty()) {
            placed = place(local[0], firstIndex);
            // Every later entry differs from the one before it.
            const size_t rest = local.size() - 1;
            if (placed && static_cast<int64_t>(times.size() + rest) > db_.loadLimits.timeStamps) {
                placed = false;
            } else if (placed) {
                growth_.MakeRoom(times, rest);
                times.insert(times.end(), local.begin() + 1, local.end());
            }
        }
        if (!placed)
            times.resize(timesBefore);
        return placed;
    } catch (const std::bad_alloc&) {
        times.resize(std::min(times.size(), timesBefore));
        return false;
    }
}

bool ParallelDump::Merge(const Chunk& chunk)
{
    const size_t timesBefore = db_.times.size();
    const ChunkStore& store = chunk.store;
    const size_t touched = store.touched.size();
    uint32_t startIndex = 0;
    uint32_t firstIndex = 0;
    // A record that cannot number all its changes is left to the one-thread
    // reader, which names the line.
    for (size_t i = 0; i < touched; ++i) {
        const size_t count = store.firstChange[i + 1] - store.firstChange[i];
        if (int64_t{db_.records[store.touched[i]].transitionCount()} + static_cast<int64_t>(count) >
            db_.loadLimits.changesPerSignal)
            return false;
    }
    if (!PlaceTimes(chunk, startIndex, firstIndex))
        return false;
    // A record grows by what the rest of the file is expected to bring, so
    // that most records get room a few times only: every further reservation
    // copies a small table or moves a mapped one, on the merge that all
    // threads wait for. Room is reserved for values with x and z, so it is
    // at most 16 times what the record holds: room for the whole file from
    // the first chunk on would stand at the peak of the load beside the
    // chunks in flight. A record of less than a block holds its times plain,
    // four bytes each, where coded they take about a byte: it grows by at
    // most 4 times, as 16 times its size would be several times what its
    // next changes take, and stay so on a dump of a few hundred megabytes.
    const double hint = static_cast<double>(source_.size) / static_cast<double>(chunk.end) * 1.03;
    const double factor = std::clamp(hint, 1.125, 16.0);
    const double firstBlockFactor = std::min(factor, 4.0);
    const uint32_t lastTimeIndex = static_cast<uint32_t>(db_.times.size() - 1);
    if (!AppendTexts(store)) {
        db_.times.resize(timesBefore);
        return false;
    }
    auto changesOf = [&](size_t i) { return size_t{store.firstChange[i + 1] - store.firstChange[i]}; };
    auto append = [&](size_t i) {
        const uint32_t record = store.touched[i];
        AppendGrouped(db_.records[record], store, i, shapes_.codes[record] != 0, startIndex, firstIndex);
    };
    // The records with room are appended to first, over the pool: finding
    // whether a record has room reads its last block, a cache miss apiece,
    // which the append then finds cached. The others are given room here,
    // on the calling thread, so that their blocks come from its heap, and
    // are appended to after.
    ForEach(touched, store.changes(), [&](size_t i) {
        // The records a few on are asked for meanwhile, in two steps.
        if (i + 2 * kRecordsAhead < touched)
            db_.records[store.touched[i + 2 * kRecordsAhead]].PrefetchForAppend();
        if (i + kRecordsAhead < touched)
            db_.records[store.touched[i + kRecordsAhead]].PrefetchAppendRoom();
        lacksRoom_[i] = !db_.records[store.touched[i]].HasRoomFor(changesOf(i), lastTimeIndex);
        if (!lacksRoom_[i])
            append(i);
    });
    // Without room for all, the database goes back to what the chunks before
    // left.
    auto undo = [&] {
        for (size_t i = 0; i < touched; ++i) {
            SignalRecord& r = db_.records[store.touched[i]];
            if (!lacksRoom_[i])
                r.Truncate(static_cast<size_t>(r.transitionCount()) - changesOf(i));
        }
        UndoTexts();
        db_.times.resize(timesBefore);
    };
    grown_.clear();
    size_t grownChanges = 0;
    try {
        for (size_t i = 0; i < touched; ++i) {
            if (!lacksRoom_[i])
                continue;
            SignalRecord& r = db_.records[store.touched[i]];
            const double growth = r.transitionCount() < ChangeStore::kBlockChanges ? firstBlockFactor : factor;
            if (!growth_.ReserveChanges(r, changesOf(i), lastTimeIndex, growth)) {
                undo();
                return false;
            }
            grown_.push_back(i);
            grownChanges += changesOf(i);
        }
    } catch (const LoadMemoryExhausted&) {
        // Past the load's budget; the load ends.
        undo();
        throw;
    }
    ForEach(grown_.size(), grownChanges, [&](size_t k) { append(grown_[k]); });
    if (chunk.sawTime)
        db_.currentTime = chunk.endTime;
    return true;
}

void ParallelDump::SummarizeSteps()
{
    const size_t records = db_.records.size();
    const size_t slices = std::min(records, static_cast<size_t>(threads_) * 8);
    if (slices == 0)
        return;
    Share(slices, [&](size_t s) {
        for (size_t r = records * s / slices; r < records * (s + 1) / slices; ++r)
            db_.records[r].SummarizeSteps();
    });
}

bool ParallelDump::AppendTexts(const ChunkStore& store)
{
    std::vector<TextsBefore>& undo = textsBefore_;
    undo.clear();
    try {
        size_t begin = 0;
        for (size_t k = 0; k < store.textRecords.size(); ++k) {
            const SignalRecord& r = db_.records[store.textRecords[k]];
            TextColumn& column = db_.texts[r.texts];
            // Until the merge appends the record's changes, it has as many as texts.
            if (column.ends.size() == static_cast<size_t>(r.transitionCount()))
                undo.push_back({&column, column.bytes.size(), column.ends.size(), column.widest});
            const size_t end = store.textEnds[k];
            column.bytes.append(store.textBytes.data() + begin, end - begin);
            if (column.bytes.size() > UINT32_MAX)
                throw std::bad_alloc();
            growth_.MakeRoom(column.ends, 1);
            column.ends.push_back(static_cast<uint32_t>(column.bytes.size()));
            column.widest = std::max(column.widest, static_cast<uint32_t>(end - begin));
            begin = end;
        }
    } catch (const std::bad_alloc&) {
        UndoTexts();
        return false;
    }
    return true;
}

void ParallelDump::UndoTexts()
{
    for (const TextsBefore& before : textsBefore_) {
        before.column->bytes.resize(before.bytes);
        before.column->ends.resize(before.ends);
        before.column->widest = before.widest;
    }
}

void ParallelDump::ForEach(size_t n, size_t changes, const std::function<void(size_t)>& work)
{
    if (threads_ > 1 && n > 1 && changes >= kParallelMergeChanges) {
        // The slices shrink towards the end, so that the threads finish at
        // about the same time: the merge waits for the last slice to be
        // done, and a thread that takes one late then holds it up less.
        const uint64_t slices = std::min<uint64_t>(n, static_cast<uint64_t>(threads_) * 4);
        auto start = [&](uint64_t s) {
            return static_cast<size_t>(n - n * (slices - s) * (slices - s) / (slices * slices));
        };
        Share(static_cast<size_t>(slices), [&](size_t s) {
            for (size_t i = start(s); i < start(s + 1); ++i)
                work(i);
        });
    } else {
        for (size_t i = 0; i < n; ++i)
            work(i);
    }
}

void ParallelDump::Share(size_t slices, const std::function<void(size_t)>& work)
{
    std::unique_lock<std::mutex> held(lock_);
    job_ = &work;
    jobNext_ = 0;
    jobSlices_ = slices;
    jobDone_ = 0;
    idle_.notify_all();
    while (jobNext_ < jobSlices_)
        RunSlice(held);
    merging_.wait(held, [&] { return jobDone_ == jobSlices_; });
    job_ = nullptr;
}

void ParallelDump::RunSlice(std::unique_lock<std::mutex>& held)
{
    const size_t slice = jobNext_++;
    const std::function<void(size_t)>* work = job_;
    held.unlock();
    (*work)(slice);
    held.lock();
    if (++jobDone_ == jobSlices_)
        merging_.notify_one();
}

void ParallelDump::Recycle(size_t c)
{
    ChunkStore used = std::move(chunks_[c].store);
    chunks_[c] = Chunk{};
    {
        std::lock_guard<std::mutex> held(lock_);
        merged_ = c + 1;
        // A store is kept only for a chunk still to be claimed: at the end of
        // the load, where its peak is, the stores of the last chunks go back
        // to the system as they are merged instead of waiting there.
        if (spare_.size() < std::min(spare_.capacity(), chunks_.size() - nextChunk_))
            spare_.push_back(std::move(used));
    }
    // One more chunk may be claimed.
    idle_.notify_one();
}

}  // namespace vcd
