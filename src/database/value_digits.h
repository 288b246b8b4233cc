#pragma once
// The characters of a value change: which bytes start a scalar change and
// the two-bit cell each stands for, and how the digits of a vector pack into
// a stored value (see packed_value.h).
#include <array>
#include <cstdint>
#include <string_view>

namespace vcd {

constexpr int kLogic0 = 0;
constexpr int kLogic1 = 1;
constexpr int kUnknown = 2;
constexpr int kHighZ = 3;

// 0 and 1 as themselves; x and z in either case; the weak and undefined
// std_logic digits mapped to the nearest of the four states; -1 for others.
constexpr int ValueCharCell(unsigned char c)
{
    switch (c) {
    case '0': case 'l': case 'L': return kLogic0;
    case '1': case 'h': case 'H': return kLogic1;
    case 'x': case 'X': case 'u': case 'U': case 'w': case 'W': case '-': return kUnknown;
    case 'z': case 'Z': return kHighZ;
    default: return -1;
    }
}

template <typename T, typename CellOf>
constexpr std::array<T, 256> MakeCellTable(CellOf cellOf)
{
    std::array<T, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = static_cast<T>(cellOf(static_cast<unsigned char>(c)));
    return table;
}

// Cell of each byte as the first character of a scalar change, -1 for bytes
// that do not start one.
inline constexpr std::array<int8_t, 256> kScalarCells = MakeCellTable<int8_t>(ValueCharCell);

// Packs vector digits (most significant first) into `byteCount` zeroed
// bytes. Only the rightmost `width` digits count; a short value is extended
// to `width` bits with x or z when its leftmost digit is x or z (else 0).
void PackDigits(std::string_view digits, int width, uint8_t* out, int byteCount);

}  // namespace vcd
