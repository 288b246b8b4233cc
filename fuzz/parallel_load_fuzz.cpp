// LoadVcd splitting the dump over threads in tiny chunks against LoadVcd on
// one thread: the same nodes, records, changes, times, message and progress
// calls, whatever the chunk boundaries cut.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "database/signal_database.h"
#include "database_invariants.h"
#include "fuzz_input_file.h"

namespace {

// Both loads report into this one list, so it is cleared before each of them, and the serial calls
// are copied out before the parallel load begins.
std::vector<int> g_progress;

int RecordProgress(int percent)
{
    g_progress.push_back(percent);
    return 0;
}

// Links and record numbers are compared as plain indices, so the two loads must number nodes and
// records alike; an equal tree in another order fails.
bool SameNodes(const SignalDatabase& a, const SignalDatabase& b)
{
    if (a.nodes.size() != b.nodes.size())
        return false;
    for (size_t i = 0; i < a.nodes.size(); ++i) {
        const HierNode& x = a.nodes[i];
        const HierNode& y = b.nodes[i];
        if (x.kind != y.kind || x.nextSibling != y.nextSibling || x.firstChild != y.firstChild ||
            x.name != y.name || x.record != y.record)
            return false;
    }
    return true;
}

// Changes compared by time and value, so that the two loads may number their
// time stamps differently.
bool SameChanges(const SignalDatabase& a, const SignalDatabase& b)
{
    if (a.records.size() != b.records.size())
        return false;
    for (size_t r = 0; r < a.records.size(); ++r) {
        const SignalRecord& x = a.records[r];
        const SignalRecord& y = b.records[r];
        // Equal change counts are settled here because the loops below index both records with x's
        // count.
        if (x.code != y.code || x.width != y.width || x.transitionCount() != y.transitionCount() ||
            x.HasTextValues() != y.HasTextValues())
            return false;
        // One buffer for each side, so that fetching v cannot overwrite bytes that u may still
        // point to.
        std::vector<uint8_t> scratchX, scratchY;
        for (int i = 0; i < x.transitionCount(); ++i) {
            const PackedValue u = x.ValueAt(static_cast<size_t>(i), scratchX);
            const PackedValue v = y.ValueAt(static_cast<size_t>(i), scratchY);
            if (u.byteCount != v.byteCount || !std::equal(u.bytes, u.bytes + u.byteCount, v.bytes))
                return false;
        }
        // Testing x alone is enough, as records that differ in having texts were turned away
        // above.
        for (int i = 0; i < x.transitionCount(); ++i)
            if (x.HasTextValues() && a.TransitionText(x, i) != b.TransitionText(y, i))
                return false;
        for (int i = 0; i < x.transitionCount(); ++i)
            if (a.TransitionTime(x, i) != b.TransitionTime(y, i))
                return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first two bytes choose the split and the rest is the dump, so an input of exactly two
    // bytes still runs, with an empty dump.
    if (size < 2)
        return 0;
    static SignalDatabase serial;
    static SignalDatabase parallel;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

    serial.loadSplit.threads = 1;
    serial.SetProgressCallback(RecordProgress);
    g_progress.clear();
    const int serialResult = serial.LoadVcdBytes(bytes);
    const std::vector<int> serialProgress = g_progress;

    parallel.loadSplit.minDumpBytes = 0;
    // The added 1 keeps the chunk size from being zero: a byte of 0 gives 1 and 255 gives 256.
    // Likewise the thread count is 2 or 3, so a second byte of 7 gives 3.
    parallel.loadSplit.chunkBytes = 1 + data[0] % 256;
    parallel.loadSplit.threads = 2 + data[1] % 2;
    parallel.SetProgressCallback(RecordProgress);
    g_progress.clear();
    const int parallelResult = parallel.LoadVcdBytes(bytes);

    // A failed load does not end the test early: what it left behind must match as well.
    FUZZ_CHECK(parallelResult == serialResult);
    FUZZ_CHECK(parallel.message == serial.message);
    FUZZ_CHECK(parallel.timescale == serial.timescale);
    FUZZ_CHECK(parallel.currentTime == serial.currentTime);
    FUZZ_CHECK(SameNodes(parallel, serial));
    FUZZ_CHECK(SameChanges(parallel, serial));
    FUZZ_CHECK(g_progress == serialProgress);
    CheckDatabase(parallel);
    return 0;
}
