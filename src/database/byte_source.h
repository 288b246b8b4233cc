#pragma once
// Where the reader's bytes come from: a file read by offset, or bytes that
// are in memory already. Internal to the reader.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace vcd {

struct ByteSource {
    int fd = -1;
    const char* bytes = nullptr;  // the whole input when it is in memory
    int64_t size = 0;
    // Set when the file ended before `size`: it shrank while it was read.
    std::atomic<bool>* shortRead = nullptr;

    // Up to `count` bytes from `offset` into `out`: how many, 0 at the end,
    // -1 when the file cannot be read.
    ssize_t Read(char* out, size_t count, int64_t offset) const
    {
        if (bytes != nullptr) {
            if (offset >= size)
                return 0;
            const size_t n = std::min(count, static_cast<size_t>(size - offset));
            std::memcpy(out, bytes + offset, n);
            return static_cast<ssize_t>(n);
        }
        ssize_t n;
        do {
            n = ::pread(fd, out, count, offset);
        } while (n < 0 && errno == EINTR);
        if (n == 0 && count > 0 && offset < size && shortRead != nullptr)
            shortRead->store(true, std::memory_order_relaxed);
        return n;
    }
};

}  // namespace vcd
