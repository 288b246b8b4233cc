// Packing the digits of a vector value into two-bit cells.
#include "database/value_digits.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace vcd {

namespace {

// Inside a vector every symbol that is not a value character counts as z.
constexpr auto kDigitTable = MakeCellTable<uint8_t>([](unsigned char c) {
    const int cell = ValueCharCell(c);
    return cell < 0 ? kHighZ : cell;
});

// Sets the cells of bits [from, to) of `out`, which are 0, to `cell`.
void FillCells(uint8_t* out, int from, int to, int cell)
{
    for (; from < to && (from & 3) != 0; ++from)
        out[from >> 2] |= static_cast<uint8_t>(cell << (2 * (from & 3)));
    const int wholeEnd = to & ~3;
    if (from < wholeEnd) {
        std::memset(out + (from >> 2), cell * 0x55, static_cast<size_t>(wholeEnd - from) >> 2);
        from = wholeEnd;
    }
    for (; from < to; ++from)
        out[from >> 2] |= static_cast<uint8_t>(cell << (2 * (from & 3)));
}

}  // namespace

void PackDigits(std::string_view digits, int width, uint8_t* out, int byteCount)
{
    // A value keeps its rightmost `width` digits, as an assignment truncates.
    if (digits.size() > static_cast<size_t>(width > 0 ? width : 0))
        digits.remove_prefix(digits.size() - static_cast<size_t>(width > 0 ? width : 0));
    const uint8_t* cells = kDigitTable.data();
    const auto* last = reinterpret_cast<const unsigned char*>(digits.data() + digits.size());
    const size_t digitCount = digits.size();
    const int wholeBytes = static_cast<int>(std::min<size_t>(digitCount / 4, byteCount));
    for (int b = 0; b < wholeBytes; ++b) {
        const unsigned char* d = last - 4 * b;
        uint32_t four;
        std::memcpy(&four, d - 4, 4);
        if (std::endian::native == std::endian::little && (four & 0xFEFEFEFEu) == 0x30303030u) {
            // Four 0/1 digits: gather their low bits into the byte's cells, the
            // last digit into bits 0-1 (little-endian load: it is the top byte).
            const uint64_t bits = four & 0x01010101u;
            out[b] = static_cast<uint8_t>((bits * 0x40100401ull >> 24) & 0x55);
        } else {
            out[b] = static_cast<uint8_t>(cells[d[-1]] | cells[d[-2]] << 2 | cells[d[-3]] << 4 | cells[d[-4]] << 6);
        }
    }
    int bit = 4 * wholeBytes;
    const int bitCapacity = 4 * byteCount;
    for (size_t k = static_cast<size_t>(bit); k < digitCount && bit < bitCapacity; ++k, ++bit)
        out[bit >> 2] |= static_cast<uint8_t>(cells[last[-1 - static_cast<ptrdiff_t>(k)]] << (2 * (bit & 3)));

    if (digitCount == 0 || bit >= width)
        return;
    const int leftmost = cells[static_cast<unsigned char>(digits[0])];
    if (leftmost == kUnknown || leftmost == kHighZ)
        FillCells(out, bit, width, leftmost);
}

}  // namespace vcd
