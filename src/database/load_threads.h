#pragma once
// How many threads read a large dump. Measured on a dense 200 MB dump (one
// thread per core on 15 cores): every thread beyond the first holds about
// three chunks' worth in flight (its token buffer, its log of the chunk's
// changes, the chunk's store waiting for the merge), 24 MiB at 8 MiB chunks,
// while a one-thread load peaks at about what the database holds, some 0.9
// bytes per byte of such a dump. One thread per core took that load from
// 200 MiB to 546 MiB with no gain in speed; four threads peaked at 288 MiB.
// So the threads beyond the first may have in flight what keeps the peak
// within 1.5 times the one-thread peak, and never more than half of what the
// load's memory budget has left: under a tight limit the dump is read on the
// calling thread alone.
#include <algorithm>
#include <cstdint>

inline int ChooseLoadThreads(int cores, int64_t dumpBytes, int64_t chunkBytes, int64_t memoryLeft)
{
    constexpr int64_t kChunksInFlightPerThread = 3;
    const int64_t onePeak = dumpBytes / 10 * 9;
    const int64_t inFlight = std::min(onePeak / 2, memoryLeft / 2);
    const int64_t perThread = kChunksInFlightPerThread * std::max<int64_t>(chunkBytes, 1);
    return static_cast<int>(std::clamp<int64_t>(1 + inFlight / perThread, 1, std::max(cores, 1)));
}
