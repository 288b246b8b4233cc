#pragma once
// File > Recent Files: the dumps opened last, newest first, as the bytes of
// their names.
#include <algorithm>
#include <string>
#include <vector>

inline constexpr size_t kRecentFileCount = 8;

// `recent` with `path` moved (or added) to the front, at most
// kRecentFileCount entries.
inline std::vector<std::string> WithRecentFile(std::vector<std::string> recent, const std::string& path)
{
    std::erase(recent, path);
    recent.insert(recent.begin(), path);
    if (recent.size() > kRecentFileCount)
        recent.resize(kRecentFileCount);
    return recent;
}
