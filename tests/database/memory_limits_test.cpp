// Loading when memory or the index types run short: a load's memory budget
// (set by the test, or the address-space limit of a child process made with
// setrlimit, so the test runner keeps its own), threads under such a limit,
// and the most changes and time stamps a load may number.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "database/address_space_limit.h"
#include "database/load_threads.h"
#include "database/signal_database.h"
#include "test_files.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

long MappedBytes()
{
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * sysconf(_SC_PAGESIZE);
}

// What `body` wrote, run in a child process whose address space may grow by
// `extraBytes` beyond what it maps when it starts. "crashed" when the child
// died, "hung" when it did not end within a minute.
std::string RunUnderAddressLimit(long extraBytes, const std::function<std::string()>& body)
{
    int out[2];
    if (pipe(out) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        const rlimit limit{static_cast<rlim_t>(MappedBytes() + extraBytes),
                           static_cast<rlim_t>(MappedBytes() + extraBytes)};
        std::string text = setrlimit(RLIMIT_AS, &limit) == 0 ? body() : "no limit";
        const ssize_t written = write(out[1], text.data(), text.size());
        _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(out[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            close(out[0]);
            return "hung";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string text;
    char piece[4096];
    for (ssize_t n; (n = read(out[0], piece, sizeof piece)) > 0;)
        text.append(piece, static_cast<size_t>(n));
    close(out[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "crashed";
}

class AddressSpaceLimit : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (kAddressSanitizer)
            GTEST_SKIP() << "the sanitizer's shadow memory does not fit an address-space limit";
    }
};

void Append(std::string& text, std::initializer_list<std::string_view> pieces)
{
    for (const std::string_view piece : pieces)
        text += piece;
}

// A file of a few dozen kilobytes that holds about a gigabyte once loaded:
// one signal of 2^20 bits that changes 4000 times.
std::string WideSignalFile()
{
    std::string text = "$scope module top $end\n$var wire 1048576 ! wide $end\n$upscope $end\n"
                       "$enddefinitions $end\n";
    for (int t = 0; t < 4000; ++t)
        Append(text, {"#", std::to_string(t), "\nb", t % 2 ? "1" : "10", " !\n"});
    return WriteTestFile("wide.vcd", text);
}

// Many one-bit signals changing at every time stamp: a dense dump of about
// `megabytes`, which holds several bytes per change.
std::string DenseFile(int megabytes)
{
    std::string text = "$scope module top $end\n";
    for (char c = '!'; c <= '~'; ++c)
        Append(text, {"$var wire 1 ", std::string(1, c), " s", std::to_string(c), " $end\n"});
    text += "$upscope $end\n$enddefinitions $end\n";
    for (int64_t t = 0; text.size() < static_cast<size_t>(megabytes) << 20; ++t) {
        Append(text, {"#", std::to_string(t), "\n"});
        for (char c = '!'; c <= '~'; ++c) {
            text += static_cast<char>('0' + ((t + c) & 1));
            text += c;
            text += '\n';
        }
    }
    return WriteTestFile("dense.vcd", text);
}

// Loads `path` on one thread (threads 1) or spread over `threads` in small chunks.
int Load(SignalDatabase& db, const std::string& path, int threads)
{
    db.loadSplit.threads = threads;
    if (threads > 1) {
        db.loadSplit.minDumpBytes = 0;
        db.loadSplit.chunkBytes = 64 << 10;
    }
    return db.LoadVcd(path);
}

// Starts `count` threads that all run at once; how many started.
std::string StartThreadsTogether(int count)
{
    std::mutex lock;
    std::condition_variable allIn;
    int running = 0;
    bool release = false;
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        try {
            threads.emplace_back([&] {
                std::unique_lock<std::mutex> held(lock);
                ++running;
                allIn.notify_all();
                allIn.wait(held, [&] { return release; });
            });
        } catch (const std::exception&) {
            break;
        }
    }
    {
        std::unique_lock<std::mutex> held(lock);
        allIn.wait(held, [&] { return running == static_cast<int>(threads.size()); });
        release = true;
    }
    allIn.notify_all();
    for (std::thread& thread : threads)
        thread.join();
    return std::to_string(threads.size());
}

TEST_F(AddressSpaceLimit, ThreadsStartUnderATightLimit)
{
    // 48 threads of the default 8 MB stack need 384 MB; the child has 160.
    EXPECT_EQ(RunUnderAddressLimit(160 << 20, [] {
                  FitThreadsToAddressSpaceLimit();
                  return StartThreadsTogether(48);
              }),
              "48");
}

TEST_F(AddressSpaceLimit, LoadThatDoesNotFitSaysSo)
{
    // 300 MB of address space for a file that needs a gigabyte: the load
    // fails with the memory message, not with a line, and does not crash.
    const std::string path = WideSignalFile();
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(RunUnderAddressLimit(300 << 20, [&] {
                      SignalDatabase db;
                      return std::to_string(Load(db, path, threads)) + " " + db.message;
                  }),
                  "-1 Not enough memory to load " + path);
    }
}

struct BudgetCase {
    const char* name;
    int64_t budgetBytes;
    int threads;
    bool fits;
};

TEST(LoadMemoryBudget, LoadFailsOncePastItsBudget)
{
    const std::string wide = WideSignalFile();
    const std::string dense = DenseFile(48);
    const BudgetCase cases[] = {
        {"wide", 64 << 20, 1, false},
        {"wide", 64 << 20, 4, false},
        {"dense", 4 << 20, 1, false},
        {"dense", 4 << 20, 4, false},
        {"dense", int64_t{2} << 30, 1, true},
        {"dense", int64_t{2} << 30, 4, true},
    };
    for (const BudgetCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.budgetBytes) + " " + std::to_string(c.threads));
        const std::string& path = std::string(c.name) == "wide" ? wide : dense;
        SignalDatabase db;
        db.loadLimits.memoryBytes = c.budgetBytes;
        if (c.fits) {
            EXPECT_EQ(Load(db, path, c.threads), 0);
            EXPECT_EQ(db.message, "");
        } else {
            EXPECT_EQ(Load(db, path, c.threads), -1);
            EXPECT_EQ(db.message, "Not enough memory to load " + path);
        }
    }
}

TEST(LoadLimits, TooManyTimeStampsNamesTheLine)
{
    // Line 5 holds #0; time stamp k stands on line 5 + 2k and its change on
    // the line after it. The 1001st distinct time is the one of k = 1000.
    std::string text = "$scope module top $end\n$var wire 1 ! clk $end\n$upscope $end\n$enddefinitions $end\n";
    for (int t = 0; t < 3000; ++t)
        Append(text, {"#", std::to_string(t), "\n", t % 2 ? "1!\n" : "0!\n"});
    const std::string path = WriteTestFile("times.vcd", text);
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        SignalDatabase db;
        db.loadLimits.timeStamps = 1000;
        EXPECT_EQ(Load(db, path, threads), -1);
        EXPECT_EQ(db.message, "Too many time stamps on line " + std::to_string(5 + 2 * 1000 + 1));
        EXPECT_EQ(db.times.size(), 1000u);
    }
}

TEST(LoadLimits, TooManyChangesOfOneSignalFailsAndKeepsTheLimit)
{
    // A clock of one-bit changes (staged a slot at a time) and a bus of
    // vector changes, each past the limit of 1000 changes.
    const std::string clock = "$var wire 1 ! clk $end\n";
    const std::string bus = "$var wire 64 ! bus $end\n";
    for (const std::string& declaration : {clock, bus}) {
        std::string text = "$scope module top $end\n";
        Append(text, {declaration, "$upscope $end\n$enddefinitions $end\n"});
        for (int t = 0; t < 5000; ++t) {
            const char* change = declaration == clock ? (t % 2 ? "1!\n" : "0!\n") : (t % 2 ? "b1 !\n" : "b0 !\n");
            Append(text, {"#", std::to_string(t), "\n", change});
        }
        const std::string path = WriteTestFile("changes.vcd", text);
        for (const int threads : {1, 4}) {
            SCOPED_TRACE(declaration + std::to_string(threads));
            SignalDatabase db;
            db.loadLimits.changesPerSignal = 1000;
            EXPECT_EQ(Load(db, path, threads), -1);
            EXPECT_EQ(db.message.rfind("Too many value changes of one signal on line ", 0), 0u) << db.message;
            ASSERT_EQ(db.records.size(), 1u);
            EXPECT_LE(db.records[0].transitionCount(), 1000);
        }
    }
}

TEST(LoadThreads, FewerThreadsWhereTheirMemoryWouldCount)
{
    constexpr int64_t kMiB = int64_t{1} << 20;
    constexpr int64_t kPlenty = int64_t{16} << 30;
    // A 200 MB dump: the threads' chunks would double its peak, so a few.
    EXPECT_EQ(ChooseLoadThreads(15, 200 * kMiB, 8 * kMiB, kPlenty), 4);
    // A gigabyte: every core.
    EXPECT_EQ(ChooseLoadThreads(15, 1024 * kMiB, 8 * kMiB, kPlenty), 15);
    // Memory nearly gone: the calling thread alone.
    EXPECT_EQ(ChooseLoadThreads(15, 1024 * kMiB, 8 * kMiB, 40 * kMiB), 1);
    EXPECT_EQ(ChooseLoadThreads(15, 1024 * kMiB, 8 * kMiB, -1), 1);
}

}  // namespace
