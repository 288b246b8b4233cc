// The compact change store next to the plain tables it replaces (a 32-bit
// time index and the packed value per change): random reads, short searches,
// appends, and the bytes held per change on the load benchmark's patterns.
//   change_store_bench [--benchmark_filter=...]
// Bytes per change are counters (B/change) of the Bytes* benchmarks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "database/change_store.h"
#include "database/gallop_search.h"
#include "database/growing_table.h"
#include "database/packed_value.h"

namespace {

constexpr size_t kChanges = size_t{1} << 20;

// How a record's time indices step, as in the generated dumps: the spread
// mixes visit each signal with gaps of 1 to 15 steps, a clock changes every
// step.
enum Pattern { kSpread, kClock };

struct Plain {
    GrowingTable<uint32_t> timeIndices;
    GrowingTable<uint8_t> values;
};

// Values as the generator writes them: random digits, one in a hundred all x.
void NextValue(std::mt19937_64& random, int width, std::vector<uint8_t>& packed)
{
    packed.assign(PackedByteCount(width), 0);
    const bool x = random() % 100 == 0;
    for (int bit = 0; bit < width; ++bit)
        packed[bit / 4] |= static_cast<uint8_t>((x ? 2 : random() & 1) << (2 * (bit % 4)));
}

template <typename Add>
void Generate(Pattern pattern, int width, size_t n, uint64_t seed, Add add)
{
    std::mt19937_64 random(seed);
    std::vector<uint8_t> packed;
    uint32_t time = static_cast<uint32_t>(random() % 8);
    for (size_t i = 0; i < n; ++i) {
        NextValue(random, width, packed);
        add(time, packed.data());
        time += pattern == kClock ? 1 : 1 + static_cast<uint32_t>(random() % 15);
    }
}

ChangeStore MakeStore(Pattern pattern, int width, size_t n, uint64_t seed = 1)
{
    ChangeStore store(width);
    Generate(pattern, width, n, seed, [&](uint32_t t, const uint8_t* v) { store.Append(t, v); });
    store.Trim();
    return store;
}

Plain MakePlain(Pattern pattern, int width, size_t n, uint64_t seed = 1)
{
    Plain plain;
    const int bytes = PackedByteCount(width);
    Generate(pattern, width, n, seed, [&](uint32_t t, const uint8_t* v) {
        plain.timeIndices.push_back(t);
        plain.values.append(v, v + bytes);
    });
    plain.timeIndices.shrink_to_fit();
    plain.values.shrink_to_fit();
    return plain;
}

std::vector<size_t> RandomIndices(size_t n, size_t count)
{
    std::mt19937_64 random(9);
    std::vector<size_t> indices(count);
    for (size_t& i : indices)
        i = random() % n;
    return indices;
}

void TimeIndexRandom(benchmark::State& state)
{
    const ChangeStore store = MakeStore(kSpread, 1, kChanges);
    const std::vector<size_t> indices = RandomIndices(kChanges, 4096);
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.TimeIndex(indices[k]));
        k = (k + 1) % indices.size();
    }
}
BENCHMARK(TimeIndexRandom);

// Indices a few changes apart, forward, as a walk over a record reads them.
std::vector<size_t> NearIndices(size_t n)
{
    std::mt19937_64 random(5);
    std::vector<size_t> indices;
    for (size_t i = 0; i < n; i += 1 + random() % 4)
        indices.push_back(i);
    return indices;
}

void TimeIndexNear(benchmark::State& state)
{
    const ChangeStore store = MakeStore(kSpread, 1, kChanges);
    const std::vector<size_t> indices = NearIndices(kChanges);
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.TimeIndex(indices[k]));
        k = k + 1 < indices.size() ? k + 1 : 0;
    }
}
BENCHMARK(TimeIndexNear);

void PlainTimeIndexNear(benchmark::State& state)
{
    const Plain plain = MakePlain(kSpread, 1, kChanges);
    const std::vector<size_t> indices = NearIndices(kChanges);
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plain.timeIndices[indices[k]]);
        k = k + 1 < indices.size() ? k + 1 : 0;
    }
}
BENCHMARK(PlainTimeIndexNear);

void PlainTimeIndexRandom(benchmark::State& state)
{
    const Plain plain = MakePlain(kSpread, 1, kChanges);
    const std::vector<size_t> indices = RandomIndices(kChanges, 4096);
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plain.timeIndices[indices[k]]);
        k = (k + 1) % indices.size();
    }
}
BENCHMARK(PlainTimeIndexRandom);

// Searches that end `state.range(0)` changes or fewer after where they start:
// forward through the record from each answer to the next, as the shape
// builder's go from column to column, or each from a random change.
struct Search {
    size_t from;
    uint32_t bound;
};

std::vector<Search> ShortSearches(const GrowingTable<uint32_t>& timeIndices, int distance, bool forward)
{
    std::mt19937_64 random(3);
    std::vector<Search> searches;
    size_t from = 0;
    while (searches.size() < (forward ? timeIndices.size() / (distance + 1) : 4096)) {
        if (!forward)
            from = random() % (timeIndices.size() - distance - 1);
        const size_t answer = from + random() % (distance + 1);
        if (answer >= timeIndices.size())
            break;
        searches.push_back(Search{from, timeIndices[answer]});
        from = answer;
    }
    return searches;
}

void FirstAtOrAboveShort(benchmark::State& state)
{
    const ChangeStore store = MakeStore(kSpread, 1, kChanges);
    const std::vector<Search> searches = ShortSearches(MakePlain(kSpread, 1, kChanges).timeIndices,
                                                       static_cast<int>(state.range(0)), state.range(1) != 0);
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.FirstAtOrAbove(searches[k].from, searches[k].bound));
        k = (k + 1) % searches.size();
    }
}
// Args: the distance, and 1 for searches forward, 0 for random starts.
BENCHMARK(FirstAtOrAboveShort)->ArgsProduct({{0, 4, 64, 1000}, {1, 0}});

// Far searches forward, each about `state.range(0)` changes on, without a
// guess (0) and with the previous distance as the guess (1), as the column
// walk predicts a column from the one before.
void FirstAtOrAboveFar(benchmark::State& state)
{
    const ChangeStore store = MakeStore(kSpread, 1, kChanges);
    const Plain plain = MakePlain(kSpread, 1, kChanges);
    const size_t distance = static_cast<size_t>(state.range(0));
    const bool guessed = state.range(1) != 0;
    std::mt19937_64 random(4);
    std::vector<Search> searches;
    for (size_t from = 0; from + 2 * distance < kChanges; from += distance - distance / 8 + random() % (distance / 4))
        searches.push_back(Search{from, plain.timeIndices[from + distance - distance / 8 + random() % (distance / 4)]});
    size_t k = 0;
    for (auto _ : state) {
        const Search s = searches[k];
        uint32_t timeIndex = 0;
        benchmark::DoNotOptimize(store.FirstAtOrAbove(s.from, s.bound, guessed ? s.from + distance : s.from, timeIndex));
        k = k + 1 < searches.size() ? k + 1 : 0;
    }
}
BENCHMARK(FirstAtOrAboveFar)->ArgsProduct({{1000, 100000}, {0, 1}});

// The same, forward, with the time index of the change found, then what the
// column walk did before it had that: the search and a TimeIndex.
void FirstAtOrAboveWithTime(benchmark::State& state)
{
    const ChangeStore store = MakeStore(kSpread, 1, kChanges);
    const std::vector<Search> searches = ShortSearches(MakePlain(kSpread, 1, kChanges).timeIndices, 4, true);
    const bool separately = state.range(0) != 0;
    size_t k = 0;
    for (auto _ : state) {
        uint32_t timeIndex = 0;
        size_t found;
        if (separately) {
            found = store.FirstAtOrAbove(searches[k].from, searches[k].bound);
            timeIndex = store.TimeIndex(found);
        } else {
            found = store.FirstAtOrAbove(searches[k].from, searches[k].bound, timeIndex);
        }
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(timeIndex);
        k = (k + 1) % searches.size();
    }
}
BENCHMARK(FirstAtOrAboveWithTime)->Arg(0)->Arg(1);

void PlainFirstAtOrAboveShort(benchmark::State& state)
{
    const Plain plain = MakePlain(kSpread, 1, kChanges);
    const std::vector<Search> searches = ShortSearches(plain.timeIndices, static_cast<int>(state.range(0)), state.range(1) != 0);
    const int64_t count = static_cast<int64_t>(plain.timeIndices.size());
    size_t k = 0;
    for (auto _ : state) {
        const Search s = searches[k];
        benchmark::DoNotOptimize(GallopSearch(static_cast<int64_t>(s.from), count, static_cast<int64_t>(s.from),
                                              [&](int64_t i) { return plain.timeIndices[i] < s.bound; }));
        k = (k + 1) % searches.size();
    }
}
BENCHMARK(PlainFirstAtOrAboveShort)->ArgsProduct({{0, 4, 64, 1000}, {1, 0}});

void ValueAtRandom(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const ChangeStore store = MakeStore(kSpread, width, kChanges / 4);
    const std::vector<size_t> indices = RandomIndices(store.size(), 4096);
    std::vector<uint8_t> scratch;
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.ValueAt(indices[k], scratch).bytes[0]);
        k = (k + 1) % indices.size();
    }
}
BENCHMARK(ValueAtRandom)->Arg(1)->Arg(32)->Arg(128);

// Reads all kChanges of a record through `read(from, n, out)` in pieces of
// 4096, counting the changes read.
template <typename Entry, typename Read>
void ReadInPieces(benchmark::State& state, Read read)
{
    std::vector<Entry> piece(4096);
    for (auto _ : state) {
        for (size_t from = 0; from < kChanges; from += piece.size())
            read(from, piece.size(), piece.data());
        benchmark::DoNotOptimize(piece.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kChanges));
}

// A record's time indices in pieces, next to copying them from the plain
// table.
void TimesOf(benchmark::State& state)
{
    const ChangeStore store = MakeStore(kSpread, 1, kChanges);
    ReadInPieces<uint32_t>(state, [&](size_t from, size_t n, uint32_t* out) { store.TimesOf(from, n, out); });
}
BENCHMARK(TimesOf);

void PlainTimesOf(benchmark::State& state)
{
    const Plain plain = MakePlain(kSpread, 1, kChanges);
    ReadInPieces<uint32_t>(state, [&](size_t from, size_t n, uint32_t* out) {
        std::memcpy(out, plain.timeIndices.data() + from, n * 4);
    });
}
BENCHMARK(PlainTimesOf);

// Two neighbours' time indices, a change and the one after it, at changes a
// few apart, as the column walk reads them.
void TimesOfPairNear(benchmark::State& state)
{
    const ChangeStore store = MakeStore(kSpread, 1, kChanges);
    const std::vector<size_t> indices = NearIndices(kChanges - 1);
    uint32_t pair[2];
    size_t k = 0;
    for (auto _ : state) {
        store.TimesOf(indices[k], 2, pair);
        benchmark::DoNotOptimize(pair);
        k = k + 1 < indices.size() ? k + 1 : 0;
    }
}
BENCHMARK(TimesOfPairNear);

// A 1-bit record's codes one byte a change, in pieces, as the step summary
// is built; the plain table holds them so.
void CodesOf(benchmark::State& state)
{
    const ChangeStore store = MakeStore(kSpread, 1, kChanges);
    ReadInPieces<uint8_t>(state, [&](size_t from, size_t n, uint8_t* out) { store.CodesOf(from, n, out); });
}
BENCHMARK(CodesOf);

// Appends of a 1-bit record's changes, per change.
void Append(benchmark::State& state)
{
    const Plain source = MakePlain(kSpread, 1, kChanges);
    for (auto _ : state) {
        ChangeStore store(1);
        for (size_t i = 0; i < kChanges; ++i)
            store.Append(source.timeIndices[i], &source.values[i]);
        benchmark::DoNotOptimize(store.size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kChanges));
}
BENCHMARK(Append)->Unit(benchmark::kMillisecond);

// Appends of a record's changes in runs of 60, as the one-thread reader
// moves them from its staging slots, per change; the record's width is the
// argument, room reserved before each run as the reader does.
void AppendRun(benchmark::State& state)
{
    constexpr size_t kRun = 60;
    const int width = static_cast<int>(state.range(0));
    const int bytes = PackedByteCount(width);
    const Plain source = MakePlain(kSpread, width, kChanges);
    for (auto _ : state) {
        ChangeStore store(width);
        for (size_t i = 0; i < kChanges; i += kRun) {
            const size_t n = std::min(kRun, kChanges - i);
            store.Reserve(n, source.timeIndices[i + n - 1], 2.0);
            store.AppendRun(&source.timeIndices[i], 0, &source.values[i * bytes], n);
        }
        benchmark::DoNotOptimize(store.size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kChanges));
}
BENCHMARK(AppendRun)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

void PlainAppend(benchmark::State& state)
{
    const Plain source = MakePlain(kSpread, 1, kChanges);
    for (auto _ : state) {
        Plain plain;
        for (size_t i = 0; i < kChanges; ++i) {
            plain.timeIndices.push_back(source.timeIndices[i]);
            plain.values.push_back(source.values[i]);
        }
        benchmark::DoNotOptimize(plain.timeIndices.size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kChanges));
}
BENCHMARK(PlainAppend)->Unit(benchmark::kMillisecond);

// Bytes held per change by a trimmed store (with the store itself) and by the
// plain tables, for one record of `changes` changes at `width` bits.
void BytesPerChange(benchmark::State& state, Pattern pattern, int width, size_t changes, int records)
{
    size_t held = 0;
    size_t plainHeld = 0;
    for (auto _ : state) {
        held = 0;
        plainHeld = 0;
        for (int r = 0; r < records; ++r) {
            const ChangeStore store = MakeStore(pattern, width, changes, r + 1);
            held += store.BytesHeld() + sizeof(ChangeStore);
            const Plain plain = MakePlain(pattern, width, changes, r + 1);
            plainHeld += plain.timeIndices.capacity() * 4 + plain.values.capacity() + sizeof(Plain);
        }
    }
    const double total = static_cast<double>(changes) * records;
    state.counters["B/change"] = static_cast<double>(held) / total;
    state.counters["plain B/change"] = static_cast<double>(plainHeld) / total;
}
BENCHMARK_CAPTURE(BytesPerChange, spread_1bit, kSpread, 1, kChanges, 1)->Iterations(1);
BENCHMARK_CAPTURE(BytesPerChange, clock_1bit, kClock, 1, kChanges, 1)->Iterations(1);
BENCHMARK_CAPTURE(BytesPerChange, spread_8bit, kSpread, 8, kChanges / 4, 1)->Iterations(1);
BENCHMARK_CAPTURE(BytesPerChange, spread_32bit, kSpread, 32, kChanges / 4, 1)->Iterations(1);
BENCHMARK_CAPTURE(BytesPerChange, spread_64bit, kSpread, 64, kChanges / 4, 1)->Iterations(1);
BENCHMARK_CAPTURE(BytesPerChange, spread_128bit, kSpread, 128, kChanges / 4, 1)->Iterations(1);
BENCHMARK_CAPTURE(BytesPerChange, once_1bit, kSpread, 1, 1, 10000)->Iterations(1);
BENCHMARK_CAPTURE(BytesPerChange, twice_32bit, kSpread, 32, 2, 10000)->Iterations(1);
BENCHMARK_CAPTURE(BytesPerChange, few_1bit, kSpread, 1, 100, 10000)->Iterations(1);

// The spread mixes' records, 10,000 of them with 5,000 changes each: every
// signal changes as often, so the shares of changes are the shares of signals.
void BytesPerChangeMix(benchmark::State& state, std::vector<std::pair<int, int>> widths)
{
    constexpr size_t kRecordChanges = 5000;
    size_t held = 0;
    size_t changes = 0;
    for (auto _ : state) {
        held = 0;
        changes = 0;
        uint64_t seed = 1;
        for (const auto& [width, count] : widths) {
            for (int r = 0; r < count; ++r) {
                const ChangeStore store = MakeStore(kSpread, width, kRecordChanges, seed++);
                held += store.BytesHeld() + sizeof(ChangeStore);
                changes += store.size();
            }
        }
    }
    state.counters["B/change"] = static_cast<double>(held) / static_cast<double>(changes);
}
BENCHMARK_CAPTURE(BytesPerChangeMix, dense, std::vector<std::pair<int, int>>{{1, 10000}})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BytesPerChangeMix, mixed,
                  std::vector<std::pair<int, int>>{{1, 6000}, {8, 1500}, {32, 1200}, {64, 800}, {128, 500}})
    ->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
