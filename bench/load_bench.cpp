// Load benchmark: generates a synthetic VCD file (or takes one), reads it
// with `wc -l` for a reference speed, loads it into a SignalDatabase and
// prints the load speed, the memory held per value change and the peak
// during the load.
//
//   load_bench [SIZE_MB] [FILE] [THREADS] [MIX]
//
// SIZE_MB (default 1024) is the size to generate; FILE is used as it is when
// it exists, else the generated file is written there and kept. Without FILE
// (or with "-") the file goes to $TMPDIR (or /tmp) and is removed afterwards.
// THREADS is the loader's thread count: 0 (the default) as many as the cores
// and memory allow (the reader chooses), 1 the calling thread alone. MIX is
// the generator's mix: standard (the default), dense, mixed or bus256.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/signal_database.h"
#include "vcd_generator.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long ResidentBytes()
{
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// Makes the process's peak resident size (VmHWM) start again from what is
// resident now; false where the system cannot (Linux before 4.0).
bool ResetPeakResident()
{
    std::FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (refs == nullptr)
        return false;
    const bool reset = std::fputs("5", refs) >= 0;
    return std::fclose(refs) == 0 && reset;
}

// The process's peak resident size since the last reset; 0 when unknown.
long PeakResidentBytes()
{
    long kilobytes = 0;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::sscanf(line, "VmHWM: %ld kB", &kilobytes) == 1)
                break;
        }
        std::fclose(status);
    }
    return kilobytes * 1024;
}

// Seconds that `wc -l` takes on the file; its line count goes to `lines`.
double TimeWcLines(const std::string& path, long long& lines)
{
    const std::string command = "wc -l < '" + path + "'";
    const auto start = std::chrono::steady_clock::now();
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr || std::fscanf(pipe, "%lld", &lines) != 1)
        lines = -1;
    if (pipe != nullptr)
        pclose(pipe);
    return Seconds(start);
}

}  // namespace

int main(int argc, char** argv)
{
    const uint64_t sizeMb = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
    std::string path;
    bool removeAfter = false;
    const int threads = argc > 3 ? std::atoi(argv[3]) : 0;
    VcdMix mix = VcdMix::Standard;
    if (argc > 4 && !ParseVcdMix(argv[4], mix)) {
        std::fprintf(stderr, "Unknown mix %s: standard, dense, mixed or bus256\n", argv[4]);
        return 1;
    }
    if (argc > 2 && std::string(argv[2]) != "-") {
        path = argv[2];
    } else {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp != nullptr ? tmp : "/tmp") + "/quorlin_load_bench_" + std::to_string(getpid()) + ".vcd";
        removeAfter = true;
    }

    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        VcdGeneratorOptions options;
        options.targetBytes = sizeMb << 20;
        options.mix = mix;
        VcdGeneratorResult generated;
        const auto start = std::chrono::steady_clock::now();
        if (!GenerateVcdFile(path, options, generated)) {
            std::fprintf(stderr, "Can't write %s\n", path.c_str());
            return 1;
        }
        const double seconds = Seconds(start);
        std::printf("generated      %s: %.1f MB, %llu value changes, %d signals in %.2f s (%.0f MB/s)\n",
                    path.c_str(), generated.bytes / 1e6, static_cast<unsigned long long>(generated.valueChanges),
                    generated.signals, seconds, generated.bytes / 1e6 / seconds);
        stat(path.c_str(), &status);
    }
    const double megabytes = static_cast<double>(status.st_size) / 1e6;

    long long lines = 0;
    TimeWcLines(path, lines);  // bring the file into the page cache
    const double wcSeconds = TimeWcLines(path, lines);

    auto* database = new SignalDatabase;
    database->loadSplit.threads = threads;
    const bool peakKnown = ResetPeakResident();
    const long residentBefore = ResidentBytes();
    const auto start = std::chrono::steady_clock::now();
    const int result = database->LoadVcd(path);
    const double loadSeconds = Seconds(start);
    const long residentAfter = ResidentBytes();
    const long peak = PeakResidentBytes();
    if (result != 0) {
        std::fprintf(stderr, "Can't parse %s correctly\n%s\n", path.c_str(), database->message.c_str());
        return 1;
    }

    unsigned long long changes = 0;
    for (const SignalRecord& record : database->records)
        changes += static_cast<unsigned long long>(record.transitionCount());
    const double perChange = changes != 0 ? static_cast<double>(residentAfter - residentBefore) / changes : 0;

    std::printf("file           %.1f MB, %lld lines\n", megabytes, lines);
    std::printf("wc -l          %.3f s  %8.0f MB/s\n", wcSeconds, megabytes / wcSeconds);
    const std::string on = threads == 1 ? "one thread"
                           : threads > 1 ? std::to_string(threads) + " threads"
                                         : "threads the reader chose";
    std::printf("LoadVcd        %.3f s  %8.0f MB/s  (%.1f%% of wc -l) on %s\n", loadSeconds, megabytes / loadSeconds,
                100.0 * wcSeconds / loadSeconds, on.c_str());
    std::printf("value changes  %llu  %.1f million/s\n", changes, changes / loadSeconds / 1e6);
    std::printf("memory held    %.1f MB resident  %.2f bytes per change  (tables: %.2f bytes per change)\n",
                (residentAfter - residentBefore) / 1e6, perChange,
                changes != 0 ? static_cast<double>(database->BytesHeld()) / changes : 0.0);
    if (peakKnown && peak > residentBefore && residentAfter > residentBefore)
        std::printf("peak resident  %.1f MB during the load  (%.2f times what it holds after)\n",
                    (peak - residentBefore) / 1e6,
                    static_cast<double>(peak - residentBefore) / static_cast<double>(residentAfter - residentBefore));

    delete database;
    if (removeAfter)
        std::remove(path.c_str());
    return 0;
}
