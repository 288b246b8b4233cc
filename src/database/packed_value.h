#pragma once
// The stored value of one signal at one time: two bits per signal bit
// (0, 1, x = 2, z = 3), four signal bits per byte, least significant first.
// This layout is the contract between the reader, the formatter and the
// shape builder.
#include <cstddef>
#include <cstdint>

struct PackedValue {
    const uint8_t* bytes = nullptr;
    int byteCount = 0;

    // Two-bit code of signal bit `bit`; 0 beyond the stored bytes.
    int Cell(int bit) const
    {
        const int byte = bit >> 2;
        if (bit < 0 || byte >= byteCount)
            return 0;
        return (bytes[byte] >> (2 * (bit & 3))) & 3;
    }
};

// Bytes that hold a value of `width` bits; a width of 0 or less holds none.
constexpr int PackedByteCount(int width)
{
    return width > 0 ? (width + 3) / 4 : 0;
}

// Code `i` of codes kept four to a byte in the same order, as a 1-bit
// record keeps one code a change.
inline int CodeAt(const uint8_t* codes, size_t i)
{
    return (codes[i >> 2] >> (2 * (i & 3))) & 3;
}

// Puts the two low bits of `code` at place `i` of such codes, whose bits
// there are zero.
inline void PutCode(uint8_t* codes, size_t i, int code)
{
    codes[i >> 2] |= static_cast<uint8_t>((code & 3) << (2 * (i & 3)));
}
