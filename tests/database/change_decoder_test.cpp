// Identifier codes and change decoding: finding codes, the value
// characters of scalar and vector changes, and how short values extend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/signal_database.h"

namespace {

// The packed bytes of change i of `r`.
std::vector<int> Bytes(const SignalRecord& r, int i)
{
    std::vector<uint8_t> scratch;
    const PackedValue v = r.ValueAt(static_cast<size_t>(i), scratch);
    return std::vector<int>(v.bytes, v.bytes + v.byteCount);
}

struct DecodeCase {
    const char* value;
    const char* code;  // the second token; nullptr when absent
    int width;
    int result;
    std::vector<int> bytes;  // of the stored change; empty when none is stored
};

TEST(ChangeDecoder, DecodesScalarAndVectorChanges)
{
    const DecodeCase cases[] = {
        // Scalars: the value character, then the code.
        {"1!", nullptr, 1, 0, {0x01}},
        {"0!", nullptr, 1, 0, {0x00}},
        {"x!", nullptr, 1, 0, {0x02}},
        {"z!", nullptr, 1, 0, {0x03}},
        {"X!", nullptr, 1, 0, {0x02}},
        {"Z!", nullptr, 1, 0, {0x03}},
        {"U!", nullptr, 1, 0, {0x02}},
        {"W!", nullptr, 1, 0, {0x02}},
        {"-!", nullptr, 1, 0, {0x02}},
        {"H!", nullptr, 1, 0, {0x01}},
        {"h!", nullptr, 1, 0, {0x01}},
        {"L!", nullptr, 1, 0, {0x00}},
        {"l!", nullptr, 1, 0, {0x00}},
        {"1!", nullptr, 8, 0, {0x01, 0x00}},  // a scalar on a bus sets bit 0 only
        {"1?", nullptr, 1, -1, {}},           // unknown code
        {"1", nullptr, 1, -1, {}},            // no code at all
        {"a!", nullptr, 1, -1, {}},           // not a value character
        // Vectors: b, the digits, then the code as the next token.
        {"b101", "!", 8, 0, {0x11, 0x00}},
        {"B101", "!", 8, 0, {0x11, 0x00}},
        {"b11111", "!", 2, 0, {0x05}},  // only the rightmost `width` digits count
        {"b0b0101", "!", 4, 0, {0x11}},  // a stray prefix changes nothing
        {"bx0", "!", 1, 0, {0x00}},
        {"b10", "!", 16, 0, {0x04, 0x00, 0x00, 0x00}},
        {"b", "!", 4, 0, {0x00}},
        {"b0x", "!", 4, 0, {0x02}},
        {"bx", "!", 8, 0, {0xAA, 0xAA}},  // leftmost x extends with x
        {"bz", "!", 4, 0, {0xFF}},        // leftmost z extends with z
        {"bZ", "!", 3, 0, {0x3F}},        // only up to the width
        {"bX1", "!", 4, 0, {0xA9}},
        {"bz10", "!", 6, 0, {0xF4, 0x0F}},
        {"b1x", "!", 4, 0, {0x06}},  // leftmost 1 extends with 0
        {"bUWL-H", "!", 5, 0, {0x89, 0x02}},
        {"b1?0", "!", 4, 0, {0x1C}},  // any other symbol counts as z
        {"b1", "?", 4, -1, {}},
        {"b1", nullptr, 4, -1, {}},
        // Keywords: only $end passes.
        {"$end", nullptr, 1, 0, {}},
        {"$dumpvars", nullptr, 1, -1, {}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " " + (c.code ? c.code : "(none)") + " width " + std::to_string(c.width));
        SignalDatabase db;
        const int record = db.RegisterCode("!", c.width);
        ASSERT_EQ(record, 0);
        db.currentTime = 25;
        EXPECT_EQ(db.DecodeChange(c.value, c.code ? c.code : ""), c.result);
        const SignalRecord& r = db.records[record];
        if (c.bytes.empty()) {
            EXPECT_EQ(r.transitionCount(), 0);
        } else {
            ASSERT_EQ(r.transitionCount(), 1);
            EXPECT_EQ(Bytes(r, 0), c.bytes);
            EXPECT_EQ(db.TransitionTime(r, 0), 25);
        }
    }
}

struct TextCase {
    const char* value;
    const char* code;
    int result;
    const char* text;  // of the stored change
};

TEST(ChangeDecoder, RealAndStringChangesAreKeptAsText)
{
    const TextCase cases[] = {
        // A real as %.15g writes it; what is no number, as it is written.
        {"r1.5", "!", 0, "1.5"},
        {"R0.1", "!", 0, "0.1"},
        {"r1e300", "!", 0, "1e+300"},
        {"r3.14159265358979323846", "!", 0, "3.14159265358979"},
        {"r-2.50", "!", 0, "-2.5"},
        {"r1234567890123456789", "!", 0, "1.23456789012346e+18"},
        {"r12abc", "!", 0, "12abc"},
        {"r1", "?", -1, nullptr},
        {"r1", "", -1, nullptr},
        // A string with the writers' escapes decoded.
        {"sIDLE", "!", 0, "IDLE"},
        {"S0\\040V", "!", 0, "0 V"},
        {"s\\'a\\'", "!", 0, "'a'"},
        {"s\\x41\\x4a\\n\\\\", "!", 0, "AJ\n\\"},
        {"sa\\qb\\", "!", 0, "a\\qb\\"},
        {"s", "!", 0, ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " " + c.code);
        SignalDatabase db;
        const int record = db.RegisterCode("!", 64);
        db.currentTime = 7;
        EXPECT_EQ(db.DecodeChange(c.value, c.code), c.result);
        const SignalRecord& r = db.records[record];
        if (c.text == nullptr) {
            EXPECT_EQ(r.transitionCount(), 0);
            continue;
        }
        ASSERT_TRUE(r.HasTextValues());
        ASSERT_EQ(r.transitionCount(), 1);
        EXPECT_EQ(db.TransitionText(r, 0), c.text);
        EXPECT_EQ(db.TransitionTime(r, 0), 7);
    }
}

TEST(ChangeDecoder, ABitRecordThatGetsTextKeepsItsEarlierChangesAsDigits)
{
    SignalDatabase db;
    const int record = db.RegisterCode("!", 3);
    ASSERT_EQ(db.DecodeChange("b1x0", "!"), 0);
    ASSERT_EQ(db.DecodeChange("1!", ""), 0);
    ASSERT_EQ(db.DecodeChange("sRUN", "!"), 0);
    ASSERT_EQ(db.DecodeChange("bz1", "!"), 0);
    ASSERT_EQ(db.DecodeChange("0!", ""), 0);
    const SignalRecord& r = db.records[record];
    ASSERT_EQ(r.transitionCount(), 5);
    std::vector<std::string> texts;
    for (int i = 0; i < r.transitionCount(); ++i)
        texts.emplace_back(db.TransitionText(r, i));
    // After the change to text, bit changes keep the digits as written.
    EXPECT_EQ(texts, (std::vector<std::string>{"1x0", "001", "RUN", "z1", "0"}));
    EXPECT_EQ(r.ValueBytes(), 0);
    EXPECT_EQ(db.AppendTransition(record, nullptr), -1);
}

TEST(ChangeDecoder, VectorsOfAnyWidthDecode)
{
    SignalDatabase db;
    const int record = db.RegisterCode("w", 10000);
    std::string digits = "b1";
    digits.append(9998, '0');
    digits += "x";
    ASSERT_EQ(db.DecodeChange(digits, "w"), 0);
    std::vector<uint8_t> scratch;
    const PackedValue v = db.records[record].ValueAt(0, scratch);
    EXPECT_EQ(v.byteCount, 2500);
    EXPECT_EQ(v.Cell(9999), 1);
    EXPECT_EQ(v.Cell(5000), 0);
    EXPECT_EQ(v.Cell(0), 2);
}

TEST(ChangeDecoder, StoresExactlyTheBytesOfTheWidth)
{
    const int widths[] = {0, 1, 4, 5, 16, 17, 128};
    for (const int width : widths) {
        SCOPED_TRACE(width);
        SignalDatabase db;
        const int record = db.RegisterCode("!", width);
        ASSERT_EQ(db.DecodeChange("b1", "!"), 0);
        ASSERT_EQ(db.DecodeChange("b0", "!"), 0);
        const SignalRecord& r = db.records[record];
        EXPECT_EQ(r.ValueBytes(), PackedByteCount(width));
        ASSERT_EQ(r.transitionCount(), 2);
        std::vector<int> one(static_cast<size_t>(PackedByteCount(width)), 0);
        if (width > 0)
            one[0] = 1;
        EXPECT_EQ(Bytes(r, 0), one);
        EXPECT_EQ(Bytes(r, 1), std::vector<int>(one.size(), 0));
    }
}

TEST(ChangeDecoder, FindsEachCodeExactly)
{
    // Short printable codes, codes just outside that range (a byte below
    // '!' or above '~', a fourth byte), and long codes alike in their first
    // seven bytes or holding a NUL.
    SignalDatabase db;
    const std::string_view codes[] = {
        "!", "~", "!!", "~~", "ab", "abc", "~~~", "!!!", "abcd", "a\x7f", "\x80", "ab\x80", std::string_view("ab\0", 3),
        "abcdefg", "abcdefgh", "abcdefgi", "abcdefghijk", "\xff\xff\xff"};
    for (std::string_view code : codes)
        db.RegisterCode(code, 1);
    ASSERT_EQ(db.records.size(), std::size(codes));
    for (int i = 0; i < static_cast<int>(std::size(codes)); ++i)
        EXPECT_EQ(db.FindCode(codes[i]), i) << i;

    const std::string_view absent[] = {"", "a", "AB", "abd", "abcde", "abcdefgj", "abcdefghij", "a\x7e",
                                       std::string_view("ab\0\0", 4), std::string_view("a\0", 2), "\xff\xff"};
    for (std::string_view code : absent)
        EXPECT_EQ(db.FindCode(code), -1) << code;
}

TEST(ChangeDecoder, EveryShortCodeHasAnEntryOfItsOwn)
{
    // All one- and two-byte codes, and three-byte codes of a few bytes in
    // every order (abc, acb, bac, ...), which a table indexed by the bytes
    // must not confuse.
    std::vector<std::string> codes;
    for (char a = '!'; a <= '~'; ++a) {
        codes.push_back(std::string(1, a));
        for (char b = '!'; b <= '~'; ++b)
            codes.push_back(std::string{a, b});
    }
    const std::string_view few = "!#0Az~";
    for (char a : few) {
        for (char b : few) {
            for (char c : few)
                codes.push_back(std::string{a, b, c});
        }
    }
    SignalDatabase db;
    for (const std::string& code : codes)
        ASSERT_GE(db.RegisterCode(code, 1), 0);
    for (size_t i = 0; i < codes.size(); ++i)
        ASSERT_EQ(db.FindCode(codes[i]), static_cast<int>(i)) << codes[i];
}

TEST(ChangeDecoder, FindsCodesThatShareALongPrefix)
{
    // Many codes behind one prefix, as a hostile or unusual writer makes
    // them: every one is found after the table has grown many times, and
    // their neighbours are not.
    SignalDatabase db;
    constexpr int kCodes = 20000;
    auto code = [](int i, char last) { return "!!" + std::to_string(i) + last; };
    for (int i = 0; i < kCodes; ++i)
        ASSERT_EQ(db.RegisterCode(code(i, 'x'), 1), i);
    for (int i = 0; i < kCodes; ++i) {
        ASSERT_EQ(db.FindCode(code(i, 'x')), i);
        ASSERT_EQ(db.FindCode(code(i, 'y')), -1);
    }
}

TEST(ChangeDecoder, RegisteringACodeAgainKeepsItsFirstWidth)
{
    SignalDatabase db;
    EXPECT_EQ(db.RegisterCode("#", 8), 0);
    EXPECT_EQ(db.RegisterCode("$", 1), 1);
    EXPECT_EQ(db.RegisterCode("#", 4), 0);
    ASSERT_EQ(db.records.size(), 2u);
    EXPECT_EQ(db.records[0].width, 8);
    EXPECT_EQ(db.records[0].code, "#");
    EXPECT_EQ(db.FindCode("#"), 0);
}

TEST(ChangeDecoder, RefusesWidthsBeyondTheLimit)
{
    SignalDatabase db;
    EXPECT_EQ(db.RegisterCode("!", SignalDatabase::kMaxSignalWidth + 1), -1);
    EXPECT_TRUE(db.records.empty());
    EXPECT_EQ(db.FindCode("!"), -1);
    EXPECT_EQ(db.RegisterCode("!", SignalDatabase::kMaxSignalWidth), 0);
}

TEST(ChangeDecoder, ChangesShareOneTableOfTimes)
{
    SignalDatabase db;
    const int a = db.RegisterCode("a", 1);
    const int b = db.RegisterCode("b", 1);
    const uint8_t one = 1;
    ASSERT_EQ(db.AppendTransition(a, &one), 0);  // before any time stamp: time 0
    db.currentTime = 10;
    ASSERT_EQ(db.AppendTransition(a, &one), 0);
    ASSERT_EQ(db.AppendTransition(b, &one), 0);
    db.currentTime = 20;  // a time stamp without changes takes no entry
    db.currentTime = 30;
    ASSERT_EQ(db.AppendTransition(b, &one), 0);
    db.currentTime = 10;  // times are not compared: an earlier one is a new entry
    ASSERT_EQ(db.AppendTransition(a, &one), 0);
    EXPECT_EQ(db.times, (std::vector<int64_t>{0, 10, 30, 10}));
    auto timeIndices = [&db](int record) {
        std::vector<uint32_t> indices;
        for (int i = 0; i < db.records[record].transitionCount(); ++i)
            indices.push_back(db.records[record].TimeIndex(static_cast<size_t>(i)));
        return indices;
    };
    EXPECT_EQ(timeIndices(a), (std::vector<uint32_t>{0, 1, 3}));
    EXPECT_EQ(timeIndices(b), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(db.TransitionTime(db.records[b], 1), 30);
    EXPECT_EQ(db.AppendTransition(7, &one), -1);
}

}  // namespace
