// The compact change store against a plain list of (time index, packed value)
// pairs: every way of reading it back must give the list's answer, across
// block boundaries, for values with and without x and z, for widths around
// the byte and word sizes, and after cuts, trims and runs of appends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "database/change_store.h"

namespace {

constexpr int kBlock = ChangeStore::kBlockChanges;

struct Change {
    uint32_t timeIndex = 0;
    std::vector<uint8_t> packed;  // what the store must give back
};

enum class Values { Random, TwoState, XzRuns, AllX };
enum class Steps { Spread, Repeats, Clock, Large };

struct StoreCase {
    int width;
    int changes;
    Values values;
    Steps steps;
};

std::string Name(const StoreCase& c)
{
    static const char* kValues[] = {"random", "two-state", "x/z runs", "all x"};
    static const char* kSteps[] = {"spread", "repeats", "clock", "large"};
    return "width " + std::to_string(c.width) + ", " + std::to_string(c.changes) + " changes, " +
           kValues[static_cast<int>(c.values)] + " values, " + kSteps[static_cast<int>(c.steps)] + " steps";
}

int RandomCell(std::mt19937_64& random, Values values, int position)
{
    switch (values) {
    case Values::Random:
        return static_cast<int>(random() % 4);
    case Values::TwoState:
        return static_cast<int>(random() % 2);
    case Values::XzRuns:  // stretches of 40 changes: 0/1 alone, then x and z mixed in
        return (position / 40) % 2 == 0 ? static_cast<int>(random() % 2) : static_cast<int>(random() % 4);
    case Values::AllX:
        return 2;
    }
    return 0;
}

uint32_t Step(std::mt19937_64& random, Steps steps, int i, int count)
{
    switch (steps) {
    case Steps::Spread:  // as the benchmark's spread mixes: gaps of 1 to 15
        return 1 + static_cast<uint32_t>(random() % 15);
    case Steps::Repeats:
        return random() % 3 == 0 ? 1 : 0;
    case Steps::Clock:
        return 2;
    case Steps::Large:  // small and large steps, and one that reaches the top of the range
        if (i == count / 2)
            return UINT32_MAX / 2;
        return static_cast<uint32_t>(random() % (random() % 3 == 0 ? 1000000 : 200));
    }
    return 0;
}

// The changes of one case; a 1-bit store keeps digit 0 alone, a wider one
// every digit of its bytes.
std::vector<Change> Generate(const StoreCase& c, uint64_t seed)
{
    std::mt19937_64 random(seed);
    const int bytes = PackedByteCount(c.width);
    const int cells = c.width == 1 ? 1 : bytes * 4;
    std::vector<Change> changes(c.changes);
    uint32_t time = static_cast<uint32_t>(random() % 5);
    for (int i = 0; i < c.changes; ++i) {
        if (i > 0)
            time += Step(random, c.steps, i, c.changes);
        changes[i].timeIndex = time;
        changes[i].packed.assign(bytes, 0);
        // A whole value of one state now and then, as vectors of x or z are common.
        const bool uniform = c.values != Values::TwoState && random() % 7 == 0;
        const int uniformCell = static_cast<int>(random() % 4);
        for (int bit = 0; bit < cells; ++bit) {
            const int cell = uniform ? uniformCell : RandomCell(random, c.values, i);
            changes[i].packed[bit / 4] |= static_cast<uint8_t>(cell << (2 * (bit % 4)));
        }
    }
    return changes;
}

std::vector<uint8_t> Bytes(PackedValue v)
{
    return std::vector<uint8_t>(v.bytes, v.bytes + v.byteCount);
}

size_t ModelFirstAtOrAbove(const std::vector<Change>& changes, size_t from, uint32_t bound)
{
    const auto it = std::lower_bound(changes.begin() + static_cast<std::ptrdiff_t>(std::min(from, changes.size())),
                                     changes.end(), bound,
                                     [](const Change& c, uint32_t b) { return c.timeIndex < b; });
    return static_cast<size_t>(it - changes.begin());
}

bool AppendAll(ChangeStore& store, const std::vector<Change>& changes, size_t from = 0)
{
    for (size_t i = from; i < changes.size(); ++i)
        if (!store.Append(changes[i].timeIndex, changes[i].packed.data()))
            return false;
    return true;
}

// The changes from `from` on as one run, their time indices given over an
// offset.
bool AppendAsRun(ChangeStore& store, const std::vector<Change>& changes, size_t from = 0)
{
    const uint32_t offset = from < changes.size() ? std::min<uint32_t>(changes[from].timeIndex, 3) : 0;
    std::vector<uint32_t> indices;
    std::vector<uint8_t> packed;
    for (size_t i = from; i < changes.size(); ++i) {
        indices.push_back(changes[i].timeIndex - offset);
        packed.insert(packed.end(), changes[i].packed.begin(), changes[i].packed.end());
    }
    return store.AppendRun(indices.data(), offset, packed.data(), indices.size());
}

// Every change's time index and value, by index in order and out of order,
// the time indices in pieces, and the codes of a 1-bit store one by one and
// in pieces.
void ExpectHolds(const ChangeStore& store, const std::vector<Change>& changes)
{
    ASSERT_EQ(store.size(), changes.size());
    EXPECT_EQ(store.empty(), changes.empty());
    std::vector<uint8_t> scratch;
    std::vector<size_t> order(changes.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937_64(changes.size()));
    for (const size_t i : order) {
        ASSERT_EQ(store.TimeIndex(i), changes[i].timeIndex) << "change " << i;
        ASSERT_EQ(Bytes(store.ValueAt(i, scratch)), changes[i].packed) << "change " << i;
        if (store.keepsCodes()) {
            ASSERT_EQ(store.Code(i), changes[i].packed[0]) << "change " << i;
        }
    }
    for (const size_t piece : {size_t{1}, size_t{3}, size_t{kBlock + 5}}) {
        std::vector<uint32_t> times(changes.size());
        for (size_t from = 0; from < changes.size(); from += piece)
            store.TimesOf(from, std::min(piece, changes.size() - from), times.data() + from);
        for (size_t i = 0; i < changes.size(); ++i)
            ASSERT_EQ(times[i], changes[i].timeIndex) << "change " << i << ", pieces of " << piece;
    }
    if (store.keepsCodes()) {
        for (const size_t piece : {size_t{1}, size_t{3}, size_t{kBlock + 5}}) {
            std::vector<uint8_t> codes(changes.size());
            for (size_t from = 0; from < changes.size(); from += piece)
                store.CodesOf(from, std::min(piece, changes.size() - from), codes.data() + from);
            for (size_t i = 0; i < changes.size(); ++i)
                ASSERT_EQ(codes[i], changes[i].packed[0]) << "change " << i << ", pieces of " << piece;
        }
    }
}

// FirstAtOrAbove, and the time index it finds, for every bound at, just below
// and just above every change, from the start, from near the answer and from a
// random place before it, with guesses good and bad.
void ExpectSearches(const ChangeStore& store, const std::vector<Change>& changes)
{
    std::mt19937_64 random(7);
    std::vector<uint32_t> bounds = {0, UINT32_MAX};
    for (const Change& c : changes)
        for (const int64_t d : {-1, 0, 1})
            if (c.timeIndex + d >= 0 && c.timeIndex + d <= UINT32_MAX)
                bounds.push_back(static_cast<uint32_t>(c.timeIndex + d));
    for (const uint32_t bound : bounds) {
        const size_t answer = ModelFirstAtOrAbove(changes, 0, bound);
        std::vector<size_t> froms = {0, answer, answer + 1, changes.size(), changes.size() + 3,
                                     static_cast<size_t>(random() % (answer + 1))};
        for (const size_t back : {size_t{1}, size_t{2}, size_t{kBlock}, size_t{kBlock + 1}})
            if (answer >= back)
                froms.push_back(answer - back);
        for (const size_t from : froms) {
            const size_t expected = ModelFirstAtOrAbove(changes, from, bound);
            ASSERT_EQ(store.FirstAtOrAbove(from, bound), expected) << "from " << from << ", bound " << bound;
            // Guessed right, far ahead, behind, and from nowhere near.
            for (const size_t guess : {expected, expected + 700, expected > 700 ? expected - 700 : 0, size_t{0},
                                       changes.size(), size_t{UINT32_MAX}}) {
                uint32_t timeIndex = 0;
                ASSERT_EQ(store.FirstAtOrAbove(from, bound, guess, timeIndex), expected) << "guess " << guess;
                if (expected < changes.size()) {
                    ASSERT_EQ(timeIndex, changes[expected].timeIndex) << "from " << from << ", bound " << bound;
                }
            }
        }
    }
}

std::vector<Change> Prefix(const std::vector<Change>& changes, size_t n)
{
    return std::vector<Change>(changes.begin(), changes.begin() + static_cast<std::ptrdiff_t>(n));
}

// Cuts at, around and far from block boundaries.
std::vector<size_t> Cuts(size_t count)
{
    std::vector<size_t> cuts = {0, 1, count / 2, count};
    for (size_t b = kBlock; b <= count + 1; b += kBlock)
        cuts.insert(cuts.end(), {b - 1, b, b + 1});
    if (count > 0)
        cuts.push_back(count - 1);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    while (!cuts.empty() && cuts.back() > count)
        cuts.pop_back();
    return cuts;
}

const std::vector<StoreCase>& Cases()
{
    static const std::vector<StoreCase> cases = {
        {1, 0, Values::Random, Steps::Spread},
        {1, 1, Values::Random, Steps::Spread},
        {1, kBlock - 1, Values::Random, Steps::Spread},
        {1, kBlock, Values::XzRuns, Steps::Repeats},
        {1, kBlock + 1, Values::Random, Steps::Large},
        {1, 10 * kBlock + 3, Values::XzRuns, Steps::Clock},
        {1, 700, Values::TwoState, Steps::Spread},
        {2, 5 * kBlock, Values::Random, Steps::Spread},
        {2, 4 * kBlock + 1, Values::TwoState, Steps::Repeats},
        {63, 400, Values::XzRuns, Steps::Spread},
        {64, 2 * kBlock, Values::TwoState, Steps::Large},
        {64, 300, Values::Random, Steps::Clock},
        {65, 6 * kBlock + 1, Values::XzRuns, Steps::Repeats},
        {65, 200, Values::TwoState, Steps::Spread},
        {8, 700, Values::AllX, Steps::Spread},
        {32, 500, Values::XzRuns, Steps::Large},
        {4100, 2 * kBlock + 12, Values::XzRuns, Steps::Spread},
        {4100, kBlock + 2, Values::TwoState, Steps::Large},
        {0, 300, Values::Random, Steps::Large},
    };
    return cases;
}

TEST(ChangeStore, ReadsBackWhatWasAppended)
{
    for (const bool portable : {false, true}) {
        ChangeStore::UsePortableSelect(portable);
        uint64_t seed = 1;
        for (const StoreCase& c : Cases()) {
            SCOPED_TRACE(Name(c) + (portable ? ", portable bit select" : ""));
            const std::vector<Change> changes = Generate(c, seed++);
            ChangeStore store(c.width);
            ASSERT_TRUE(AppendAll(store, changes));
            ExpectHolds(store, changes);
            ExpectSearches(store, changes);
            // Trimmed, the last block is coded too; appends after it go on.
            ChangeStore trimmed = store;
            trimmed.Trim();
            ExpectHolds(trimmed, changes);
            ExpectSearches(trimmed, changes);
            EXPECT_TRUE(trimmed == store);
        }
    }
    ChangeStore::UsePortableSelect(false);
}

TEST(ChangeStore, TruncatedKeepsItsFirstChangesAndGrowsAgain)
{
    uint64_t seed = 100;
    for (const StoreCase& c : Cases()) {
        const std::vector<Change> changes = Generate(c, seed++);
        const std::vector<Change> others = Generate(c, seed + 1000);  // the same times, other values
        for (const bool trimFirst : {false, true}) {
            ChangeStore whole(c.width);
            ASSERT_TRUE(AppendAll(whole, changes));
            if (trimFirst)
                whole.Trim();
            for (const size_t cut : Cuts(changes.size())) {
                SCOPED_TRACE(Name(c) + ", cut at " + std::to_string(cut) + (trimFirst ? ", trimmed first" : ""));
                ChangeStore store = whole;
                store.Truncate(cut);
                ExpectHolds(store, Prefix(changes, cut));
                ExpectSearches(store, Prefix(changes, cut));
                // Go on with other values, then cut again, trimmed in
                // between, and go on with the first ones.
                std::vector<Change> changed = changes;
                for (size_t i = cut; i < changed.size(); ++i)
                    changed[i].packed = others[i].packed;
                ASSERT_TRUE(AppendAll(store, changed, cut));
                ExpectHolds(store, changed);
                store.Trim();
                store.Truncate(cut / 2);
                ExpectHolds(store, Prefix(changes, cut / 2));
                ASSERT_TRUE(AppendAll(store, changes, cut / 2));
                ExpectHolds(store, changes);
                EXPECT_TRUE(store == whole);
            }
        }
    }
}

TEST(ChangeStore, RunsAreAppendsOneByOne)
{
    uint64_t seed = 200;
    for (const StoreCase& c : Cases()) {
        const std::vector<Change> changes = Generate(c, seed++);
        ChangeStore single(c.width);
        ASSERT_TRUE(AppendAll(single, changes));
        // Runs split at every cut.
        for (const size_t cut : Cuts(changes.size())) {
            SCOPED_TRACE(Name(c) + ", runs split at " + std::to_string(cut));
            ChangeStore runs(c.width);
            ASSERT_TRUE(AppendAsRun(runs, Prefix(changes, cut)));
            ASSERT_TRUE(AppendAsRun(runs, changes, cut));
            EXPECT_TRUE(runs == single);
            ExpectHolds(runs, changes);
        }
    }
}

TEST(ChangeStore, EqualWhenTheChangesAreEqual)
{
    const std::vector<Change> changes = Generate({65, 3 * kBlock + 7, Values::XzRuns, Steps::Spread}, 5);
    ChangeStore a(65);
    ASSERT_TRUE(AppendAll(a, changes));
    ChangeStore b = a;
    b.Trim();
    EXPECT_TRUE(a == b);

    struct Edit {
        const char* what;
        size_t change;
        bool time;  // the time index, or else the value
    };
    const Edit edits[] = {
        {"first time", 0, true},       {"last value", changes.size() - 1, false},
        {"a block's first value", kBlock, false}, {"a time in a coded block", kBlock + 3, true},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        std::vector<Change> other = changes;
        if (edit.time) {
            // Still ascending: the change before it stays no later.
            other[edit.change].timeIndex = edit.change + 1 < other.size() ? other[edit.change + 1].timeIndex : other[edit.change].timeIndex + 1;
        } else {
            other[edit.change].packed.back() ^= 0x08;
        }
        ChangeStore c(65);
        ASSERT_TRUE(AppendAll(c, other));
        EXPECT_FALSE(a == c);
    }
    ChangeStore shorter = a;
    shorter.Truncate(a.size() - 1);
    EXPECT_FALSE(a == shorter);
    EXPECT_FALSE(ChangeStore(1) == ChangeStore(2));
    EXPECT_FALSE(ChangeStore(4) == ChangeStore(5));
}

TEST(ChangeStore, OneBitKeepsDigitZeroAlone)
{
    ChangeStore store(1);
    const uint8_t digits = 0x9;  // "b10z"-like digits above digit 0, which is 1
    ASSERT_TRUE(store.Append(0, &digits));
    std::vector<uint8_t> scratch;
    EXPECT_EQ(Bytes(store.ValueAt(0, scratch)), std::vector<uint8_t>{0x01});
    EXPECT_EQ(store.Code(0), 1);
}

// After Reserve(n, last), n changes up to time index `last` go in without the
// store growing, one by one or as a run: the threaded merge appends on its
// pool threads with no undo.
TEST(ChangeStore, ReservedRoomTakesTheChangesWithoutGrowing)
{
    uint64_t seed = 300;
    for (const StoreCase& c : Cases()) {
        const std::vector<Change> changes = Generate(c, seed++);
        for (const size_t cut : Cuts(changes.size())) {
            for (const bool trimFirst : {false, true}) {
                for (const bool asRun : {false, true}) {
                    SCOPED_TRACE(Name(c) + ", reserved at " + std::to_string(cut) + (trimFirst ? ", trimmed first" : "") +
                                 (asRun ? ", as a run" : ""));
                    ChangeStore store(c.width);
                    ASSERT_TRUE(AppendAll(store, Prefix(changes, cut)));
                    if (trimFirst)
                        store.Trim();
                    const size_t more = changes.size() - cut;
                    const uint32_t last = changes.empty() ? 0 : changes.back().timeIndex;
                    ASSERT_TRUE(store.Reserve(more, last));
                    EXPECT_TRUE(store.HasRoomFor(more, last));
                    const size_t held = store.BytesHeld();
                    ASSERT_TRUE(asRun ? AppendAsRun(store, changes, cut) : AppendAll(store, changes, cut));
                    EXPECT_EQ(store.BytesHeld(), held);
                    ExpectHolds(store, changes);
                }
            }
        }
    }
}

TEST(ChangeStore, ReserveBeyondWhatTheStoreHoldsFailsAndKeepsTheChanges)
{
    const std::vector<Change> changes = Generate({8, kBlock + 3, Values::XzRuns, Steps::Spread}, 9);
    ChangeStore store(8);
    ASSERT_TRUE(AppendAll(store, changes));
    const uint32_t last = changes.back().timeIndex + 100;
    EXPECT_FALSE(store.HasRoomFor(ChangeStore::kMaxChanges - store.size() + 1, last));
    EXPECT_FALSE(store.Reserve(ChangeStore::kMaxChanges - store.size() + 1, last));
    ExpectHolds(store, changes);
}

}  // namespace
