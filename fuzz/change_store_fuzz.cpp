// The compact change store against a plain list of (time, value) pairs: a
// random sequence of appends (steps of any size, values of any states, some
// of one state throughout), then reads at random indices and times, by every
// way the cursor moves, each checked against the list.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "database/change_cursor.h"
#include "database/change_store.h"
#include "fuzz_input_file.h"

namespace {

constexpr int kWidths[] = {0, 1, 2, 3, 4, 5, 8, 31, 63, 64, 65, 128, 4100};
constexpr int kMaxChanges = 3000;
constexpr uint32_t kMaxTimes = 1u << 18;  // entries of the table of times

struct Change {
    uint32_t time = 0;
    std::vector<uint8_t> packed;
};

std::vector<uint8_t> NextValue(FuzzedDataProvider& in, int width)
{
    std::vector<uint8_t> packed(PackedByteCount(width), 0);
    if (packed.empty())
        return packed;
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:  // cells of one state throughout
        std::fill(packed.begin(), packed.end(), static_cast<uint8_t>(0x55 * in.ConsumeIntegralInRange(0, 3)));
        break;
    case 1:  // 0 and 1 only
        for (uint8_t& b : packed)
            b = in.ConsumeIntegral<uint8_t>() & 0x55;
        break;
    default:  // anything, the bytes left over repeating the last one read
        for (uint8_t& b : packed)
            b = in.remaining_bytes() > 0 ? in.ConsumeIntegral<uint8_t>() : packed[0];
        break;
    }
    if (width == 1)
        packed[0] &= 3;  // a 1-bit store keeps bit 0 alone
    return packed;
}

// Index of the first change whose time is after t (`after`) or at or after it.
int FirstBeyond(const std::vector<int64_t>& changeTimes, int64_t t, bool after)
{
    const auto it = after ? std::upper_bound(changeTimes.begin(), changeTimes.end(), t)
                          : std::lower_bound(changeTimes.begin(), changeTimes.end(), t);
    return static_cast<int>(it - changeTimes.begin());
}

void CheckAt(ChangeCursor& cursor, const std::vector<Change>& changes, const std::vector<int64_t>& times, int i)
{
    FUZZ_CHECK(cursor.index() == i);
    FUZZ_CHECK(cursor.AtEnd() == (i == static_cast<int>(changes.size())));
    if (cursor.AtEnd())
        return;
    FUZZ_CHECK(cursor.TimeIndex() == changes[i].time);
    FUZZ_CHECK(cursor.Time() == times[changes[i].time]);
    const PackedValue value = cursor.Value();
    FUZZ_CHECK(value.byteCount == static_cast<int>(changes[i].packed.size()));
    FUZZ_CHECK(std::equal(changes[i].packed.begin(), changes[i].packed.end(), value.bytes));
    FUZZ_CHECK(cursor.Cell() == (changes[i].packed.empty() ? 0 : changes[i].packed[0] & 3));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const int width = kWidths[in.ConsumeIntegralInRange<size_t>(0, std::size(kWidths) - 1)];
    const int stepBits = in.ConsumeIntegralInRange(0, 16);  // how far apart changes may lie
    ChangeStore store(width);
    std::vector<Change> changes;
    uint32_t time = 0;
    const int count = in.ConsumeIntegralInRange(0, kMaxChanges);
    for (int i = 0; i < count && in.remaining_bytes() > 0; ++i) {
        const uint32_t step = in.ConsumeIntegralInRange<uint32_t>(0, (1u << stepBits) - 1);
        if (time + step >= kMaxTimes)
            break;
        time += step;
        Change change{time, NextValue(in, width)};
        const bool scalar = !change.packed.empty() && in.ConsumeBool();
        if (scalar) {  // a scalar change: bit 0 alone
            std::fill(change.packed.begin() + 1, change.packed.end(), 0);
            change.packed[0] &= 3;
            FUZZ_CHECK(store.AppendCell(time, change.packed[0]));
        } else {
            FUZZ_CHECK(store.Append(time, change.packed.data()));
        }
        changes.push_back(std::move(change));
    }
    FUZZ_CHECK(store.count() == static_cast<int>(changes.size()));

    // Times ascend with the index, repeating or leaving gaps as the bytes say.
    static std::vector<int64_t> times;
    times.resize(time + 1);
    const int64_t base = in.ConsumeIntegral<int16_t>();
    const int64_t numerator = in.ConsumeIntegralInRange(0, 3);
    const int64_t denominator = in.ConsumeIntegralInRange(1, 3);
    for (size_t k = 0; k < times.size(); ++k)
        times[k] = base + static_cast<int64_t>(k) * numerator / denominator;
    // Now and then the entries no change uses go out of order, as other
    // signals' changes do in a file that goes back in time.
    if (in.ConsumeBool()) {
        std::vector<bool> used(times.size(), false);
        for (const Change& change : changes)
            used[change.time] = true;
        const int64_t spread = in.ConsumeIntegralInRange<int64_t>(1, 1 << 20);
        for (size_t k = 0; k < times.size(); ++k)
            if (!used[k])
                times[k] = base + static_cast<int64_t>((k * 2654435761u) % static_cast<uint64_t>(spread)) - spread / 2;
    }
    std::vector<int64_t> changeTimes;
    for (const Change& change : changes)
        changeTimes.push_back(times[change.time]);

    ChangeCursor cursor(store, times);
    CheckAt(cursor, changes, times, 0);
    const auto [lowest, highest] = std::minmax_element(times.begin(), times.end());
    const int64_t first = *lowest - 2;
    const int64_t last = *highest + 2;
    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange(0, 4)) {
        case 0: {
            const int i = in.ConsumeIntegralInRange(0, store.count());
            cursor.Seek(i);
            CheckAt(cursor, changes, times, i);
            break;
        }
        case 1: {
            const int i = cursor.index();
            cursor.Next();
            CheckAt(cursor, changes, times, std::min(i + 1, store.count()));
            break;
        }
        case 2: {
            const int64_t at = in.ConsumeIntegralInRange(first, last);
            cursor.SeekAfter(at);
            CheckAt(cursor, changes, times, FirstBeyond(changeTimes, at, true));
            break;
        }
        case 3: {
            const int64_t at = in.ConsumeIntegralInRange(first, last);
            cursor.SeekAtOrAfter(at);
            CheckAt(cursor, changes, times, FirstBeyond(changeTimes, at, false));
            break;
        }
        default: {
            // Forward from a position every change before which is earlier,
            // over a few ascending times.
            int64_t target = in.ConsumeIntegralInRange(first, last);
            cursor.SeekAtOrAfter(in.ConsumeIntegralInRange(first, target));
            for (int k = in.ConsumeIntegralInRange(1, 4); k > 0; --k) {
                cursor.AdvanceToAtOrAfter(target, in.ConsumeIntegralInRange(-10, store.count() + 10));
                CheckAt(cursor, changes, times, FirstBeyond(changeTimes, target, false));
                target = in.ConsumeIntegralInRange(target, last);
            }
            break;
        }
        }
    }
    return 0;
}
