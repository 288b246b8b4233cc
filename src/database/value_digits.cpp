// Packing the digits of a vector value into two-bit cells.
#include "database/value_digits.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vcd {

namespace {

// Inside a vector every symbol that is not a value character counts as z.
constexpr auto kDigitTable = MakeCellTable<uint8_t>([](unsigned char c) {
    const int cell = ValueCharCell(c);
    return cell < 0 ? kHighZ : cell;
});

// Packs the four digits that end at `d` into one byte of cells, the last
// digit into bits 0-1.
inline uint8_t PackFour(const unsigned char* d)
{
    uint32_t four;
    std::memcpy(&four, d - 4, 4);
    if (std::endian::native == std::endian::little && (four & 0xFEFEFEFEu) == 0x30303030u) {
        // Four 0/1 digits: gather their low bits into the byte's cells (a
        // little-endian load puts the last digit in the top byte).
        const uint64_t bits = four & 0x01010101u;
        return static_cast<uint8_t>((bits * 0x40100401ull >> 24) & 0x55);
    }
    const uint8_t* cells = kDigitTable.data();
    return static_cast<uint8_t>(cells[d[-1]] | cells[d[-2]] << 2 | cells[d[-3]] << 4 | cells[d[-4]] << 6);
}

#if defined(__SSE2__)
// Bit i of a byte to bit 2 * (7 - i): the bits of eight digits, the first
// digit lowest, to their cells, the last digit in bits 0-1.
constexpr std::array<uint16_t, 256> MakeSpreadTable()
{
    std::array<uint16_t, 256> table{};
    for (int x = 0; x < 256; ++x) {
        for (int i = 0; i < 8; ++i) {
            if ((x >> i) & 1)
                table[x] = static_cast<uint16_t>(table[x] | 1u << (2 * (7 - i)));
        }
    }
    return table;
}
inline constexpr std::array<uint16_t, 256> kSpread = MakeSpreadTable();

// Packs the sixteen digits that end at `d` into four bytes at `out` when
// they are all 0 or 1; false otherwise.
inline bool PackSixteenBinary(const unsigned char* d, uint8_t* out)
{
    const __m128i digits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d - 16));
    const __m128i binary = _mm_cmpeq_epi8(_mm_and_si128(digits, _mm_set1_epi8(static_cast<char>(0xFE))),
                                          _mm_set1_epi8(0x30));
    if (_mm_movemask_epi8(binary) != 0xFFFF)
        return false;
    // Each digit's low bit to its byte's top bit, then one bit per digit.
    const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_slli_epi64(digits, 7)));
    const uint32_t cells = kSpread[bits >> 8] | static_cast<uint32_t>(kSpread[bits & 0xFF]) << 16;
    std::memcpy(out, &cells, 4);
    return true;
}
#endif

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
    int b = 0;
#if defined(__SSE2__)
    if constexpr (std::endian::native == std::endian::little) {
        for (; b + 4 <= wholeBytes; b += 4) {
            if (!PackSixteenBinary(last - 4 * b, out + b)) {
                for (int k = b; k < b + 4; ++k)
                    out[k] = PackFour(last - 4 * k);
            }
        }
    }
#endif
    for (; b < wholeBytes; ++b)
        out[b] = PackFour(last - 4 * b);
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
