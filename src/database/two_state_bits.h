#pragma once
// A packed value without x and z (every cell 0 or 1) at one bit per cell, and
// back: cell i of the packed form is bit i of the two-state form, so packed
// bytes 2k and 2k + 1 become the low and high half of two-state byte k.
#include <bit>
#include <cstdint>
#include <cstring>

namespace two_state {

// The word-wide loops read packed byte 0 as the lowest byte of a word.
static_assert(std::endian::native == std::endian::little);

// True when no cell of the `n` packed bytes is x or z.
inline bool IsTwoState(const uint8_t* packed, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, packed + i, 8);
        if (word & 0xAAAAAAAAAAAAAAAAull)
            return false;
    }
    for (; i < n; ++i)
        if (packed[i] & 0xAA)
            return false;
    return true;
}

// The value bits of four cells: bits 0, 2, 4 and 6 of `byte` as bits 0..3.
inline unsigned GatherNibble(unsigned byte)
{
    unsigned x = byte & 0x55u;
    x = (x | x >> 1) & 0x33u;
    return (x | x >> 2) & 0x0Fu;
}

// Bits 0..3 of `nibble` as four cells of 0 and 1.
inline uint8_t SpreadNibble(unsigned nibble)
{
    unsigned x = nibble & 0x0Fu;
    x = (x | x << 2) & 0x33u;
    return static_cast<uint8_t>((x | x << 1) & 0x55u);
}

// Writes the (n + 1) / 2 two-state bytes of the `n` packed bytes, which hold
// no x or z.
inline void Pack(const uint8_t* packed, int n, uint8_t* out)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x;
        std::memcpy(&x, packed + i, 8);
        x &= 0x5555555555555555ull;
        x = (x | x >> 1) & 0x3333333333333333ull;
        x = (x | x >> 2) & 0x0F0F0F0F0F0F0F0Full;
        x = (x | x >> 4) & 0x00FF00FF00FF00FFull;
        x = (x | x >> 8) & 0x0000FFFF0000FFFFull;
        x = (x | x >> 16) & 0x00000000FFFFFFFFull;
        const uint32_t bits = static_cast<uint32_t>(x);
        std::memcpy(out + i / 2, &bits, 4);
    }
    for (; i < n; i += 2) {
        const unsigned high = i + 1 < n ? GatherNibble(packed[i + 1]) : 0u;
        out[i / 2] = static_cast<uint8_t>(GatherNibble(packed[i]) | high << 4);
    }
}

// Writes the `n` packed bytes of the (n + 1) / 2 two-state bytes at `bits`.
inline void Unpack(const uint8_t* bits, int n, uint8_t* out)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint32_t half;
        std::memcpy(&half, bits + i / 2, 4);
        uint64_t x = half;
        x = (x | x << 16) & 0x0000FFFF0000FFFFull;
        x = (x | x << 8) & 0x00FF00FF00FF00FFull;
        x = (x | x << 4) & 0x0F0F0F0F0F0F0F0Full;
        x = (x | x << 2) & 0x3333333333333333ull;
        x = (x | x << 1) & 0x5555555555555555ull;
        std::memcpy(out + i, &x, 8);
    }
    for (; i < n; ++i)
        out[i] = SpreadNibble(bits[i / 2] >> (4 * (i & 1)));
}

}  // namespace two_state
