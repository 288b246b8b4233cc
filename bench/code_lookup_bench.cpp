// Identifier-code look-up on many signals: generates two files alike but for
// their codes, one with codes as simulators write them (base 94 from "!") and
// one with every code behind the same two characters, loads each a few times
// and prints the median load times and their ratio.
//
//   code_lookup_bench [SIGNALS_THOUSANDS] [THREADS] [REPETITIONS]
//
// SIGNALS_THOUSANDS (default 1000) sets the number of signals (24 per unit
// module, 60 units per core); THREADS is the loader's thread count (default
// 1, the calling thread alone; 0 as the reader chooses). The files go to $TMPDIR (or
// /tmp) and are removed afterwards.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "database/signal_database.h"
#include "vcd_generator.h"

namespace {

constexpr int kUnitsPerCore = 60;
constexpr int kSignalsPerUnit = 24;

struct Case {
    const char* name;
    const char* codePrefix;
};

// Median load time in seconds, or a negative number when a load failed.
double MedianLoadSeconds(const std::string& path, int threads, int repetitions, std::string& message)
{
    std::vector<double> seconds;
    for (int i = 0; i < repetitions; ++i) {
        auto db = std::make_unique<SignalDatabase>();
        db->loadSplit.threads = threads;
        const auto start = std::chrono::steady_clock::now();
        if (db->LoadVcd(path) != 0) {
            message = db->message;
            return -1;
        }
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const long thousands = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
    const int threads = argc > 2 ? std::atoi(argv[2]) : 1;
    const int repetitions = std::max(1, argc > 3 ? std::atoi(argv[3]) : 3);
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp != nullptr ? tmp : "/tmp";

    VcdGeneratorOptions options;
    options.unitsPerCore = kUnitsPerCore;
    options.cores = static_cast<int>(std::max(1L, (thousands * 1000 + kUnitsPerCore * kSignalsPerUnit - 1) / (kUnitsPerCore * kSignalsPerUnit)));
    // The dump after the initial values: a few changes of each signal.
    options.targetBytes = static_cast<uint64_t>(options.cores) * kUnitsPerCore * kSignalsPerUnit * 80;

    const Case cases[] = {{"ordinary codes", ""}, {"codes behind one prefix", "!!"}};
    double ordinary = 0;
    for (const Case& c : cases) {
        options.codePrefix = c.codePrefix;
        const std::string path = folder + "/quorlin_code_lookup_bench_" + std::to_string(getpid()) + ".vcd";
        VcdGeneratorResult generated;
        if (!GenerateVcdFile(path, options, generated)) {
            std::fprintf(stderr, "Can't write %s\n", path.c_str());
            return 1;
        }
        std::string message;
        const double seconds = MedianLoadSeconds(path, threads, repetitions, message);
        std::remove(path.c_str());
        if (seconds < 0) {
            std::fprintf(stderr, "Can't parse %s correctly\n%s\n", path.c_str(), message.c_str());
            return 1;
        }
        if (ordinary == 0)
            ordinary = seconds;
        std::printf("%-24s %d signals, %.1f MB, %llu value changes: median load %.3f s of %d (%.2fx ordinary)\n",
                    c.name, generated.signals, generated.bytes / 1e6,
                    static_cast<unsigned long long>(generated.valueChanges), seconds, repetitions,
                    seconds / ordinary);
    }
    return 0;
}
