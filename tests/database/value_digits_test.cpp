// Packing vector digits: the packed cells against a digit-by-digit reading
// of the same text, over runs of 0/1 digits that the packer takes many at a
// time and runs broken by x, z and other symbols at every place.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "database/packed_value.h"
#include "database/value_digits.h"

namespace {

int CellOfDigit(char c)
{
    const int cell = vcd::ValueCharCell(static_cast<unsigned char>(c));
    return cell < 0 ? vcd::kHighZ : cell;
}

// Digit k from the right is cell k; a value shorter than `width` is
// extended with its leftmost digit when that is x or z, else with 0.
std::vector<uint8_t> PackedOneByOne(std::string_view digits, int width)
{
    std::vector<uint8_t> out(static_cast<size_t>(PackedByteCount(width)), 0);
    if (digits.size() > static_cast<size_t>(width))
        digits.remove_prefix(digits.size() - static_cast<size_t>(width));
    const int leftmost = digits.empty() ? vcd::kLogic0 : CellOfDigit(digits[0]);
    const int fill = leftmost == vcd::kUnknown || leftmost == vcd::kHighZ ? leftmost : vcd::kLogic0;
    for (int k = 0; k < width; ++k) {
        const int cell = static_cast<size_t>(k) < digits.size() ? CellOfDigit(digits[digits.size() - 1 - k]) : fill;
        out[static_cast<size_t>(k) / 4] |= static_cast<uint8_t>(cell << (2 * (k % 4)));
    }
    return out;
}

std::vector<uint8_t> Packed(std::string_view digits, int width)
{
    std::vector<uint8_t> out(static_cast<size_t>(PackedByteCount(width)), 0);
    vcd::PackDigits(digits, width, out.data(), static_cast<int>(out.size()));
    return out;
}

TEST(PackDigits, EveryDigitLandsInItsCell)
{
    std::mt19937 random(7);
    const std::string symbols = "xzXZ-uUwWhHlL?";
    for (const int width : {1, 3, 4, 15, 16, 17, 31, 32, 33, 48, 63, 64, 65, 128, 255, 256, 257}) {
        for (int length = 1; length <= width + 20; length += length < 40 ? 1 : 7) {
            std::string digits(static_cast<size_t>(length), '0');
            for (char& c : digits)
                c = static_cast<char>('0' + (random() & 1));
            SCOPED_TRACE("width " + std::to_string(width) + ", digits " + digits);
            EXPECT_EQ(Packed(digits, width), PackedOneByOne(digits, width));
            // One other symbol at each place: the digits around it still pack.
            for (size_t at = 0; at < digits.size(); at += 1 + at / 8) {
                std::string broken = digits;
                broken[at] = symbols[random() % symbols.size()];
                SCOPED_TRACE("as " + broken);
                EXPECT_EQ(Packed(broken, width), PackedOneByOne(broken, width));
            }
        }
    }
}

}  // namespace
