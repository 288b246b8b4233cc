// The compact change store against a plain list of (time, value) pairs: every
// way of reading it back (by index, step by step, by time, forward by time)
// must give the list's answer, across block boundaries, for values with and
// without x and z, and for widths around the byte and word sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "database/change_cursor.h"
#include "database/change_store.h"

namespace {

struct Change {
    uint32_t time = 0;             // index into the table of times
    std::vector<uint8_t> packed;   // the value in the packed form
};

// How a generated record's values and time steps are drawn.
enum class Values { Random, TwoState, XzRuns, AllX };
enum class Steps { Small, Repeats, Large };

struct StoreCase {
    int width;
    int changes;
    Values values;
    Steps steps;
};

std::string Name(const StoreCase& c)
{
    static const char* kValues[] = {"random", "two-state", "x/z runs", "all x"};
    static const char* kSteps[] = {"small", "repeats", "large"};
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
    case Values::XzRuns:  // stretches of 40 changes: 0/1, then x, z and 0/1 digits mixed
        return (position / 40) % 2 == 0 ? static_cast<int>(random() % 2) : static_cast<int>(random() % 4);
    case Values::AllX:
        return 2;
    }
    return 0;
}

// The changes of one case; times index a table whose entry k is 3k - 7.
std::vector<Change> Generate(const StoreCase& c, uint64_t seed)
{
    std::mt19937_64 random(seed);
    const int bytes = PackedByteCount(c.width);
    // A 1-bit store keeps bit 0 alone; wider ones keep every cell of their bytes.
    const int cells = c.width == 1 ? 1 : bytes * 4;
    std::vector<Change> changes(c.changes);
    uint32_t time = static_cast<uint32_t>(random() % 5);
    for (int i = 0; i < c.changes; ++i) {
        if (i > 0) {
            switch (c.steps) {
            case Steps::Small: time += 1 + static_cast<uint32_t>(random() % 9); break;
            case Steps::Repeats: time += random() % 3 == 0 ? 1 : 0; break;
            case Steps::Large:  // steps of two, three and (once) four bytes
                time += i == c.changes / 2 ? (1u << 21) + 5 : static_cast<uint32_t>(random() % (random() % 3 == 0 ? 20000 : 200));
                break;
            }
        }
        changes[i].time = time;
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

// The table of times the changes index: entry k is 3k - 7, or (`scrambled`)
// anything at the entries no change uses, as when other signals' changes of a
// file that goes back in time lie between them.
std::vector<int64_t> TimesTable(const std::vector<Change>& changes, bool scrambled)
{
    const uint32_t last = changes.empty() ? 0 : changes.back().time;
    std::vector<int64_t> times(last + 1);
    std::vector<bool> used(last + 1, false);
    for (const Change& change : changes)
        used[change.time] = true;
    std::mt19937_64 random(last);
    for (uint32_t k = 0; k <= last; ++k)
        times[k] = scrambled && !used[k] ? static_cast<int64_t>(random() % 20000) - 10000 : 3 * static_cast<int64_t>(k) - 7;
    return times;
}

std::vector<uint8_t> Bytes(PackedValue v)
{
    return std::vector<uint8_t>(v.bytes, v.bytes + v.byteCount);
}

// Every case with the plain table of times, and again with a scrambled one.
std::vector<std::pair<StoreCase, bool>> CasesWithTables(const std::vector<StoreCase>& cases)
{
    std::vector<std::pair<StoreCase, bool>> all;
    for (const bool scrambled : {false, true})
        for (const StoreCase& c : cases)
            all.emplace_back(c, scrambled);
    return all;
}

void ExpectAt(ChangeCursor& cursor, const std::vector<Change>& changes, const std::vector<int64_t>& times, int i)
{
    ASSERT_EQ(cursor.index(), i);
    if (i == static_cast<int>(changes.size())) {
        EXPECT_TRUE(cursor.AtEnd());
        return;
    }
    ASSERT_FALSE(cursor.AtEnd());
    EXPECT_EQ(cursor.TimeIndex(), changes[i].time) << "change " << i;
    EXPECT_EQ(cursor.Time(), times[changes[i].time]) << "change " << i;
    EXPECT_EQ(Bytes(cursor.Value()), changes[i].packed) << "change " << i;
    EXPECT_EQ(cursor.Cell(), changes[i].packed.empty() ? 0 : changes[i].packed[0] & 3) << "change " << i;
}

TEST(ChangeStore, ReadsBackWhatWasAppended)
{
    const std::vector<StoreCase> cases = {
        {1, 0, Values::Random, Steps::Small},
        {1, 1, Values::Random, Steps::Small},
        {1, 127, Values::Random, Steps::Small},
        {1, 128, Values::XzRuns, Steps::Repeats},
        {1, 129, Values::Random, Steps::Large},
        {1, 1000, Values::XzRuns, Steps::Small},
        {2, 300, Values::Random, Steps::Small},
        {2, 257, Values::TwoState, Steps::Repeats},
        {63, 400, Values::XzRuns, Steps::Small},
        {64, 256, Values::TwoState, Steps::Large},
        {64, 300, Values::Random, Steps::Small},
        {65, 385, Values::XzRuns, Steps::Repeats},
        {65, 200, Values::TwoState, Steps::Small},
        {8, 1000, Values::AllX, Steps::Small},
        {32, 700, Values::XzRuns, Steps::Large},
        {4100, 140, Values::XzRuns, Steps::Small},
        {4100, 130, Values::TwoState, Steps::Large},
        {0, 200, Values::Random, Steps::Small},
    };
    uint64_t seed = 1;
    for (const auto& [c, scrambled] : CasesWithTables(cases)) {
        SCOPED_TRACE(Name(c) + (scrambled ? ", other times out of order" : ""));
        const std::vector<Change> changes = Generate(c, seed++);
        const std::vector<int64_t> times = TimesTable(changes, scrambled);
        ChangeStore store(c.width);
        for (const Change& change : changes)
            ASSERT_TRUE(store.Append(change.time, change.packed.data()));
        ASSERT_EQ(store.count(), c.changes);
        const int count = c.changes;

        // Step by step from the start.
        ChangeCursor walk(store, times);
        for (int i = 0; i <= count; ++i) {
            ExpectAt(walk, changes, times, i);
            walk.Next();
        }
        ExpectAt(walk, changes, times, count);  // Next at the end stays there

        // By index, out of order, so blocks are entered from anywhere.
        ChangeCursor jump(store, times);
        std::mt19937_64 random(seed);
        for (int k = 0; k < 300 && count > 0; ++k) {
            const int i = static_cast<int>(random() % (count + 1));
            jump.Seek(i);
            ExpectAt(jump, changes, times, i);
        }

        // By time: before the first, at, between and after every change.
        std::vector<int64_t> changeTimes;
        for (const Change& change : changes)
            changeTimes.push_back(times[change.time]);
        std::vector<int64_t> probes = {-100, times.back() + 100};
        for (const int64_t t : changeTimes)
            probes.insert(probes.end(), {t - 1, t, t + 1});
        ChangeCursor byTime(store, times);
        for (const int64_t t : probes) {
            const int after = static_cast<int>(std::upper_bound(changeTimes.begin(), changeTimes.end(), t) - changeTimes.begin());
            const int atOrAfter = static_cast<int>(std::lower_bound(changeTimes.begin(), changeTimes.end(), t) - changeTimes.begin());
            byTime.SeekAfter(t);
            ASSERT_EQ(byTime.index(), after) << "after " << t;
            byTime.SeekAtOrAfter(t);
            ASSERT_EQ(byTime.index(), atOrAfter) << "at or after " << t;
        }

        // Forward by time, in strides short and long, as the shape builder
        // goes, with guesses of the answer right, far ahead and behind.
        std::sort(probes.begin(), probes.end());
        for (const size_t stride : {size_t{1}, size_t{7}, size_t{100}}) {
            for (const int miss : {0, 700, -700}) {
                ChangeCursor forward(store, times);
                for (size_t p = 0; p < probes.size(); p += stride) {
                    const int64_t t = probes[p];
                    const int expected = static_cast<int>(std::lower_bound(changeTimes.begin(), changeTimes.end(), t) - changeTimes.begin());
                    forward.AdvanceToAtOrAfter(t, expected + miss);
                    ASSERT_EQ(forward.index(), expected) << "stride " << stride << ", guess off by " << miss << ", at " << t;
                }
            }
        }
    }
}

TEST(ChangeStore, ScalarAppendsMatchTheirPackedValue)
{
    for (const int width : {1, 2, 9, 64, 65}) {
        SCOPED_TRACE(width);
        ChangeStore scalar(width);
        ChangeStore packed(width);
        std::vector<uint8_t> value(PackedByteCount(width), 0);
        for (int i = 0; i < 300; ++i) {
            const int cell = (i * 7 + i / 5) % 4;
            value[0] = static_cast<uint8_t>(cell);
            ASSERT_TRUE(scalar.AppendCell(static_cast<uint32_t>(i), cell));
            ASSERT_TRUE(packed.Append(static_cast<uint32_t>(i), value.data()));
        }
        EXPECT_TRUE(scalar == packed);
        ASSERT_TRUE(packed.AppendCell(300, 1));
        ASSERT_TRUE(scalar.AppendCell(300, 0));
        EXPECT_FALSE(scalar == packed);
    }
}

TEST(ChangeStore, OneBitKeepsBitZeroAlone)
{
    ChangeStore store(1);
    const uint8_t digits = 0x9;  // "b10z"-like extra digits above bit 0, which is 1
    ASSERT_TRUE(store.Append(0, &digits));
    const std::vector<int64_t> times = {5};
    ChangeCursor cursor(store, times);
    EXPECT_EQ(Bytes(cursor.Value()), std::vector<uint8_t>{0x01});
}

}  // namespace
