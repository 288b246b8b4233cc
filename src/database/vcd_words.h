#pragma once
// Words of the VCD format that both the one-thread and the threaded dump
// reader check. Internal to the reader.
#include <cstdint>
#include <limits>
#include <string_view>

namespace vcd {

// The leading decimal integer of a text (optional sign), saturated to the
// range of int64_t. False when no digit follows the sign.
inline bool LeadingInteger(std::string_view text, int64_t& value)
{
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return false;
    constexpr uint64_t kLimit = uint64_t{1} << 63;
    uint64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        magnitude = magnitude > (kLimit - digit) / 10 ? kLimit : magnitude * 10 + digit;
    }
    if (negative)
        value = magnitude >= kLimit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
    else
        value = magnitude >= kLimit ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(magnitude);
    return true;
}

inline bool IsDumpKeyword(std::string_view word)
{
    return word == "$end" || word == "$dumpvars" || word == "$dumpall" || word == "$dumpon" ||
           word == "$dumpoff";
}

}  // namespace vcd
