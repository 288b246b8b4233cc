// Identifier codes and value changes: registering and finding codes through
// the bucket table, decoding change text into packed values, and appending
// changes to a record's column store.
#include <array>
#include <bit>
#include <cstring>
#include <new>

#include "database/signal_database.h"

namespace {

constexpr int kLogic0 = 0;
constexpr int kLogic1 = 1;
constexpr int kUnknown = 2;
constexpr int kHighZ = 3;

// 0 and 1 as themselves; x and z in either case; the weak and undefined
// std_logic digits mapped to the nearest of the four states.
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

template <typename T, typename F>
constexpr std::array<T, 256> MakeTable(F cellOf)
{
    std::array<T, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = static_cast<T>(cellOf(static_cast<unsigned char>(c)));
    return table;
}

// Inside a vector every symbol that is not a value character counts as z.
constexpr auto kDigitTable = MakeTable<uint8_t>([](unsigned char c) {
    const int cell = ValueCharCell(c);
    return cell < 0 ? kHighZ : cell;
});

// Sets the cells of bits [from, to) of `out`, which are 0, to `cell`.
void FillCells(uint8_t* out, int from, int to, int cell)
{
    for (; from < to && (from & 3) != 0; ++from)
        out[from >> 2] |= static_cast<uint8_t>(cell << (2 * (from & 3)));
    const int wholeEnd = to & ~3;
    if (from < wholeEnd) {
        std::memset(out + (from >> 2), cell * 0x55, static_cast<size_t>(wholeEnd - from) >> 2);
        from = wholeEnd;
    }
    for (; from < to; ++from)
        out[from >> 2] |= static_cast<uint8_t>(cell << (2 * (from & 3)));
}

}  // namespace

const std::array<int8_t, 256> SignalDatabase::kScalarCells = MakeTable<int8_t>(ValueCharCell);

void SignalDatabase::PackDigits(std::string_view digits, int width, uint8_t* out, int byteCount)
{
    const uint8_t* cells = kDigitTable.data();
    const auto* last = reinterpret_cast<const unsigned char*>(digits.data() + digits.size());
    const size_t digitCount = digits.size();
    const int wholeBytes = static_cast<int>(std::min<size_t>(digitCount / 4, byteCount));
    for (int b = 0; b < wholeBytes; ++b) {
        const unsigned char* d = last - 4 * b;
        uint32_t four;
        std::memcpy(&four, d - 4, 4);
        if (std::endian::native == std::endian::little && (four & 0xFEFEFEFEu) == 0x30303030u) {
            // Four 0/1 digits: gather their low bits into the byte's cells, the
            // last digit into bits 0-1 (little-endian load: it is the top byte).
            const uint64_t bits = four & 0x01010101u;
            out[b] = static_cast<uint8_t>((bits * 0x40100401ull >> 24) & 0x55);
        } else {
            out[b] = static_cast<uint8_t>(cells[d[-1]] | cells[d[-2]] << 2 | cells[d[-3]] << 4 | cells[d[-4]] << 6);
        }
    }
    int bit = 4 * wholeBytes;
    const int bitCapacity = 4 * byteCount;
    for (size_t k = static_cast<size_t>(bit); k < digitCount && bit < bitCapacity; ++k, ++bit)
        out[bit >> 2] |= static_cast<uint8_t>(cells[last[-1 - static_cast<ptrdiff_t>(k)]] << (2 * (bit & 3)));

    if (digitCount == 0 || bit >= width)
        return;
    const int leftmost = cells[static_cast<unsigned char>(digits[0])];
    if (leftmost == kUnknown || leftmost == kHighZ)
        FillCells(out, bit, width, leftmost);
}

int SignalDatabase::RegisterCode(std::string_view code, int width)
{
    const int existing = FindCode(code);
    if (existing >= 0)
        return existing;
    if (width > kMaxSignalWidth)
        return -1;
    const int index = static_cast<int>(records.size());
    try {
        records.emplace_back();
    } catch (const std::bad_alloc&) {
        return -1;
    }
    SignalRecord& record = records.back();
    try {
        record.code = code;
    } catch (const std::bad_alloc&) {
        records.pop_back();
        return -1;
    }
    // A size that is not a positive number holds no value bits.
    record.width = width > 0 ? width : 0;
    if (AddToBucket(index, code) != 0) {
        records.pop_back();
        return -1;
    }
    return index;
}

int SignalDatabase::AddToBucket(int record, std::string_view code)
{
    return idBuckets.Add(code, record) ? 0 : -1;
}

int SignalDatabase::DecodeChange(std::string_view valueText, std::string_view code)
{
    if (valueText.empty())
        return -1;
    switch (valueText[0]) {
    case 'b':
    case 'B': {
        const int record = FindCode(code);
        return record < 0 ? -1 : AppendDigits(record, valueText.substr(1));
    }
    case 'r':
    case 'R':
    case 's':
    case 'S':
        // Real-valued and string changes are not stored.
        return 0;
    default:
        break;
    }
    const int cell = kScalarCells[static_cast<unsigned char>(valueText[0])];
    if (cell >= 0) {
        const int record = FindCode(valueText.substr(1));
        if (record >= 0)
            return AppendCell(record, cell);
    }
    // Any other first character is not a value, even when the rest of the
    // text happens to be a registered code.
    return valueText == "$end" ? 0 : -1;
}

template <typename T>
void SignalDatabase::Grow(std::vector<T>& table, size_t extra)
{
    const double factor = growthHint_ < 1.125 ? 1.125 : (growthHint_ > 2.0 ? 2.0 : growthHint_);
    const size_t wanted = table.size() + extra;
    const size_t grown = static_cast<size_t>(static_cast<double>(table.size()) * factor) + 16;
    table.reserve(grown > wanted ? grown : wanted);
}

template void SignalDatabase::Grow(std::vector<uint8_t>&, size_t);
template void SignalDatabase::Grow(std::vector<uint32_t>&, size_t);
template void SignalDatabase::Grow(std::vector<int64_t>&, size_t);

int SignalDatabase::AppendTransition(int record, const uint8_t* value)
{
    if (record < 0 || record >= static_cast<int>(records.size()))
        return -1;
    return AppendChange(record, [value](uint8_t* out, int n) {
        if (n > 0)
            std::memcpy(out, value, static_cast<size_t>(n));
    });
}

int SignalDatabase::AppendDigits(int record, std::string_view digits)
{
    const int width = records[record].width;
    return AppendChange(record, [digits, width](uint8_t* out, int n) {
        PackDigits(digits, width, out, n);
    });
}
