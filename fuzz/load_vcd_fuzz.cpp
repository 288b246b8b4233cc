// Loading whole files: never a crash, a hang or a broken database, progress
// stays within 0..100, loading the same bytes again (over the previous load)
// gives the same result, and the hierarchy read can be browsed end to end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "database/signal_database.h"
#include "database_invariants.h"
#include "fuzz_input_file.h"

namespace {

struct LoadSummary {
    int result = 0;
    std::string message;
    int nodes = 0;
    size_t records = 0;
    size_t transitions = 0;
    int64_t lastTime = 0;
    std::string timescale;
    bool operator==(const LoadSummary&) const = default;
};

LoadSummary Summarise(const SignalDatabase& db, int result)
{
    LoadSummary s{result, db.message, db.GetNodeCount(), db.records.size(), 0, db.currentTime,
                  db.timescale};
    for (const SignalRecord& r : db.records)
        s.transitions += static_cast<size_t>(r.transitionCount());
    return s;
}

int CheckProgress(int percent)
{
    FUZZ_CHECK(percent >= 0 && percent <= 100);
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SignalDatabase db;
    db.SetProgressCallback(CheckProgress);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const int first = db.LoadVcdBytes(bytes);
    FUZZ_CHECK(first == 0 || first == -1);
    FUZZ_CHECK(first == 0 || !db.message.empty());
    CheckDatabase(db);
    const LoadSummary once = Summarise(db, first);

    const int again = db.LoadVcdBytes(bytes);
    FUZZ_CHECK(Summarise(db, again) == once);

    db.ResetToTop();
    int enterBudget = 2000;
    BrowseAll(db, enterBudget);
    CheckDatabase(db);

    db.ClearDatabase();
    FUZZ_CHECK(db.GetNodeCount() == 0 && db.records.empty() && db.times.empty());
    return 0;
}
