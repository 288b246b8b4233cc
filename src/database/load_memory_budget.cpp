#include "database/load_memory_budget.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/address_space_limit.h"

namespace {

// What a load leaves free of what is available: an eighth, at most 512 MB.
constexpr int64_t kMaxMarginBytes = int64_t{512} << 20;
// Thread stacks, libraries and the like that a load maps without using.
constexpr int64_t kAddressMarginBytes = int64_t{64} << 20;

constexpr size_t kMaxFileBytes = 65536;

// A small file of /proc or /sys; empty when it cannot be read.
std::string ReadSmallFile(const char* path)
{
    std::string text;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    for (ssize_t n; text.size() < kMaxFileBytes && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

// The number after `key` in `text`, -1 when there is none.
int64_t NumberAfter(std::string_view text, std::string_view key)
{
    const size_t at = text.find(key);
    if (at == std::string_view::npos)
        return -1;
    const std::string rest(text.substr(at + key.size(), 32));
    char* end = nullptr;
    const long long value = std::strtoll(rest.c_str(), &end, 10);
    return end != rest.c_str() ? value : -1;
}

// The path of the process's group in the hierarchy whose entry in
// /proc/self/cgroup ("id:controllers:path") has `controllers`: empty for
// the unified hierarchy, "memory" for the memory controller of the first
// version. Nothing when the process is in none.
std::optional<std::string> GroupPath(std::string_view membership, std::string_view controllers)
{
    while (!membership.empty()) {
        const size_t end = std::min(membership.find('\n'), membership.size());
        const std::string_view entry = membership.substr(0, end);
        membership.remove_prefix(std::min(end + 1, membership.size()));
        const size_t first = entry.find(':');
        const size_t second = first == std::string_view::npos ? first : entry.find(':', first + 1);
        if (second == std::string_view::npos || entry.substr(first + 1, second - first - 1) != controllers)
            continue;
        const std::string_view path = entry.substr(second + 1);
        return path == "/" ? std::string() : std::string(path);
    }
    return std::nullopt;
}

// The memory limit of the process's control group less what its processes
// hold (page cache, which the kernel reclaims, left out); -1 when the group
// has no limit.
int64_t ControlGroupAvailable()
{
    struct Layout {
        std::string folder;
        const char* limitFile;
        const char* heldKey;  // in memory.stat
    };
    const std::string membership = ReadSmallFile("/proc/self/cgroup");
    std::vector<Layout> layouts;
    if (const auto unified = GroupPath(membership, ""))
        layouts.push_back({"/sys/fs/cgroup" + *unified, "/memory.max", "\nanon "});
    if (const auto memory = GroupPath(membership, "memory")) {
        layouts.push_back({"/sys/fs/cgroup/memory" + *memory, "/memory.limit_in_bytes", "\ntotal_rss "});
        // Inside a container the group is often seen as the root.
        layouts.push_back({"/sys/fs/cgroup/memory", "/memory.limit_in_bytes", "\ntotal_rss "});
    }
    for (const Layout& layout : layouts) {
        const std::string limitText = ReadSmallFile((layout.folder + layout.limitFile).c_str());
        if (limitText.empty())
            continue;
        const int64_t limit = limitText.starts_with("max") ? -1 : std::atoll(limitText.c_str());
        if (limit < 0 || limit >= (int64_t{1} << 60))
            return -1;
        std::string stat(1, '\n');  // every key of the table starts a line
        stat += ReadSmallFile((layout.folder + "/memory.stat").c_str());
        return std::max<int64_t>(0, limit - std::max<int64_t>(NumberAfter(stat, layout.heldKey), 0));
    }
    return -1;
}

int64_t AvailableBytes()
{
    const int64_t kilobytes = NumberAfter(ReadSmallFile("/proc/meminfo"), "MemAvailable:");
    int64_t available = kilobytes >= 0 ? kilobytes * 1024 : INT64_MAX;
    const int64_t group = ControlGroupAvailable();
    if (group >= 0)
        available = std::min(available, group);
    return available;
}

// The process's mapped and resident bytes.
void MeasureProcess(int64_t& mapped, int64_t& resident)
{
    const std::string statm = ReadSmallFile("/proc/self/statm");
    const int64_t page = ::sysconf(_SC_PAGESIZE);
    char* end = nullptr;
    mapped = std::strtoll(statm.c_str(), &end, 10) * page;
    resident = std::strtoll(end, nullptr, 10) * page;
}

}  // namespace

LoadMemoryBudget::LoadMemoryBudget(int64_t bytes) : requested_(bytes)
{
    int64_t mapped = 0;
    MeasureProcess(mapped, residentAtStart_);
}

void LoadMemoryBudget::Size()
{
    sized_ = true;
    if (requested_ > 0) {
        residentBudget_ = requested_;
    } else {
        const int64_t available = AvailableBytes();
        if (available != INT64_MAX)
            residentBudget_ = available - std::min(available / 8, kMaxMarginBytes);
    }
    const int64_t limit = AddressSpaceLimit();
    if (limit >= 0)
        addressLimit_ = limit - kAddressMarginBytes;
}

void LoadMemoryBudget::Check()
{
    sinceCheck_ = 0;
    if (!exhausted_ && Left() > 0)
        return;
    exhausted_ = true;
    throw LoadMemoryExhausted();
}

int64_t LoadMemoryBudget::Left()
{
    if (!sized_)
        Size();
    int64_t mapped = 0;
    int64_t resident = 0;
    MeasureProcess(mapped, resident);
    int64_t left = residentBudget_ == INT64_MAX ? INT64_MAX : residentBudget_ - (resident - residentAtStart_);
    if (addressLimit_ >= 0)
        left = std::min(left, addressLimit_ - mapped);
    return left;
}
