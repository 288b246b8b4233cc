// The dump section of a large file read on several threads. The dump is cut
// into chunks at line starts; threads parse the chunks into chunk-local
// stores, each assuming that its chunk starts outside any pending token, and
// the calling thread merges them in file order. A chunk whose start is in
// fact inside something (a comment, a vector value waiting for its code) is
// parsed again there from the right state, so the result is always what the
// one-thread reader makes of the file: the same changes, times, messages and
// progress calls.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "database/mapped_memory.h"
#include "database/signal_database.h"
#include "database/token_stream.h"
#include "database/vcd_words.h"

namespace {

using vcd::IsDumpKeyword;
using vcd::LeadingInteger;
using vcd::TokenStream;
template <typename T>
using Table = std::vector<T, vcd::MappedAllocator<T>>;

// What a chunk leaves open for the next one at its end.
struct Carry {
    enum Kind { None, Comment, VectorCode, RealCode };
    Kind kind = None;
    std::string digits;        // VectorCode: the digits waiting for their code
    int64_t originOffset = 0;  // where the open token started
    int64_t originLine = 0;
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
    // firstByte[i] on.
    Table<uint32_t> touched;
    Table<uint32_t> firstChange;
    Table<size_t> firstByte;
    Table<uint32_t> timeIndices;
    Table<uint8_t> values;

    void Clear()
    {
        times.clear();
        touched.clear();
        firstChange.clear();
        firstByte.clear();
        timeIndices.clear();
        values.clear();
    }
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
// before they are grouped.
struct Scratch {
    Table<uint32_t> records;
    Table<uint32_t> times;
    Table<uint8_t> values;
    Table<uint32_t> countOf;  // per record, zero between chunks
    vcd::MappedBlock buffer;  // the token stream's
};

constexpr size_t kCountPiece = size_t{1} << 20;
// A chunk with this many changes is merged on several threads.
constexpr size_t kParallelMergeChanges = size_t{1} << 18;

// Line feeds in [begin, end) of the file; -1 on a read failure.
int64_t CountLineFeeds(int fd, int64_t begin, int64_t end)
{
    const size_t piece = static_cast<size_t>(std::clamp<int64_t>(end - begin, 1, kCountPiece));
    const vcd::MappedBlock buffer(piece);
    int64_t count = 0;
    for (int64_t at = begin; at < end;) {
        const size_t wanted = static_cast<size_t>(std::min<int64_t>(end - at, piece));
        const ssize_t n = ::pread(fd, buffer.get(), wanted, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        count += std::count(buffer.get(), buffer.get() + n, '\n');
        at += n;
    }
    return count;
}

// Offset just after the first line feed at or after `from`; `fileSize` if none.
int64_t NextLineStart(int fd, int64_t from, int64_t fileSize)
{
    char piece[4096];
    while (from < fileSize) {
        const ssize_t n = ::pread(fd, piece, sizeof piece, from);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        if (const void* feed = std::memchr(piece, '\n', static_cast<size_t>(n)))
            return from + (static_cast<const char*>(feed) - piece) + 1;
        from += n;
    }
    return fileSize;
}

// Runs `work(index)` for indices 0 .. count - 1 on up to `threads` threads,
// the calling thread among them.
template <typename Work>
void ParallelFor(int threads, size_t count, Work work)
{
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::thread> pool;
    try {
        pool.reserve(static_cast<size_t>(threads));
        for (int t = 1; t < threads && static_cast<size_t>(t) < count; ++t)
            pool.emplace_back(run);
    } catch (const std::exception&) {
        // Fewer threads do the same work.
    }
    run();
    for (std::thread& thread : pool)
        thread.join();
}

}  // namespace

// Parses one chunk into its local store. Runs on any thread: it only reads
// the database (codes, widths), which nobody changes meanwhile.
struct SignalDatabase::ChunkParser {
    const SignalDatabase& db;
    const std::vector<uint32_t>& valueBytes;  // per record
    Chunk& chunk;
    Scratch& scratch;
    TokenStream tokens;
    int64_t currentTime = 0;

    ChunkParser(const SignalDatabase& database, const std::vector<uint32_t>& bytes, Chunk& c, Scratch& s, int fd,
                int64_t fileSize)
        : db(database), valueBytes(bytes), chunk(c), scratch(s),
          tokens(fd, fileSize, nullptr, nullptr, Range(c), &s.buffer)
    {
    }

    static vcd::StreamRange Range(Chunk& c)
    {
        vcd::StreamRange range;
        range.begin = c.begin;
        range.end = c.end;
        range.firstLine = c.firstLine;
        range.progressLog = &c.progress;
        return range;
    }

    void Run()
    {
        scratch.records.clear();
        scratch.times.clear();
        scratch.values.clear();
        chunk.outcome = Chunk::Done;
        try {
            if (TakeCarry())
                Parse();
            if (tokens.failed())
                chunk.outcome = Chunk::Broken;
            if (chunk.outcome != Chunk::Broken)
                Group();
        } catch (const std::bad_alloc&) {
            chunk.outcome = Chunk::Broken;
        }
        if (chunk.outcome == Chunk::Broken)
            Release();
        scratch.buffer = tokens.TakeBuffer();
    }

    // Finishes what the previous chunk left open. False when the chunk ends
    // (or fails) in it.
    bool TakeCarry()
    {
        const Carry& in = chunk.carryIn;
        std::string_view token;
        switch (in.kind) {
        case Carry::None:
            return true;
        case Carry::Comment:
            while (tokens.Next(token)) {
                if (token == "$end")
                    return true;
            }
            return LeaveOpen(in);
        case Carry::RealCode:
            return tokens.Next(token) || LeaveOpen(in);
        case Carry::VectorCode:
            if (!tokens.Next(token)) {
                if (chunk.last)
                    return Fail("Can't load transition");
                return LeaveOpen(in);
            }
            return AppendVector(token, in.digits);
        }
        return true;
    }

    bool Parse()
    {
        std::string_view token;
        while (tokens.Next(token)) {
            const int cell = SignalDatabase::kScalarCells[static_cast<unsigned char>(token[0])];
            if (cell >= 0) {
                const int record = db.FindCode(token.substr(1));
                if (record < 0)
                    return Fail("Can't load transition");
                AppendCell(record, cell);
            } else if (!TakeOther(token)) {
                return false;
            }
        }
        return true;
    }

    bool TakeOther(std::string_view token)
    {
        const int64_t line = tokens.line();
        const int64_t offset = tokens.OffsetOf(token.data());
        switch (token[0]) {
        case '#': {
            int64_t time = 0;
            if (!LeadingInteger(token.substr(1), time))
                return Fail("Can't read time");
            currentTime = time;
            chunk.sawTime = true;
            chunk.endTime = time;
            return true;
        }
        case 'b':
        case 'B': {
            std::string_view code;
            if (!tokens.NextKeeping(token, code)) {
                if (chunk.last || tokens.failed())
                    return Fail("Can't load transition");
                Carry open{Carry::VectorCode, std::string(token.substr(1)), offset, line};
                return LeaveOpen(open);
            }
            return AppendVector(code, token.substr(1));
        }
        case 'r':
        case 'R':
        case 's':
        case 'S': {
            std::string_view code;
            if (!tokens.Next(code) && !chunk.last && !tokens.failed())
                return LeaveOpen(Carry{Carry::RealCode, {}, offset, line});
            return true;
        }
        case '$':
            if (IsDumpKeyword(token))
                return true;
            if (token == "$comment") {
                std::string_view word;
                while (tokens.Next(word)) {
                    if (word == "$end")
                        return true;
                }
                if (!chunk.last && !tokens.failed())
                    return LeaveOpen(Carry{Carry::Comment, {}, offset, line});
                return true;
            }
            break;
        default:
            break;
        }
        return Fail("Can't load transition");
    }

    bool AppendVector(std::string_view code, std::string_view digits)
    {
        const int record = db.FindCode(code);
        if (record < 0)
            return Fail("Can't load transition");
        const uint32_t n = valueBytes[record];
        const size_t at = scratch.values.size();
        scratch.values.resize(at + n);
        SignalDatabase::PackDigits(digits, db.records[record].width, scratch.values.data() + at, static_cast<int>(n));
        Log(record);
        return true;
    }

    void AppendCell(int record, int cell)
    {
        const uint32_t n = valueBytes[record];
        if (n == 1) {
            scratch.values.push_back(static_cast<uint8_t>(cell));
        } else if (n > 1) {
            const size_t at = scratch.values.size();
            scratch.values.resize(at + n);
            scratch.values[at] = static_cast<uint8_t>(cell);
        }
        Log(record);
    }

    void Log(int record)
    {
        uint32_t time = 0;
        if (chunk.sawTime) {
            if (chunk.store.times.empty() || chunk.store.times.back() != currentTime)
                chunk.store.times.push_back(currentTime);
            time = static_cast<uint32_t>(chunk.store.times.size());
        } else {
            chunk.startTimeUsed = true;
        }
        scratch.records.push_back(static_cast<uint32_t>(record));
        scratch.times.push_back(time);
    }

    bool LeaveOpen(const Carry& open)
    {
        chunk.carryOut = open;
        return false;
    }

    bool Fail(const char* what)
    {
        chunk.outcome = Chunk::Error;
        chunk.error = what;
        chunk.errorLine = tokens.line();
        return false;
    }

    // Counting sort of the logged changes by record.
    void Group()
    {
        if (scratch.records.size() > UINT32_MAX) {
            // Only a line of gigabytes holds so many; the reader takes it.
            chunk.outcome = Chunk::Broken;
            return;
        }
        Table<uint32_t>& countOf = scratch.countOf;
        for (const uint32_t record : scratch.records) {
            if (countOf[record]++ == 0)
                chunk.store.touched.push_back(record);
        }
        std::sort(chunk.store.touched.begin(), chunk.store.touched.end());
        const size_t touchedCount = chunk.store.touched.size();
        chunk.store.firstChange.resize(touchedCount + 1);
        chunk.store.firstByte.resize(touchedCount + 1);
        uint32_t change = 0;
        size_t byte = 0;
        // countOf becomes each record's place in the grouped store.
        Table<size_t> bytePlace(touchedCount);
        for (size_t i = 0; i < touchedCount; ++i) {
            const uint32_t record = chunk.store.touched[i];
            chunk.store.firstChange[i] = change;
            chunk.store.firstByte[i] = byte;
            const uint32_t count = countOf[record];
            change += count;
            byte += static_cast<size_t>(count) * valueBytes[record];
            countOf[record] = static_cast<uint32_t>(i);
        }
        chunk.store.firstChange[touchedCount] = change;
        chunk.store.firstByte[touchedCount] = byte;
        chunk.store.timeIndices.resize(change);
        chunk.store.values.resize(byte);
        Table<uint32_t> changePlace(chunk.store.firstChange.begin(), chunk.store.firstChange.end() - 1);
        std::copy(chunk.store.firstByte.begin(), chunk.store.firstByte.end() - 1, bytePlace.begin());
        const uint8_t* value = scratch.values.data();
        for (size_t c = 0; c < scratch.records.size(); ++c) {
            const uint32_t record = scratch.records[c];
            const uint32_t slot = countOf[record];
            chunk.store.timeIndices[changePlace[slot]++] = scratch.times[c];
            const uint32_t n = valueBytes[record];
            if (n == 0)
                continue;  // a signal of width 0 has no value bytes, nor a table for them
            std::memcpy(chunk.store.values.data() + bytePlace[slot], value, n);
            bytePlace[slot] += n;
            value += n;
        }
        for (const uint32_t record : chunk.store.touched)
            countOf[record] = 0;
    }

    // Appends a parsed chunk to the database: its times where they differ
    // from the last one there, its changes to their records (through
    // `share(slices, work)`, which runs work(0 .. slices - 1) on the pool's
    // threads, when there are many). False, with nothing appended, when the
    // tables cannot take them.
    template <typename Share>
    static bool Merge(SignalDatabase& db, const Chunk& chunk, int64_t fileSize, int threads, Share share)
    {
        std::vector<int64_t>& times = db.times;
        const size_t timesBefore = times.size();
        const size_t touched = chunk.store.touched.size();
        std::vector<std::pair<size_t, size_t>> oldSizes;
        // Where the chunk's local times land: entry 0 at startIndex, entry
        // k > 0 at firstIndex + k - 1.
        uint32_t startIndex = 0;
        uint32_t firstIndex = 0;
        try {
            oldSizes.resize(touched);
            auto place = [&](int64_t time, uint32_t& index) {
                if (times.empty() || times.back() != time) {
                    if (times.size() > UINT32_MAX)
                        return false;
                    db.MakeRoom(times, 1);
                    times.push_back(time);
                }
                index = static_cast<uint32_t>(times.size() - 1);
                return true;
            };
            const Table<int64_t>& local = chunk.store.times;
            bool placed = !chunk.startTimeUsed || place(db.currentTime, startIndex);
            if (placed && !local.empty()) {
                placed = place(local[0], firstIndex);
                // Every later entry differs from the one before it.
                const size_t rest = local.size() - 1;
                if (placed && times.size() + rest > size_t{UINT32_MAX} + 1) {
                    placed = false;
                } else if (placed) {
                    db.MakeRoom(times, rest);
                    times.insert(times.end(), local.begin() + 1, local.end());
                }
            }
            if (!placed) {
                times.resize(timesBefore);
                return false;
            }
        } catch (const std::bad_alloc&) {
            times.resize(std::min(times.size(), timesBefore));
            return false;
        }
        // Room for the chunk is made here, on the calling thread, so that
        // the records' blocks come from its heap; copying needs no memory.
        // A record grows by what the rest of the file is expected to bring.
        const double hint = static_cast<double>(fileSize) / static_cast<double>(chunk.end) * 1.03;
        const double factor = hint < 1.125 ? 1.125 : (hint > 16 ? 16 : hint);
        auto reserve = [factor](auto& table, size_t extra) {
            const size_t wanted = table.size() + extra;
            if (table.capacity() < wanted)
                table.reserve(std::max(wanted, static_cast<size_t>(static_cast<double>(wanted) * factor)));
        };
        try {
            for (size_t i = 0; i < touched; ++i) {
                SignalRecord& r = db.records[chunk.store.touched[i]];
                oldSizes[i] = {r.timeIndices.size(), r.values.size()};
                reserve(r.timeIndices, chunk.store.firstChange[i + 1] - chunk.store.firstChange[i]);
                reserve(r.values, chunk.store.firstByte[i + 1] - chunk.store.firstByte[i]);
            }
        } catch (const std::bad_alloc&) {
            times.resize(timesBefore);
            return false;
        }

        auto append = [&](size_t i) {
            SignalRecord& r = db.records[chunk.store.touched[i]];
            const uint32_t from = chunk.store.firstChange[i];
            const uint32_t to = chunk.store.firstChange[i + 1];
            r.timeIndices.resize(oldSizes[i].first + (to - from));
            uint32_t* out = r.timeIndices.data() + oldSizes[i].first;
            for (uint32_t j = from; j < to; ++j) {
                const uint32_t local = chunk.store.timeIndices[j];
                *out++ = local == 0 ? startIndex : firstIndex + local - 1;
            }
            const uint8_t* bytes = chunk.store.values.data();
            if (chunk.store.firstByte[i + 1] != chunk.store.firstByte[i])
                r.values.insert(r.values.end(), bytes + chunk.store.firstByte[i], bytes + chunk.store.firstByte[i + 1]);
        };
        if (threads > 1 && chunk.store.timeIndices.size() >= kParallelMergeChanges) {
            const size_t slices = std::min<size_t>(touched, static_cast<size_t>(threads) * 4);
            share(slices, [&](size_t s) {
                for (size_t i = touched * s / slices; i < touched * (s + 1) / slices; ++i)
                    append(i);
            });
        } else {
            for (size_t i = 0; i < touched; ++i)
                append(i);
        }
        if (chunk.sawTime)
            db.currentTime = chunk.endTime;
        return true;
    }

    void Release()
    {
        for (const uint32_t record : scratch.records)
            scratch.countOf[record] = 0;
        chunk.store.touched = {};
        chunk.store.timeIndices = {};
        chunk.store.values = {};
    }
};

namespace {

// Chunks of about `chunkBytes` from `begin` to the end, each starting at a
// line; empty on a read failure.
std::vector<Chunk> SplitDump(int fd, int64_t fileSize, int64_t begin, int64_t firstLine, int64_t chunkBytes,
                             int threads)
{
    std::vector<int64_t> starts{begin};
    chunkBytes = std::max<int64_t>(chunkBytes, 1);
    for (int64_t nominal = begin + chunkBytes; nominal < fileSize; nominal = starts.back() + chunkBytes) {
        const int64_t start = NextLineStart(fd, nominal - 1, fileSize);
        if (start < 0)
            return {};
        if (start >= fileSize)
            break;
        starts.push_back(start);
    }
    std::vector<Chunk> chunks(starts.size());
    for (size_t i = 0; i < chunks.size(); ++i) {
        chunks[i].begin = starts[i];
        chunks[i].end = i + 1 < starts.size() ? starts[i + 1] : fileSize;
    }
    chunks.back().last = true;

    std::vector<int64_t> feeds(chunks.size());
    ParallelFor(threads, chunks.size(), [&](size_t i) {
        try {
            feeds[i] = CountLineFeeds(fd, chunks[i].begin, chunks[i].end);
        } catch (const std::bad_alloc&) {
            feeds[i] = -1;
        }
    });
    int64_t line = firstLine;
    for (size_t i = 0; i < chunks.size(); ++i) {
        if (feeds[i] < 0)
            return {};
        chunks[i].firstLine = line;
        line += feeds[i];
    }
    return chunks;
}

}  // namespace

int SignalDatabase::LoadDumpInParallel(int fd, int64_t fileSize, int64_t offset, int64_t line, int threads,
                                       DumpResume& resume)
{
    resume = DumpResume{offset, line, line};
    std::vector<Chunk> chunks = SplitDump(fd, fileSize, offset, line, loadSplit.chunkBytes, threads);
    if (chunks.empty())
        return 1;
    std::vector<uint32_t> valueBytes(records.size());
    for (size_t r = 0; r < records.size(); ++r)
        valueBytes[r] = static_cast<uint32_t>(records[r].ValueBytes());

    // Threads take chunks in order, at most `window` ahead of the merge, so
    // the chunk stores held at once stay a few chunks' worth.
    std::mutex lock;
    std::condition_variable changed;
    size_t nextChunk = 0;
    size_t merged = 0;
    bool stop = false;
    std::vector<char> ready(chunks.size(), 0);
    const size_t window = static_cast<size_t>(threads) + 2;
    const int mergeThreads = threads;
    std::vector<ChunkStore> spare;  // stores of merged chunks, for the next ones
    spare.reserve(window + 1);
    // The slices of the merge in progress, which idle threads take.
    const std::function<void(size_t)>* job = nullptr;
    size_t jobNext = 0;
    size_t jobSlices = 0;
    size_t jobDone = 0;
    auto RunSlice = [&](std::unique_lock<std::mutex>& held) {
        const size_t slice = jobNext++;
        const std::function<void(size_t)>* work = job;
        held.unlock();
        (*work)(slice);
        held.lock();
        if (++jobDone == jobSlices)
            changed.notify_all();
    };
    auto share = [&](size_t slices, const std::function<void(size_t)>& work) {
        std::unique_lock<std::mutex> held(lock);
        job = &work;
        jobNext = 0;
        jobSlices = slices;
        jobDone = 0;
        changed.notify_all();
        while (jobNext < jobSlices)
            RunSlice(held);
        changed.wait(held, [&] { return jobDone == jobSlices; });
        job = nullptr;
    };
    // Takes the next chunk to parse (the lock held), with a spare store.
    auto Claim = [&] {
        const size_t c = nextChunk++;
        if (!spare.empty()) {
            chunks[c].store = std::move(spare.back());
            spare.pop_back();
        }
        return c;
    };
    auto Parse = [&](size_t c, Scratch& scratch, bool usable) {
        Chunk& chunk = chunks[c];
        chunk.store.Clear();
        chunk.outcome = Chunk::Broken;
        if (usable) {
            try {
                ChunkParser(*this, valueBytes, chunk, scratch, fd, fileSize).Run();
            } catch (const std::bad_alloc&) {
                chunk.outcome = Chunk::Broken;
            }
        }
        {
            std::lock_guard<std::mutex> held(lock);
            ready[c] = 1;
        }
        changed.notify_all();
    };
    auto work = [&] {
        Scratch scratch;
        bool usable = true;
        try {
            scratch.countOf.assign(records.size(), 0);
        } catch (const std::bad_alloc&) {
            usable = false;
        }
        for (;;) {
            size_t c;
            {
                std::unique_lock<std::mutex> held(lock);
                changed.wait(held, [&] {
                    return stop || (job != nullptr && jobNext < jobSlices) ||
                           (nextChunk < chunks.size() && nextChunk < merged + window);
                });
                if (stop)
                    return;
                if (job != nullptr && jobNext < jobSlices) {
                    // Help the merge first: it is what the parsing waits for.
                    RunSlice(held);
                    continue;
                }
                c = Claim();
            }
            Parse(c, scratch, usable);
        }
    };
    struct Pool {
        std::mutex& lock;
        std::condition_variable& changed;
        bool& stop;
        std::vector<std::thread> threads;
        ~Pool()
        {
            {
                std::lock_guard<std::mutex> held(lock);
                stop = true;
            }
            changed.notify_all();
            for (std::thread& thread : threads)
                thread.join();
        }
    } pool{lock, changed, stop, {}};
    try {
        pool.threads.reserve(static_cast<size_t>(threads));
        for (int t = 0; t < std::max(threads - 1, 1); ++t)
            pool.threads.emplace_back(work);
    } catch (const std::exception&) {
        // Go on with the threads there are.
    }
    if (pool.threads.empty())
        return 1;

    Scratch ownScratch;  // for the chunks parsed here
    bool ownUsable = true;
    try {
        ownScratch.countOf.assign(records.size(), 0);
    } catch (const std::bad_alloc&) {
        ownUsable = false;
    }
    Carry carry;  // what the merged chunks leave open
    for (size_t c = 0; c < chunks.size(); ++c) {
        for (;;) {
            // Parse here too while the next chunk to merge is not ready.
            std::unique_lock<std::mutex> held(lock);
            auto canClaim = [&] { return ownUsable && nextChunk < chunks.size() && nextChunk < merged + window; };
            changed.wait(held, [&] { return ready[c] != 0 || canClaim(); });
            if (ready[c] != 0)
                break;
            const size_t claimed = Claim();
            held.unlock();
            Parse(claimed, ownScratch, true);
        }
        Chunk& chunk = chunks[c];
        if (carry.kind != Carry::None) {
            // The thread assumed a clean start: parse the chunk again from
            // what the chunk before left open.
            Chunk again;
            again.begin = chunk.begin;
            again.end = chunk.end;
            again.firstLine = chunk.firstLine;
            again.last = chunk.last;
            again.carryIn = carry;
            again.outcome = Chunk::Broken;
            try {
                if (!ownUsable)
                    throw std::bad_alloc();
                ChunkParser(*this, valueBytes, again, ownScratch, fd, fileSize).Run();
            } catch (const std::bad_alloc&) {
                again.outcome = Chunk::Broken;
            }
            chunk = std::move(again);
        }
        if (chunk.outcome == Chunk::Broken || !ChunkParser::Merge(*this, chunk, fileSize, mergeThreads, share)) {
            // The reader does the rest itself, from the start of what is open.
            const bool open = carry.kind != Carry::None;
            resume.offset = open ? carry.originOffset : chunk.begin;
            resume.line = open ? carry.originLine : chunk.firstLine;
            resume.quietBeforeLine = chunk.firstLine;
            return 1;
        }
        for (const int64_t position : chunk.progress)
            vcd::ReportProgress(progress, position, fileSize);
        if (chunk.outcome == Chunk::Error) {
            message = chunk.error;
            message += " on line ";
            message += std::to_string(chunk.errorLine);
            return -1;
        }
        carry = std::move(chunk.carryOut);
        ChunkStore used = std::move(chunk.store);
        chunk = Chunk{};
        {
            std::lock_guard<std::mutex> held(lock);
            merged = c + 1;
            if (spare.size() < spare.capacity())
                spare.push_back(std::move(used));
        }
        changed.notify_all();
    }
    return 0;
}
