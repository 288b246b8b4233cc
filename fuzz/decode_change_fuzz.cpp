// DecodeChange against the decoding rules written out one bit at a time: a
// vector's k-th digit from the right is bit k, digits past the width are
// dropped, a short value is extended with x or z when its leftmost digit
// is one, and a scalar sets bit 0 alone. The reader's packing works four
// digits at a time; this is the slow way round.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/signal_database.h"
#include "fuzz_input_file.h"

namespace {

constexpr int kMaxWidth = 2100;

int CellOf(unsigned char c)
{
    switch (c) {
    case '0': case 'l': case 'L': return 0;
    case '1': case 'h': case 'H': return 1;
    case 'x': case 'X': case 'u': case 'U': case 'w': case 'W': case '-': return 2;
    default: return 3;  // z, Z and every other symbol
    }
}

// The characters that open a scalar change: the four states and the
// std_logic digits.
bool IsScalarValue(unsigned char c)
{
    return std::string_view("01xXzZuUwW-lLhH").find(static_cast<char>(c)) != std::string_view::npos;
}

std::vector<uint8_t> ExpectedVector(const std::string& digits, int width)
{
    const int bytes = PackedByteCount(width);
    std::vector<uint8_t> out(bytes, 0);
    auto set = [&](int bit, int cell) { out[bit / 4] |= static_cast<uint8_t>(cell << (2 * (bit % 4))); };
    const int count = static_cast<int>(digits.size());
    int bit = 0;
    for (; bit < count && bit < width; ++bit)
        set(bit, CellOf(static_cast<unsigned char>(digits[count - 1 - bit])));
    const int leftmost = count > 0 ? CellOf(static_cast<unsigned char>(digits[0])) : 0;
    if (leftmost >= 2)
        for (; bit < width; ++bit)
            set(bit, leftmost);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SignalDatabase db;
    FuzzedDataProvider in(data, size);
    db.ClearDatabase();
    const int width = in.ConsumeIntegralInRange(0, kMaxWidth);
    FUZZ_CHECK(db.RegisterCode("!", width) == 0);
    const SignalRecord& record = db.records[0];
    db.currentTime = 7;

    const bool scalar = in.ConsumeBool();
    const std::string text = in.ConsumeRemainingBytesAsString();
    std::vector<uint8_t> expected(PackedByteCount(width), 0);
    int result;
    if (scalar) {
        // A scalar is its value character followed by the code.
        const unsigned char value = text.empty() ? '1' : static_cast<unsigned char>(text[0]);
        if (!IsScalarValue(value))
            return 0;
        result = db.DecodeChange(std::string(1, static_cast<char>(value)) + "!", {});
        if (!expected.empty())
            expected[0] = static_cast<uint8_t>(CellOf(value));
    } else {
        result = db.DecodeChange("b" + text, "!");
        expected = ExpectedVector(text, width);
    }

    FUZZ_CHECK(result == 0);
    FUZZ_CHECK(record.transitionCount() == 1);
    FUZZ_CHECK(db.TransitionTime(record, 0) == 7);
    std::vector<uint8_t> scratch;
    const PackedValue stored = record.ValueAt(0, scratch);
    FUZZ_CHECK(stored.byteCount == static_cast<int>(expected.size()));
    for (int i = 0; i < stored.byteCount; ++i)
        FUZZ_CHECK(stored.bytes[i] == expected[i]);
    return 0;
}
