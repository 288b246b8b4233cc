#pragma once
// The readers take a path, so each fuzz input is handed to them as an
// in-memory file: a memfd rewritten for every input and opened again by path.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

class FuzzInputFile {
public:
    explicit FuzzInputFile(const char* name) : fd_(memfd_create(name, 0))
    {
        if (fd_ < 0)
            std::abort();
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    FuzzInputFile(const FuzzInputFile&) = delete;
    FuzzInputFile& operator=(const FuzzInputFile&) = delete;
    ~FuzzInputFile() { close(fd_); }

    // Replaces the file's contents; the path stays the same.
    const std::string& Write(const void* data, size_t size)
    {
        if (ftruncate(fd_, 0) != 0)
            std::abort();
        const auto* bytes = static_cast<const uint8_t*>(data);
        size_t done = 0;
        while (done < size) {
            const ssize_t n = pwrite(fd_, bytes + done, size - done, static_cast<off_t>(done));
            if (n <= 0)
                std::abort();
            done += static_cast<size_t>(n);
        }
        return path_;
    }

    const std::string& Write(const std::string& text) { return Write(text.data(), text.size()); }

private:
    int fd_;
    std::string path_;
};

// A result that breaks a promise of the code under test ends the run, so
// libFuzzer keeps the input as a crash.
#define FUZZ_CHECK(condition)                                                       \
    do {                                                                            \
        if (!(condition)) {                                                         \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, \
                         #condition);                                               \
            std::abort();                                                           \
        }                                                                           \
    } while (0)
