#include "waveform/value_format.h"

#include <cstdint>
#include <string>
#include <vector>

#include "database/signal_database.h"

namespace {

constexpr char kCellChars[4] = {'0', '1', 'x', 'z'};
constexpr char kHexDigits[] = "0123456789abcdef";
constexpr int kDecimalPadding = 19;  // the values column keeps decimal texts this far from the edge

struct Nibble {
    unsigned valueBits = 0;  // value bit of each of the four cells
    unsigned xzBits = 0;     // x/z flag of each of the four cells
};

Nibble NibbleAt(PackedValue value, int j)
{
    const unsigned byte = j < value.byteCount ? value.bytes[j] : 0u;
    Nibble n;
    for (int k = 0; k < 4; ++k) {
        n.valueBits |= ((byte >> (2 * k)) & 1u) << k;
        n.xzBits |= ((byte >> (2 * k + 1)) & 1u) << k;
    }
    return n;
}

char HexDigit(Nibble n)
{
    if (n.xzBits == 0)
        return kHexDigits[n.valueBits];
    if (n.xzBits == 15)
        return n.valueBits != 0 ? 'Z' : 'X';
    return (n.xzBits & n.valueBits) == n.xzBits ? 'z' : 'x';
}

// The n hex digits, most significant first; `unknown` tells whether any cell is x or z.
void AppendHexDigits(PackedValue value, int nibbles, std::string& out, bool& unknown)
{
    unknown = false;
    const size_t first = out.size();
    out.resize(first + nibbles);
    for (int j = 0; j < nibbles; ++j) {
        const Nibble n = NibbleAt(value, j);
        unknown = unknown || n.xzBits != 0;
        out[first + nibbles - 1 - j] = HexDigit(n);
    }
}

// The known value's nibbles (at most 16) as one number, top cells included.
uint64_t KnownNumber(PackedValue value, int nibbles)
{
    uint64_t number = 0;
    for (int j = nibbles - 1; j >= 0; --j)
        number = (number << 4) | NibbleAt(value, j).valueBits;
    return number;
}

void FormatDecimal(PackedValue value, int width, int nibbles, bool isSigned, bool compact,
                   std::string& out)
{
    uint64_t number = KnownNumber(value, nibbles);
    if (isSigned && width < 64 && ((number >> (width - 1)) & 1u))
        number |= ~uint64_t{0} << width;
    out = isSigned ? std::to_string(static_cast<int64_t>(number)) : std::to_string(number);
    if (!compact)
        out.append(kDecimalPadding, ' ');
}

}  // namespace

void FormatPackedValue(PackedValue value, int width, DisplayFormat format, bool compact,
                       std::string& out)
{
    out.clear();
    if (width <= 0)
        return;
    if (width == 1) {
        out.push_back(kCellChars[value.Cell(0)]);
        return;
    }
    if (format == DisplayFormat::Binary) {
        out.resize(width);
        for (int bit = 0; bit < width; ++bit)
            out[width - 1 - bit] = kCellChars[value.Cell(bit)];
        if (!compact)
            out.push_back('b');
        return;
    }

    const int nibbles = (width + 3) / 4;
    bool unknown = false;
    AppendHexDigits(value, nibbles, out, unknown);
    const bool decimal = format == DisplayFormat::Unsigned || format == DisplayFormat::Signed;
    if (decimal && !unknown && width <= 64) {
        FormatDecimal(value, width, nibbles, format == DisplayFormat::Signed, compact, out);
        return;
    }
    // Hex in the panel, and every decimal that cannot be written, carry the "h".
    if (decimal || !compact)
        out.push_back('h');
}

void FormatValue(const SignalDatabase& db, int recordIndex, int transitionIndex,
                 DisplayFormat format, bool compact, std::string& out)
{
    std::vector<uint8_t> scratch;
    FormatValue(db, recordIndex, transitionIndex, format, compact, out, scratch);
}

void FormatValue(const SignalDatabase& db, int recordIndex, int transitionIndex,
                 DisplayFormat format, bool compact, std::string& out, std::vector<uint8_t>& scratch)
{
    const SignalRecord& record = db.records[recordIndex];
    if (record.HasTextValues()) {
        // A real or a string is its text in every radix and form.
        out = db.TransitionText(record, transitionIndex);
        return;
    }
    FormatPackedValue(record.ValueAt(static_cast<size_t>(transitionIndex), scratch), record.width, format, compact,
                      out);
}
