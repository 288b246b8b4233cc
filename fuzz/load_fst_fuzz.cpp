// Loading FST files and reading every net's changes: never a crash, a hang or
// a broken database, whatever the blocks hold; a failure always says why;
// progress stays within 0..100 and each net's changes come in time order.
// The seeds are small FST files converted from the VCD fixtures.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "database/signal_database.h"
#include "database_invariants.h"
#include "fuzz_input_file.h"

namespace {

int CheckProgress(int percent)
{
    FUZZ_CHECK(percent >= 0 && percent <= 100);
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzInputFile file("load_fst");
    static SignalDatabase db;
    db.SetProgressCallback(CheckProgress);

    const int result = db.LoadVcd(file.Write(data, size));
    FUZZ_CHECK(result == 0 || result == -1);
    FUZZ_CHECK(result == 0 || !db.message.empty());
    CheckDatabase(db);

    if (result == 0 && db.changeSource != nullptr) {
        std::vector<int> nets;
        for (int n = 0; n < db.GetNodeCount(); ++n) {
            if (db.nodes[n].kind == NodeVariable)
                nets.push_back(n);
        }
        const int64_t end = db.currentTime;
        const int read = db.LoadChanges(nets);
        FUZZ_CHECK(read == 0 || !db.message.empty());
        FUZZ_CHECK(db.currentTime == end);
        CheckDatabase(db);
        for (const SignalRecord& record : db.records) {
            for (int i = 1; i < record.transitionCount(); ++i)
                FUZZ_CHECK(db.TransitionTime(record, i - 1) <= db.TransitionTime(record, i));
        }
        // Asking again reads nothing more.
        size_t changes = db.times.size();
        FUZZ_CHECK(db.LoadChanges(nets) == read || read != 0);
        FUZZ_CHECK(db.times.size() == changes);
    }
    db.ClearDatabase();
    FUZZ_CHECK(db.GetNodeCount() == 0 && db.records.empty() && db.changeSource == nullptr);
    return 0;
}
