// Loading when memory is short: a process under an address-space limit (set
// with setrlimit in a child process, so the test runner keeps its own).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "database/address_space_limit.h"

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

class MemoryLimits : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (kAddressSanitizer)
            GTEST_SKIP() << "the sanitizer's shadow memory does not fit an address-space limit";
    }
};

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

TEST_F(MemoryLimits, ThreadsStartUnderATightAddressSpaceLimit)
{
    // 48 threads of the default 8 MB stack need 384 MB; the child has 160.
    EXPECT_EQ(RunUnderAddressLimit(160 << 20, [] {
                  FitThreadsToAddressSpaceLimit();
                  return StartThreadsTogether(48);
              }),
              "48");
}

}  // namespace
