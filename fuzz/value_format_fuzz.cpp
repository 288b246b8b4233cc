// FormatPackedValue on any stored bytes of any width, and FormatTime on any
// time and timescale text: the texts keep the shape the formats promise, and
// decimal texts read back to the value the bits hold.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "database/packed_value.h"
#include "fuzz_input_file.h"
#include "waveform/time_axis.h"
#include "waveform/value_format.h"

namespace {

constexpr int kMaxWidth = 4200;  // past the 4000 bits the original working value held

// The range is half-open and text[i] is read unchecked, so callers test the size first. strchr
// also finds the terminating zero, which is why a zero byte in the text needs a test of its own.
bool AllOf(const std::string& text, size_t from, size_t to, const char* allowed)
{
    for (size_t i = from; i < to; ++i)
        if (!std::strchr(allowed, text[i]) || text[i] == '\0')
            return false;
    return true;
}

// The size test comes first because the subtraction would wrap for a text shorter than the tail.
bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void CheckValue(PackedValue value, int width, DisplayFormat format, bool compact)
{
    // The old text must be gone afterwards; width 0, which has to give an empty text, would show
    // it left behind.
    std::string out = "stale";
    FormatPackedValue(value, width, format, compact, out);
    if (width <= 0) {
        FUZZ_CHECK(out.empty());
        return;
    }
    if (width == 1) {
        FUZZ_CHECK(out.size() == 1 && AllOf(out, 0, 1, "01xz"));
        return;
    }

    // A packed byte holds four cells of two bits, so the byte count is also the number of hex
    // digits.
    const size_t nibbles = static_cast<size_t>(PackedByteCount(width));
    // 0xAA picks the upper bit of each cell, which is set for x (2) and z (3). Whole bytes are
    // tested, so cells above the width count too.
    bool unknown = false;
    for (int j = 0; j < value.byteCount; ++j)
        unknown = unknown || (value.bytes[j] & 0xAA) != 0;

    const char* hexDigits = "0123456789abcdefxzXZ";
    switch (format) {
    case DisplayFormat::Hex:
        FUZZ_CHECK(out.size() == nibbles + (compact ? 0 : 1));
        FUZZ_CHECK(AllOf(out, 0, nibbles, hexDigits));
        FUZZ_CHECK(compact || out.back() == 'h');
        return;
    case DisplayFormat::Binary:
        FUZZ_CHECK(out.size() == static_cast<size_t>(width) + (compact ? 0 : 1));
        FUZZ_CHECK(AllOf(out, 0, width, "01xz"));
        FUZZ_CHECK(compact || out.back() == 'b');
        // Bit 0 is the last digit: with width 4, bit 0 is checked at out[3] and bit 3 at out[0].
        for (int bit = 0; bit < width; ++bit)
            FUZZ_CHECK(out[width - 1 - bit] == "01xz"[value.Cell(bit)]);
        return;
    case DisplayFormat::Unsigned:
    case DisplayFormat::Signed:
        break;
    }

    // Decimal formats fall back to hex here, and the h stays even in compact form, so the text
    // cannot be taken for a decimal.
    if (unknown || width > 64) {
        FUZZ_CHECK(out.size() == nibbles + 1 && out.back() == 'h');
        FUZZ_CHECK(AllOf(out, 0, nibbles, hexDigits));
        return;
    }
    // The number the nibbles spell (cells above the width included), then
    // sign-extended from bit width-1 for Signed.
    uint64_t bits = 0;
    for (int j = 0; j < value.byteCount; ++j) {
        const uint8_t b = value.bytes[j];
        // Gathers the lower bits of the four cells: 0x45 holds the cells 1, 1, 0, 1 from the
        // bottom up and gives 1 + 2 + 8 = 11.
        const uint64_t nibble = (b & 1) | ((b >> 1) & 2) | ((b >> 2) & 4) | ((b >> 3) & 8);
        bits |= nibble << (4 * j);
    }
    std::string number = out;
    if (!compact) {
        FUZZ_CHECK(EndsWith(out, std::string(19, ' ')));
        number.resize(out.size() - 19);
    }
    FUZZ_CHECK(!number.empty() && AllOf(number, number[0] == '-' ? 1 : 0, number.size(), "0123456789"));
    if (format == DisplayFormat::Unsigned) {
        FUZZ_CHECK(std::strtoull(number.c_str(), nullptr, 10) == bits);
    } else {
        // A full 64-bit value already has its sign in place, and shifting by 64 would be
        // undefined. With width 4, bits 1010 become -6.
        if (width < 64 && (bits >> (width - 1)) & 1)
            bits |= ~uint64_t{0} << width;
        FUZZ_CHECK(std::strtoll(number.c_str(), nullptr, 10) == static_cast<int64_t>(bits));
    }
}

void CheckTime(int64_t t, const std::string& timescale)
{
    const std::string text = FormatTime(t, timescale);
    FUZZ_CHECK(!text.empty());
    FUZZ_CHECK(text[0] == (t < 0 ? '-' : text[0]) && (t < 0 || (text[0] >= '0' && text[0] <= '9')));
    FUZZ_CHECK(EndsWith(text, "s"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const int64_t time = in.ConsumeIntegral<int64_t>();
    const std::string timescale = in.ConsumeRandomLengthString(40);
    CheckTime(time, timescale);

    const int width = in.ConsumeIntegralInRange<int>(0, kMaxWidth);
    const bool compact = in.ConsumeBool();
    std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(PackedByteCount(width));
    // ConsumeBytes gives fewer bytes when the input runs out; the rest become zero cells, so the
    // value still has its full size.
    bytes.resize(PackedByteCount(width));
    const PackedValue value{bytes.data(), static_cast<int>(bytes.size())};
    for (int format = 0; format <= 3; ++format)
        CheckValue(value, width, static_cast<DisplayFormat>(format), compact);
    return 0;
}
