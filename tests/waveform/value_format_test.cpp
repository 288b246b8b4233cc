/*
 * Checks the text FormatValue and FormatPackedValue produce for a value in hex, unsigned, signed
 * and binary, both in the compact form used for labels and in the longer panel form. Most cases
 * are rows of a table: CheckAll passes each row to Format, which stores the digits in a new
 * database and reads them back as text. The tests that need raw bytes or text values set them up
 * directly instead.
 */
#include "waveform/value_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "waveform/net_builder.h"

namespace {

// The panel form of a decimal is followed by these 19 blanks however many digits it has, so they
// are a fixed suffix and not padding to a common width.
const std::string kPad(19, ' ');

// Text of one value given as digits, through the database as the views read it.
std::string Format(int width, std::string_view bits, DisplayFormat format, bool compact)
{
    NetBuilder b;
    const int node = b.AddNet(width);
    b.Change(node, 0, bits);
    // The old content shows that FormatValue replaces the string instead of appending to it, and
    // that it also clears it when the result is empty.
    std::string out = "stale";
    FormatValue(b.db, b.db.nodes[node].record, 0, format, compact, out);
    return out;
}

struct Case {
    int width;
    std::string bits;
    DisplayFormat format;
    std::string label;  // compact form
    std::string panel;
};

void CheckAll(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " bits " + c.bits + " format " +
                     std::to_string(static_cast<int>(c.format)));
        EXPECT_EQ(Format(c.width, c.bits, c.format, true), c.label);
        EXPECT_EQ(Format(c.width, c.bits, c.format, false), c.panel);
    }
}

using F = DisplayFormat;

// 10100101 is a5 in hex and 165 unsigned; its top bit is set, so signed it is 165 - 256 = -91. A
// value with any x or z bit has no decimal form and falls back to hex, which keeps its h even in
// the compact form.
TEST(FormatValue, WorkedExamplesOfAnEightBitSignal)
{
    CheckAll({
        {8, "10100101", F::Hex, "a5", "a5h"},
        {8, "10100101", F::Unsigned, "165", "165" + kPad},
        {8, "10100101", F::Signed, "-91", "-91" + kPad},
        {8, "10100101", F::Binary, "10100101", "10100101b"},
        {8, "xxxxxxxx", F::Hex, "XX", "XXh"},
        {8, "xxxxxxxx", F::Unsigned, "XXh", "XXh"},
        {8, "xxxxxxxx", F::Signed, "XXh", "XXh"},
        {8, "xxxxxxxx", F::Binary, "xxxxxxxx", "xxxxxxxxb"},
        {8, "zzzz0001", F::Hex, "Z1", "Z1h"},
        {8, "zzzz0001", F::Unsigned, "Z1h", "Z1h"},
        {8, "zzzz0001", F::Signed, "Z1h", "Z1h"},
        {8, "zzzz0001", F::Binary, "zzzz0001", "zzzz0001b"},
        {8, "0000xz10", F::Hex, "0x", "0xh"},
        {8, "0000xz10", F::Unsigned, "0xh", "0xh"},
        {8, "0000xz10", F::Signed, "0xh", "0xh"},
        {8, "0000xz10", F::Binary, "0000xz10", "0000xz10b"},
    });
}

// The panel form adds neither a suffix letter nor blanks here.
TEST(FormatValue, OneBitIsOneCharacterInEveryFormat)
{
    for (const char* bit : {"0", "1", "x", "z"})
        for (F format : {F::Hex, F::Unsigned, F::Signed, F::Binary})
            CheckAll({{1, bit, format, bit, bit}});
}

// Upper case means that no cell of the digit is known, and there a z outweighs an x, as in xzxz.
// As soon as a known cell takes part the letter is lower case, and 01xz shows that x then wins.
TEST(FormatValue, HexDigitsOfPartlyUnknownNibbles)
{
    CheckAll({
        {4, "xxxx", F::Hex, "X", "Xh"},
        {4, "zzzz", F::Hex, "Z", "Zh"},
        {4, "xzxz", F::Hex, "Z", "Zh"},
        {4, "01xz", F::Hex, "x", "xh"},
        {4, "00zz", F::Hex, "z", "zh"},
        // The stored 0 above a 3-bit width is a known cell of the top nibble.
        {3, "xxx", F::Hex, "x", "xh"},
        {3, "zzz", F::Hex, "z", "zh"},
        {12, "1111xxxx0000", F::Hex, "fX0", "fX0h"},
    });
}

// Decimals work up to 64 bits. At 65 both decimal formats turn to hex: one bit is left for the top
// digit, giving a 1 followed by sixteen f. Narrow values are extended from their own top bit, so
// 10 in two bits is 2 - 4 = -2.
TEST(FormatValue, DecimalLimitsAndSignExtension)
{
    const std::string ones64(64, '1');
    CheckAll({
        {64, ones64, F::Signed, "-1", "-1" + kPad},
        {64, ones64, F::Unsigned, "18446744073709551615", "18446744073709551615" + kPad},
        {64, "1" + std::string(63, '0'), F::Signed, "-9223372036854775808", "-9223372036854775808" + kPad},
        {65, std::string(65, '1'), F::Unsigned, "1ffffffffffffffffh", "1ffffffffffffffffh"},
        {65, std::string(65, '1'), F::Signed, "1ffffffffffffffffh", "1ffffffffffffffffh"},
        {8, "10000000", F::Signed, "-128", "-128" + kPad},
        {8, "01111111", F::Signed, "127", "127" + kPad},
        {2, "10", F::Signed, "-2", "-2" + kPad},
        {2, "10", F::Unsigned, "2", "2" + kPad},
        {16, "0000000000000000", F::Unsigned, "0", "0" + kPad},
        {16, "000000000000000z", F::Signed, "000zh", "000zh"},
    });
}

TEST(FormatValue, CellsAboveTheWidthTakePartInTheTopDigitOnly)
{
    // A 5-bit value 1_0001 whose byte 1 also holds a 1 in cell 5 (the file gave
    // more digits than the width): the top hex digit shows it, binary does not.
    NetBuilder b;
    const int node = b.AddNet(5);
    const uint8_t bytes[] = {0x01, 0x01 | 0x04, 0};
    b.ChangePacked(node, 0, bytes);
    std::string out;
    const int record = b.db.nodes[node].record;
    FormatValue(b.db, record, 0, F::Hex, true, out);
    EXPECT_EQ(out, "31");
    FormatValue(b.db, record, 0, F::Binary, true, out);
    EXPECT_EQ(out, "10001");
    // Decimal takes in the extra cell just as hex does: 3 * 16 + 1 is 49, where the five bits
    // alone would give 17.
    FormatValue(b.db, record, 0, F::Unsigned, true, out);
    EXPECT_EQ(out, "49");
}

// The digits follow a fixed formula that mixes all four states. 5000 bits make 1250 hex digits,
// and the h brings the length to 1251.
TEST(FormatValue, BinaryOfThousandsOfBitsIsWrittenWhole)
{
    std::string bits;
    for (int i = 0; i < 5000; ++i)
        bits.push_back("01xz"[(i * 7 + i / 3) % 4]);
    EXPECT_EQ(Format(5000, bits, F::Binary, true), bits);
    EXPECT_EQ(Format(5000, bits, F::Binary, false), bits + "b");
    const std::string hex = Format(5000, bits, F::Hex, false);
    EXPECT_EQ(hex.size(), 1251u);
    EXPECT_EQ(hex.back(), 'h');
}

// With no digits to show, the panel form leaves out its suffix as well.
TEST(FormatValue, WidthZeroIsEmptyText)
{
    for (F format : {F::Hex, F::Unsigned, F::Signed, F::Binary}) {
        EXPECT_EQ(Format(0, "", format, true), "");
        EXPECT_EQ(Format(0, "", format, false), "");
    }
}

TEST(FormatPackedValue, ReadsTheBytesItIsGiven)
{
    // Each cell takes two bits, lowest cell first. 0x63 is 01 10 00 11 in pairs, so bit 0 is the
    // pair 11, a z, and eight cells need two bytes.
    const uint8_t bytes[] = {0x63, 0x00};  // 1, x, 0, z in bits 3..0
    std::string out;
    FormatPackedValue(PackedValue{bytes, 2}, 8, F::Binary, true, out);
    EXPECT_EQ(out, "00001x0z");
    FormatPackedValue(PackedValue{bytes, 2}, 8, F::Hex, true, out);
    EXPECT_EQ(out, "0x");
}

// The text is normalised on the way: 2.50 loses its trailing zero, and the octal escape \040
// becomes a blank. The string net is one bit wide, yet its whole text is returned.
TEST(FormatValue, RealsAndStringsAreTheirTextInEveryRadixAndForm)
{
    NetBuilder b;
    const int real = b.AddNet(64);
    const int text = b.AddNet(1);
    b.ChangeText(real, 0, SignalDatabase::Written::Real, "2.50");
    b.ChangeText(text, 0, SignalDatabase::Written::String, "0\\040V");
    for (const F format : {F::Hex, F::Unsigned, F::Signed, F::Binary}) {
        for (const bool compact : {true, false}) {
            std::string out = "stale";
            FormatValue(b.db, b.db.nodes[real].record, 0, format, compact, out);
            EXPECT_EQ(out, "2.5");
            FormatValue(b.db, b.db.nodes[text].record, 0, format, compact, out);
            EXPECT_EQ(out, "0 V");
        }
    }
}

}  // namespace
