#pragma once
// The stored value of one signal at one time: two bits per signal bit
// (0, 1, x = 2, z = 3), four signal bits per byte, least significant first.
// This layout is the contract between the reader, the formatter and the
// shape builder.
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
