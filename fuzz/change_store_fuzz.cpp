// The compact change store against a plain list of (time index, value)
// pairs: a random sequence of appends (one by one and in runs, steps of any
// size, values of any states, some of one state throughout, some into room
// reserved for them) with cuts and trims between them, then reads at random
// indices, runs of time indices and codes, and searches from random places for random bounds,
// each checked against the list.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "database/change_store.h"
#include "fuzz_input_file.h"

namespace {

constexpr int kWidths[] = {0, 1, 2, 3, 4, 5, 8, 31, 63, 64, 65, 128, 4100};
constexpr int kMaxChanges = 3000;

struct Change {
    uint32_t timeIndex = 0;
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
    return packed;
}

// What the store gives back for `packed`: a 1-bit store keeps digit 0 alone.
std::vector<uint8_t> Kept(std::vector<uint8_t> packed, int width)
{
    if (width == 1)
        packed[0] &= 3;
    return packed;
}

size_t ModelFirstAtOrAbove(const std::vector<Change>& changes, size_t from, uint32_t bound)
{
    size_t i = std::min(from, changes.size());
    while (i < changes.size() && changes[i].timeIndex < bound)
        ++i;
    return i;
}

void CheckChange(const ChangeStore& store, const std::vector<Change>& changes, size_t i, std::vector<uint8_t>& scratch)
{
    FUZZ_CHECK(store.TimeIndex(i) == changes[i].timeIndex);
    const PackedValue value = store.ValueAt(i, scratch);
    FUZZ_CHECK(value.byteCount == static_cast<int>(changes[i].packed.size()));
    FUZZ_CHECK(std::equal(changes[i].packed.begin(), changes[i].packed.end(), value.bytes));
    if (store.keepsCodes())
        FUZZ_CHECK(store.Code(i) == changes[i].packed[0]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const int width = kWidths[in.ConsumeIntegralInRange<size_t>(0, std::size(kWidths) - 1)];
    const int stepBits = in.ConsumeIntegralInRange(0, 32);  // how far apart changes may lie
    ChangeStore::UsePortableSelect(in.ConsumeBool());
    ChangeStore store(width);
    std::vector<Change> changes;
    std::vector<uint8_t> scratch;

    // Appends, runs, cuts and trims, until the model holds kMaxChanges.
    while (in.remaining_bytes() > 0 && changes.size() < kMaxChanges && !in.ConsumeBool()) {
        switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0:
            store.Truncate(in.ConsumeIntegralInRange<size_t>(0, changes.size() + 2));
            changes.resize(std::min(changes.size(), store.size()));
            break;
        case 1:
            store.Trim();
            break;
        default: {
            const size_t n = in.ConsumeIntegralInRange<size_t>(1, 200);
            const uint32_t offset = changes.empty() ? 0 : in.ConsumeIntegralInRange<uint32_t>(0, changes.back().timeIndex);
            std::vector<uint32_t> indices;
            std::vector<uint8_t> packed;
            uint32_t time = changes.empty() ? offset : changes.back().timeIndex;
            for (size_t k = 0; k < n; ++k) {
                const uint64_t step = stepBits == 0 ? 0 : in.ConsumeIntegralInRange<uint64_t>(0, (uint64_t{1} << stepBits) - 1);
                if (time + step > UINT32_MAX)
                    break;
                time += static_cast<uint32_t>(step);
                const std::vector<uint8_t> value = NextValue(in, width);
                indices.push_back(time - offset);
                packed.insert(packed.end(), value.begin(), value.end());
                changes.push_back(Change{time, Kept(value, width)});
            }
            const size_t added = indices.size();
            // Room reserved for the changes is room enough: they go in
            // without the store growing.
            const bool reserved = in.ConsumeBool();
            if (reserved)
                FUZZ_CHECK(store.Reserve(added, changes.empty() ? 0 : changes.back().timeIndex));
            const size_t held = store.BytesHeld();
            if (in.ConsumeBool()) {
                FUZZ_CHECK(store.AppendRun(indices.data(), offset, packed.data(), added));
            } else {
                for (size_t k = 0; k < added; ++k)
                    FUZZ_CHECK(store.Append(indices[k] + offset, packed.data() + k * store.valueBytes()));
            }
            FUZZ_CHECK(!reserved || store.BytesHeld() == held);
            break;
        }
        }
        FUZZ_CHECK(store.size() == changes.size());
    }

    for (size_t i = 0; i < changes.size(); ++i)
        CheckChange(store, changes, i, scratch);
    {
        const size_t from = in.ConsumeIntegralInRange<size_t>(0, changes.size());
        std::vector<uint32_t> times(in.ConsumeIntegralInRange<size_t>(0, changes.size() - from));
        store.TimesOf(from, times.size(), times.data());
        for (size_t k = 0; k < times.size(); ++k)
            FUZZ_CHECK(times[k] == changes[from + k].timeIndex);
    }
    if (store.keepsCodes()) {
        const size_t from = in.ConsumeIntegralInRange<size_t>(0, changes.size());
        std::vector<uint8_t> codes(in.ConsumeIntegralInRange<size_t>(0, changes.size() - from));
        store.CodesOf(from, codes.size(), codes.data());
        for (size_t k = 0; k < codes.size(); ++k)
            FUZZ_CHECK(codes[k] == changes[from + k].packed[0]);
    }
    const uint32_t last = changes.empty() ? 0 : changes.back().timeIndex;
    while (in.remaining_bytes() > 0) {
        const size_t from = in.ConsumeIntegralInRange<size_t>(0, changes.size() + 1);
        const uint32_t bound = in.ConsumeBool() && !changes.empty()
                                   ? changes[in.ConsumeIntegralInRange<size_t>(0, changes.size() - 1)].timeIndex +
                                         in.ConsumeIntegralInRange<uint32_t>(0, 2) - 1
                                   : in.ConsumeIntegralInRange<uint32_t>(0, last + 2);
        const size_t expected = ModelFirstAtOrAbove(changes, from, bound);
        uint32_t timeIndex = 0;
        const size_t guess = in.ConsumeIntegralInRange<size_t>(0, changes.size() + 100);
        FUZZ_CHECK(store.FirstAtOrAbove(from, bound, guess, timeIndex) == expected);
        FUZZ_CHECK(expected == changes.size() || timeIndex == changes[expected].timeIndex);
    }
    ChangeStore copy = store;
    copy.Trim();
    FUZZ_CHECK(copy == store);
    return 0;
}
