#pragma once
// The dump section of a large file read on several threads. The dump is cut
// into chunks at line starts; threads parse the chunks into chunk-local
// stores (chunk_parser.h), each assuming that its chunk starts outside any
// pending token, and the calling thread merges them in file order. A chunk
// whose start is in fact inside something (a comment, a vector value waiting
// for its code) is parsed again there from the right state, so the result is
// always what the one-thread reader makes of the file: the same changes,
// times, messages and progress calls. Internal to the reader.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "database/byte_source.h"
#include "database/chunk_parser.h"
#include "database/signal_database.h"
#include "database/table_growth.h"

namespace vcd {

// Where the one-thread reader goes on by itself after the threaded one gave
// up on a piece it cannot parse alone (a read failure, a huge token, memory).
struct DumpResume {
    int64_t offset = 0;
    int64_t line = 1;
    int64_t quietBeforeLine = 0;  // progress up to this line was reported
};

class ParallelDump {
public:
    ParallelDump(SignalDatabase& db, const ByteSource& source, const TableGrowth& growth, int threads)
        : db_(db), source_(source), growth_(growth), threads_(threads)
    {
    }
    ~ParallelDump();
    ParallelDump(const ParallelDump&) = delete;
    ParallelDump& operator=(const ParallelDump&) = delete;

    // Reads the dump from `offset` (the start of line `line`) to the end in
    // chunks of about `chunkBytes`. 0 at the end, -1 on the first failure
    // (message set), 1 when the reader must go on from `resume` on its own.
    int Run(int64_t offset, int64_t line, int64_t chunkBytes, DumpResume& resume);

private:
    bool StartPool();
    void Work();  // a pool thread: parses chunks and helps merging
    // The next chunk to parse (the lock held), with a spare store.
    size_t Claim();
    bool CanClaim() const { return nextChunk_ < chunks_.size() && nextChunk_ < merged_ + window_; }
    void Parse(size_t c, Scratch& scratch, bool usable);
    // Counts the line feeds of chunk `c` (reading through `buffer`), then
    // waits for those of the chunks before it, which number its first line.
    // False when a count failed. The chunks are counted where they are
    // parsed, so no pass over the whole dump comes first.
    bool NumberLines(size_t c, MappedBlock& buffer);
    // Waits until chunk `c` is ready, parsing chunks here meanwhile when the
    // pool is small (helpsParsing_).
    void WaitFor(size_t c);
    // Parses `chunk` again from what the chunk before left open.
    void ParseAfter(Chunk& chunk, const Carry& carry);
    // Appends a parsed chunk to the database. False, with nothing appended,
    // when the tables cannot take it.
    bool Merge(const Chunk& chunk);
    bool PlaceTimes(const Chunk& chunk, uint32_t& startIndex, uint32_t& firstIndex);
    // The chunk's texts onto their records' text columns; false, with the
    // columns as they were, when they do not fit.
    bool AppendTexts(const ChunkStore& store);
    // Puts the text columns back as they were before AppendTexts.
    void UndoTexts();
    // Runs work(0 .. n - 1), spread over the pool when the `changes` it
    // appends are many.
    void ForEach(size_t n, size_t changes, const std::function<void(size_t)>& work);
    // Makes every record's step summary, spread over the pool, once the
    // whole dump is merged.
    void SummarizeSteps();
    // Runs work(0 .. slices - 1) on the pool's threads and this one.
    void Share(size_t slices, const std::function<void(size_t)>& work);
    void RunSlice(std::unique_lock<std::mutex>& held);
    // Marks merged chunk `c` done and keeps its store for a chunk still to
    // be claimed.
    void Recycle(size_t c);

    SignalDatabase& db_;
    ByteSource source_;
    const TableGrowth& growth_;
    int threads_;

    std::vector<Chunk> chunks_;
    ValueShapes shapes_;
    Scratch ownScratch_;                // for the chunks parsed on the calling thread
    bool ownUsable_ = true;
    // Whether the calling thread parses chunks while it waits. A few threads
    // parse more slowly than one merges, so it helps them; more parse faster,
    // and then a chunk it parses only holds up the merge, which all of them
    // wait for (the 1 GiB benchmark dumps loaded 5 to 25 % faster on 15
    // threads without its help).
    bool helpsParsing_ = true;
    static constexpr size_t kPoolOutparsingTheMerge = 4;

    // Threads take chunks in order, at most window_ ahead of the merge, so
    // the chunk stores held at once stay a few chunks' worth.
    // Each kind of waiter has its own condition, so that an event wakes only
    // the threads that wait for it: waking the whole pool at every chunk cost
    // the merging thread more than a millisecond a chunk on a busy machine.
    std::mutex lock_;
    std::condition_variable idle_;     // pool threads, for a chunk to parse or a slice of the merge
    std::condition_variable counted_;  // parsing threads, for their chunk's first line
    std::condition_variable merging_;  // the calling thread, for the chunk it merges next or the merge's slices
    size_t nextChunk_ = 0;
    size_t merged_ = 0;
    size_t window_ = 0;
    bool stop_ = false;
    std::vector<char> ready_;
    std::vector<int64_t> lineFeeds_;  // per chunk, -1 until counted (or when the count failed)
    size_t linesKnown_ = 1;           // chunks whose first line is numbered
    bool countFailed_ = false;
    std::vector<ChunkStore> spare_;  // stores of merged chunks, for the next ones
    // The merge's: per touched record of the chunk, whether it had no room
    // for the chunk's changes, and those that were given room.
    std::vector<uint8_t> lacksRoom_;
    std::vector<size_t> grown_;
    struct TextsBefore {
        TextColumn* column;
        size_t bytes;
        size_t ends;
        uint32_t widest;
    };
    std::vector<TextsBefore> textsBefore_;  // what AppendTexts changed
    // The slices of the merge in progress, which idle threads take.
    const std::function<void(size_t)>* job_ = nullptr;
    size_t jobNext_ = 0;
    size_t jobSlices_ = 0;
    size_t jobDone_ = 0;
    std::vector<std::thread> pool_;
};

}  // namespace vcd
