#include "database/change_store.h"

#include <algorithm>
#include <array>
#include <bit>
#include <new>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include "database/gallop_search.h"
#include "database/two_state_bits.h"

namespace {

// kSelectInByte[k][b]: where the (k + 1)th set bit of byte b lies.
constexpr std::array<std::array<uint8_t, 256>, 8> MakeSelectInByte()
{
    std::array<std::array<uint8_t, 256>, 8> table{};
    for (int b = 0; b < 256; ++b) {
        int k = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (b >> bit & 1)
                table[k++][b] = static_cast<uint8_t>(bit);
    }
    return table;
}
constexpr auto kSelectInByte = MakeSelectInByte();

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// Byte b of the result: the set bits of bytes 0..b of `x`.
uint64_t ByteSums(uint64_t x)
{
    uint64_t s = x - (x >> 1 & 0x5555555555555555ull);
    s = (s & 0x3333333333333333ull) + (s >> 2 & 0x3333333333333333ull);
    s = (s + (s >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return s * kOnes;
}

// Where the (k + 1)th set bit of `x` lies, k below its count, from its
// ByteSums: the byte that holds it from all running counts at once, then a
// table.
int SelectInWord(uint64_t x, uint64_t sums, int k)
{
    const uint64_t notPast = ((static_cast<uint64_t>(k) * kOnes | kHighs) - sums) & kHighs;
    const int byte = static_cast<int>((notPast >> 7) * kOnes >> 56);
    const int before = static_cast<int>((sums << 8) >> (8 * byte) & 0xFF);
    return 8 * byte + kSelectInByte[k - before][x >> (8 * byte) & 0xFF];
}

// How far past the start of `x` the (k + 1)th set bit lies, `x` being the
// word at that start and `rest` the words after it (inverted when `invert`).
uint64_t PortableSelect(uint64_t x, int bitsInX, const uint64_t* rest, int k, bool invert)
{
    uint64_t past = 0;
    for (;;) {
        const uint64_t sums = ByteSums(x);
        const int ones = static_cast<int>(sums >> 56);
        if (k < ones)
            return past + static_cast<uint64_t>(SelectInWord(x, sums, k));
        k -= ones;
        past += static_cast<uint64_t>(bitsInX);
        bitsInX = 64;
        x = invert ? ~*rest++ : *rest++;
    }
}

#if defined(__x86_64__)
// The same with the instructions that count bits and deposit one at the kth
// set bit, for processors that have them.
__attribute__((target("popcnt,bmi2"))) uint64_t DepositSelect(uint64_t x, int bitsInX, const uint64_t* rest, int k,
                                                               bool invert)
{
    uint64_t past = 0;
    for (int ones = __builtin_popcountll(x); k >= ones; ones = __builtin_popcountll(x)) {
        k -= ones;
        past += static_cast<uint64_t>(bitsInX);
        bitsInX = 64;
        x = invert ? ~*rest++ : *rest++;
    }
    return past + static_cast<uint64_t>(__builtin_ctzll(_pdep_u64(uint64_t{1} << k, x)));
}

// Whether pdep is one fast instruction here: AMD's processors before Zen 3
// (family 19h), and Hygon's, which are Zen 1, run it as a long microcoded
// loop.
bool HasFastDeposit()
{
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("bmi2") || !__builtin_cpu_supports("popcnt"))
        return false;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx))
        return false;
    if (ebx == 0x6F677948)  // "Hygo" of "HygonGenuine"
        return false;
    const bool amd = ebx == 0x68747541;  // "Auth" of "AuthenticAMD"
    if (!amd || !__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return true;
    const unsigned family = ((eax >> 8) & 0xF) + ((eax >> 20) & 0xFF);
    return family >= 0x19;
}

bool fastDeposit = HasFastDeposit();
#endif

uint64_t Select(uint64_t x, int bitsInX, const uint64_t* rest, int k, bool invert)
{
#if defined(__x86_64__)
    if (fastDeposit)
        return DepositSelect(x, bitsInX, rest, k, invert);
#endif
    return PortableSelect(x, bitsInX, rest, k, invert);
}

// Room for `wanted` entries, doubling, so that a table grown by one entry at
// a time is copied a logarithmic number of times.
template <typename T>
void MakeRoom(GrowingTable<T>& table, size_t wanted)
{
    if (wanted > table.capacity())
        table.reserve(std::max({wanted, 2 * table.capacity(), size_t{4}}));
}

// Writes bits one after another from a bit on, keeping the bits before it,
// a word at a time.
class BitWriter {
public:
    BitWriter(uint64_t* words, uint64_t at)
        : word_(words + (at >> 6)), fill_(static_cast<int>(at & 63)), bits_(*word_ & ((uint64_t{1} << fill_) - 1))
    {
    }
    // The low `n` bits of `value`, which has none above them; n at most 64.
    void Put(uint64_t value, int n)
    {
        bits_ |= value << fill_;
        fill_ += n;
        if (fill_ >= 64) {
            *word_++ = bits_;
            fill_ -= 64;
            bits_ = (value >> 1) >> (n - 1 - fill_);
        }
    }
    // Writes the last word, which must exist even when no bit goes into it.
    void Finish() { *word_ = bits_; }

private:
    uint64_t* word_;
    int fill_;
    uint64_t bits_;
};

int LowBitsFor(uint64_t range, size_t n)
{
    const uint64_t perChange = range / n;
    return perChange == 0 ? 0 : std::bit_width(perChange) - 1;
}

// Bits of the code of `n` time indices spanning `range` with `lowBits` low bits.
uint64_t CodeBits(uint64_t range, size_t n, int lowBits)
{
    return 12 + n * static_cast<uint64_t>(lowBits) + (range >> lowBits) + n;
}

uint64_t Words(uint64_t bits)
{
    return (bits + 63) >> 6;
}

}  // namespace

void ChangeStore::UsePortableSelect(bool portable)
{
#if defined(__x86_64__)
    fastDeposit = !portable && HasFastDeposit();
#else
    static_cast<void>(portable);
#endif
}

uint64_t ChangeStore::SelectOne(const uint64_t* words, uint64_t at, int k)
{
    const uint64_t* w = words + (at >> 6);
    const int r = static_cast<int>(at & 63);
    return Select(*w >> r, 64 - r, w + 1, k, false);
}

int ChangeStore::BlockCode::FirstAtOrAbove(uint32_t bound, int n, uint32_t& timeIndex) const
{
    // Bucket h of the high parts begins past their hth clear bit, which is
    // the (h + 1)th counting one more just before them; its changes are told
    // apart by their low bits.
    const uint64_t offset = bound - base;
    const uint64_t high = offset >> lowBits;
    if (high > highest)
        return n;
    const uint64_t* w = words + ((highAt - 1) >> 6);
    const int r = static_cast<int>((highAt - 1) & 63);
    uint64_t at = Select((~(*w >> r) & (~uint64_t{0} >> r)) | 1, 64 - r, w + 1, static_cast<int>(high), true);
    const uint64_t low = offset & ((uint64_t{1} << lowBits) - 1);
    int j = static_cast<int>(at - high);
    for (; j < n && (words[(highAt + at) >> 6] >> ((highAt + at) & 63) & 1); ++j, ++at) {
        const uint64_t lowJ = Bits(words, lowAt + static_cast<uint64_t>(j) * lowBits, lowBits);
        if (lowJ >= low) {
            timeIndex = base + static_cast<uint32_t>(high << lowBits | lowJ);
            return j;
        }
    }
    if (j < n) {
        // The first change of a later bucket: its set bit is the next one on.
        size_t word = static_cast<size_t>((highAt + at) >> 6);
        uint64_t rest = words[word] & (~uint64_t{0} << ((highAt + at) & 63));
        while (rest == 0)
            rest = words[++word];
        const uint64_t bit = (uint64_t{word} << 6) + static_cast<uint64_t>(std::countr_zero(rest)) - highAt;
        const uint64_t lowJ = Bits(words, lowAt + static_cast<uint64_t>(j) * lowBits, lowBits);
        timeIndex = base + static_cast<uint32_t>((bit - static_cast<uint64_t>(j)) << lowBits | lowJ);
    }
    return j;
}

uint64_t ChangeStore::WriteCode(uint64_t at, const uint32_t* times, size_t n, int lowBits)
{
    const uint32_t base = times[0];
    const uint64_t range = times[n - 1] - base;
    const uint64_t highest = range >> lowBits;
    BitWriter out(timeWords_.data(), at);
    out.Put(static_cast<uint64_t>(lowBits) | highest << kLowBitsWidth, kHeaderBits);
    const uint32_t lowMask = (uint32_t{1} << lowBits) - 1;
    size_t j = 0;
    if (lowBits <= 8) {
        // Eight changes' low bits at a time, put together apart from each other.
        for (; j + 8 <= n; j += 8) {
            uint64_t eight = 0;
            for (int k = 0; k < 8; ++k)
                eight |= static_cast<uint64_t>((times[j + k] - base) & lowMask) << (k * lowBits);
            out.Put(eight, 8 * lowBits);
        }
    }
    for (; j < n; ++j)
        out.Put((times[j] - base) & lowMask, lowBits);
    // Change j's set bit among the high parts lies below 3 * 64, as a high
    // part is below twice the changes; the bits go word by word, in order.
    uint64_t high[3] = {0, 0, 0};
    j = 0;
    for (uint64_t& word : high) {
        const uint64_t wordAt = static_cast<uint64_t>(&word - high) * 64;
        for (; j < n; ++j) {
            const uint64_t bit = ((times[j] - base) >> lowBits) + j - wordAt;
            if (bit >= 64)
                break;
            word |= uint64_t{1} << bit;
        }
    }
    const uint64_t highBits = highest + n;
    for (uint64_t k = 0; k * 64 < highBits; ++k)
        out.Put(high[k], static_cast<int>(std::min<uint64_t>(64, highBits - k * 64)));
    out.Finish();
    return at + CodeBits(range, n, lowBits);
}

void ChangeStore::DecodeBlock(size_t block, size_t n, uint32_t* out) const
{
    TimesOf(block << kBlockShift, n, out);
}

void ChangeStore::TimesOf(size_t from, size_t n, uint32_t* out) const
{
    const size_t end = from + n;
    size_t i = from;
    while (i < end && i < codedCount_) {
        // Change j's set bit found by its rank, the next ones by scanning on.
        const size_t block = i >> kBlockShift;
        const BlockCode code = CodedBlock(block);
        const size_t blockEnd = std::min({end, (block + 1) << kBlockShift, size_t{codedCount_}});
        uint64_t j = i & (kBlockChanges - 1);
        const uint64_t first = code.highAt + SelectOne(code.words, code.highAt, static_cast<int>(j));
        size_t word = static_cast<size_t>(first >> 6);
        uint64_t rest = code.words[word] & (~uint64_t{0} << (first & 63));
        for (; i < blockEnd; ++i, ++j) {
            while (rest == 0)
                rest = code.words[++word];
            const uint64_t bit = (uint64_t{word} << 6) + static_cast<uint64_t>(std::countr_zero(rest));
            rest &= rest - 1;
            const uint64_t low = Bits(code.words, code.lowAt + j * code.lowBits, code.lowBits);
            *out++ = code.base + static_cast<uint32_t>((bit - code.highAt - j) << code.lowBits | low);
        }
    }
    for (; i < end; ++i)
        *out++ = Staged(i - codedCount_);
}

void ChangeStore::Reorder(uint64_t offset, size_t n, uint64_t mask, bool toCoded)
{
    // Each value that holds x or z moves past the two-state values after it,
    // the last first, or back, the first first.
    const size_t twoState = TwoStateBytes();
    const size_t packed = static_cast<size_t>(valueBytes_);
    const int count = Ones(mask);
    std::array<uint8_t, kBlockChanges> at;
    for (int r = 0; r < count; ++r, mask &= mask - 1)
        at[r] = static_cast<uint8_t>(std::countr_zero(mask));
    uint8_t* v = values_.data() + offset + sizeof(uint64_t);
    for (int k = 0; k < count; ++k) {
        const size_t r = static_cast<size_t>(toCoded ? count - 1 - k : k);
        const size_t inOrder = at[r] * twoState + r * (packed - twoState);
        const size_t coded = (n - static_cast<size_t>(count)) * twoState + r * packed;
        if (toCoded)
            std::rotate(v + inOrder, v + inOrder + packed, v + coded + packed);
        else
            std::rotate(v + inOrder, v + coded, v + coded + packed);
    }
}

bool ChangeStore::CloseStaged()
{
    const size_t n = count_ - codedCount_;
    std::array<uint32_t, kBlockChanges> times;
    std::memcpy(times.data(), StagedBytes(), 4 * n);
    const uint64_t at = (codedBits_ + 3) & ~uint64_t{3};
    const int lowBits = LowBitsFor(times[n - 1] - times[0], n);
    const uint64_t end = at + CodeBits(times[n - 1] - times[0], n, lowBits);
    try {
        // A full block's code fits in the words its staged times took, and
        // its first append made room for its header; a short block of far
        // apart changes may need more.
        if (timeWords_.size() < Words(end) + 1)
            timeWords_.resize(Words(end) + 1);
        MakeRoom(blocks_, blocks_.size() + (size_t{1} << headerShift_));
    } catch (const std::bad_alloc&) {
        return false;
    }
    const uint64_t valuesAt = HasValueBlocks() ? StagedValuesAt() : 0;
    codedBits_ = WriteCode(at, times.data(), n, lowBits);
    timeWords_.resize(Words(codedBits_) + 1);
    blocks_.push_back(times[0]);
    blocks_.push_back(static_cast<uint32_t>(at >> 2));
    if (HasValueBlocks()) {
        uint64_t entry = valuesAt;
        if (stagedMask_ != 0) {
            Reorder(valuesAt, n, stagedMask_, true);
            std::memcpy(values_.data() + valuesAt, &stagedMask_, sizeof stagedMask_);
        } else {
            uint8_t* v = values_.data() + valuesAt;
            std::memmove(v, v + sizeof(uint64_t), n * TwoStateBytes());
            values_.resize(values_.size() - sizeof(uint64_t));
            entry |= kMaskless;
        }
        blocks_.push_back(static_cast<uint32_t>(entry));
        blocks_.push_back(static_cast<uint32_t>(entry >> 32));
    }
    codedCount_ = count_;
    return true;
}

bool ChangeStore::Reopen()
{
    const size_t block = CodedBlocks() - 1;
    const size_t n = codedCount_ - block * kBlockChanges;
    const uint64_t at = BlockBit(block);
    const uint64_t stagedWord = Words(at);
    const bool masked = HasValueBlocks() && CodedHasMask(block);
    try {
        // Room for the staged times and for the change to come, and for a
        // block of two-state values its mask.
        timeWords_.reserve(stagedWord + (n + 1) / 2 + 2);
        if (HasValueBlocks() && !masked)
            MakeRoom(values_, values_.size() + sizeof(uint64_t));
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::array<uint32_t, kBlockChanges> times;
    DecodeBlock(block, n, times.data());
    if (HasValueBlocks()) {
        const uint64_t valuesAt = CodedValuesAt(block);
        if (masked) {
            stagedMask_ = MaskAt(valuesAt);
            Reorder(valuesAt, n, stagedMask_, false);
        } else {
            values_.resize(values_.size() + sizeof(uint64_t));
            uint8_t* v = values_.data() + valuesAt;
            std::memmove(v + sizeof(uint64_t), v, n * TwoStateBytes());
            stagedMask_ = 0;
        }
    }
    blocks_.resize(block << headerShift_);
    codedBits_ = at;
    codedCount_ = static_cast<uint32_t>(block * kBlockChanges);
    timeWords_.resize(stagedWord + (n + 1) / 2 + 1);
    std::memcpy(StagedBytes(), times.data(), 4 * n);
    return true;
}

void ChangeStore::AppendStagedValue(const uint8_t* packed, size_t staged)
{
    if (two_state::IsTwoState(packed, valueBytes_)) {
        two_state::Pack(packed, valueBytes_, values_.grow_by(TwoStateBytes()));
    } else {
        values_.append(packed, packed + valueBytes_);
        stagedMask_ |= uint64_t{1} << staged;
    }
}

void ChangeStore::AppendInRoom(uint32_t timeIndex, const uint8_t* packed, size_t staged)
{
    std::memcpy(StagedBytes() + 4 * staged, &timeIndex, 4);
    AppendStagedValue(packed, staged);
    ++count_;
}

bool ChangeStore::AppendSlow(uint32_t timeIndex, const uint8_t* packed)
{
    if (count_ >= kMaxChanges)
        return false;
    if (count_ == codedCount_ && count_ % kBlockChanges != 0 && !Reopen())
        return false;
    const size_t staged = count_ - codedCount_;
    const bool startsBlock = staged == 0;
    // A block's header addresses its bits in 4-bit units of 32 bits.
    if (startsBlock && ((codedBits_ + 3) >> 2) > UINT32_MAX)
        return false;
    const bool twoState = HasValueBlocks() && two_state::IsTwoState(packed, valueBytes_);
    const size_t valueBytes = !HasValueBlocks() ? 0 : (twoState ? TwoStateBytes() : valueBytes_);
    // The staged words and a block's code bytes grow a few times a block.
    const size_t stagedWords = std::max(StagedWord() + std::clamp<size_t>(staged, 1, kBlockChanges / 2), timeWords_.size());
    const size_t codeBytes = std::max(size_t{count_ / kBlockChanges + 1} * (kBlockChanges / 4), values_.size());
    try {
        MakeRoom(timeWords_, stagedWords);
        if (startsBlock)  // so that closing the block needs no memory
            MakeRoom(blocks_, blocks_.size() + (size_t{1} << headerShift_));
        if (codes_)
            MakeRoom(values_, codeBytes);
        if (HasValueBlocks())
            MakeRoom(values_, values_.size() + (startsBlock ? sizeof(uint64_t) : 0) + valueBytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    timeWords_.resize(stagedWords);
    std::memcpy(StagedBytes() + 4 * staged, &timeIndex, 4);
    if (codes_) {
        values_.resize(codeBytes);
        PutCode(values_.data(), count_, packed[0]);
    } else if (HasValueBlocks()) {
        if (startsBlock) {
            values_.resize(values_.size() + sizeof(uint64_t));  // the mask, written when the block closes
            stagedMask_ = 0;
        }
        AppendStagedValue(packed, staged);
    }
    ++count_;
    if (staged + 1 == kBlockChanges)
        CloseStaged();
    return true;
}

size_t ChangeStore::AppendWithinRoom(const uint32_t* timeIndices, uint32_t timeOffset, const uint8_t* packed, size_t n)
{
    const size_t staged = count_ - codedCount_;
    const bool startsBlock = staged == 0;
    const size_t stagedWord = StagedWord();
    const size_t mask = startsBlock && HasValueBlocks() ? sizeof(uint64_t) : 0;
    if (startsBlock && (count_ % kBlockChanges != 0 || ((codedBits_ + 3) >> 2) > UINT32_MAX ||
                        blocks_.capacity() - blocks_.size() < (size_t{1} << headerShift_) ||
                        values_.capacity() - values_.size() < mask))
        return 0;
    // The changes that fit: in the block, in the store's numbering, beside
    // the staged times, and for every value its packed form.
    size_t m = std::min({n, kBlockChanges - staged, kMaxChanges - count_,
                         (timeWords_.capacity() - stagedWord) * 2 - staged});
    if (codes_)
        m = std::min(m, values_.capacity() * 4 - count_);
    else if (HasValueBlocks())
        m = std::min(m, (values_.capacity() - values_.size() - mask) / static_cast<size_t>(valueBytes_));
    if (m == 0)
        return 0;

    const size_t words = stagedWord + (staged + m + 1) / 2;
    if (words > timeWords_.size())
        timeWords_.resize(words);
    uint8_t* times = StagedBytes() + 4 * staged;
    for (size_t k = 0; k < m; ++k) {
        const uint32_t t = timeIndices[k] + timeOffset;
        std::memcpy(times + 4 * k, &t, 4);
    }
    const size_t first = count_;
    if (codes_) {
        if ((first + m + 3) / 4 > values_.size())
            values_.resize((first + m + 3) / 4);
        uint8_t* codes = values_.data();
        size_t k = 0;
        for (; k < m && (first + k) % 4 != 0; ++k)
            PutCode(codes, first + k, packed[k]);
        for (; k + 4 <= m; k += 4) {
            // Four values' codes, a byte each, into one byte.
            uint32_t four;
            std::memcpy(&four, packed + k, 4);
            four &= 0x03030303u;
            four |= four >> 6;
            four |= four >> 12;
            codes[(first + k) / 4] = static_cast<uint8_t>(four);
        }
        for (; k < m; ++k)
            PutCode(codes, first + k, packed[k]);
    } else if (HasValueBlocks()) {
        // Written past the values' end, in room they have, then kept; a
        // block's mask goes first, written when the block closes.
        const size_t bytes = static_cast<size_t>(valueBytes_);
        const int twoStateBytes = TwoStateBytes();
        uint8_t* out = values_.grow_by(mask + m * bytes) + mask;
        uint64_t stagedMask = startsBlock ? 0 : stagedMask_;
        for (size_t k = 0; k < m; ++k, packed += bytes) {
            if (two_state::IsTwoState(packed, valueBytes_)) {
                two_state::Pack(packed, valueBytes_, out);
                out += twoStateBytes;
            } else {
                std::memcpy(out, packed, bytes);
                out += bytes;
                stagedMask |= uint64_t{1} << (staged + k);
            }
        }
        values_.resize(static_cast<size_t>(out - values_.data()));
        stagedMask_ = stagedMask;
    }
    count_ = static_cast<uint32_t>(first + m);
    if (staged + m == kBlockChanges)
        CloseStaged();  // a full block's code needs no memory
    return m;
}

bool ChangeStore::AppendRun(const uint32_t* timeIndices, uint32_t timeOffset, const uint8_t* packed, size_t n)
{
    const size_t before = count_;
    const size_t step = static_cast<size_t>(valueBytes_);
    for (size_t k = 0; k < n;) {
        k += AppendWithinRoom(timeIndices + k, timeOffset, packed + k * step, n - k);
        if (k == n)
            break;
        if (!AppendSlow(timeIndices[k] + timeOffset, packed + k * step)) {
            Truncate(before);
            return false;
        }
        ++k;
    }
    return true;
}

bool ChangeStore::Reserve(size_t more, uint32_t lastTimeIndex, double growth)
{
    const Room room = RoomFor(more, lastTimeIndex);
    if (!room.addressable)
        return false;
    // A table that grows takes room for `growth` times what it holds, but
    // the headers for `growth` times the changes held: a store of a block
    // or two has a header or none, and would grow its headers again and
    // again.
    const auto grow = [](auto& table, size_t wanted, double grown) {
        if (wanted > table.capacity())
            table.reserve(std::max(wanted, static_cast<size_t>(grown)));
    };
    const double headers = static_cast<double>(((static_cast<size_t>(count_ * growth) >> kBlockShift) + 2) << headerShift_);
    try {
        grow(timeWords_, room.words, static_cast<double>(timeWords_.size()) * growth);
        grow(blocks_, room.headers, headers);
        grow(values_, room.values, static_cast<double>(values_.size()) * growth);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void ChangeStore::Truncate(size_t n)
{
    if (n >= count_)
        return;
    const size_t block = n >> kBlockShift;
    const size_t inBlock = n & (kBlockChanges - 1);
    const uint64_t below = (uint64_t{1} << inBlock) - 1;
    if (codes_) {
        values_.resize((n + 3) / 4);
        if (n % 4 != 0)
            values_.back() &= static_cast<uint8_t>((1u << (2 * (n % 4))) - 1);
    } else if (HasValueBlocks() && inBlock == 0) {
        values_.resize(ValuesAt(block));
    } else if (HasValueBlocks() && n > codedCount_) {
        const uint64_t offset = StagedValuesAt();
        stagedMask_ &= below;
        values_.resize(offset + BlockValueBytes(inBlock, stagedMask_));
    } else if (HasValueBlocks() && !CodedHasMask(block)) {
        values_.resize(CodedValuesAt(block) + inBlock * TwoStateBytes());
    } else if (HasValueBlocks()) {
        // The kept packed values move down behind the kept two-state ones.
        const uint64_t offset = CodedValuesAt(block);
        const uint64_t mask = MaskAt(offset);
        const uint64_t kept = mask & below;
        const size_t packed = static_cast<size_t>(Ones(kept));
        const uint64_t twoStateEnd = offset + sizeof(uint64_t) + (inBlock - packed) * TwoStateBytes();
        std::memmove(values_.data() + twoStateEnd, values_.data() + PackedAt(block, offset, mask), packed * valueBytes_);
        std::memcpy(values_.data() + offset, &kept, sizeof kept);
        values_.resize(twoStateEnd + packed * valueBytes_);
    }
    if (n >= codedCount_) {
        timeWords_.resize(StagedWord() + (n - codedCount_) / 2 + 1);
    } else if (inBlock == 0) {
        codedBits_ = BlockBit(block);
        blocks_.resize(block << headerShift_);
        codedCount_ = static_cast<uint32_t>(n);
        timeWords_.resize(Words(codedBits_) + 1);
    } else {
        // The kept changes are coded again with the block's low-bit width,
        // which makes their code no longer than the block's was.
        std::array<uint32_t, kBlockChanges> times;
        DecodeBlock(block, inBlock, times.data());
        const int lowBits = CodedBlock(block).lowBits;
        codedBits_ = WriteCode(BlockBit(block), times.data(), inBlock, lowBits);
        blocks_.resize((block + 1) << headerShift_);
        codedCount_ = static_cast<uint32_t>(n);
        timeWords_.resize(Words(codedBits_) + 1);
    }
    count_ = static_cast<uint32_t>(n);
}

void ChangeStore::Trim()
{
    if (count_ != codedCount_)
        CloseStaged();  // when memory runs out, the block stays staged
    if (codes_)
        values_.resize((size_t{count_} + 3) / 4);
    timeWords_.shrink_to_fit();
    blocks_.shrink_to_fit();
    values_.shrink_to_fit();
}

size_t ChangeStore::FirstAtOrAbove(size_t from, uint32_t bound, size_t guess, uint32_t& timeIndex) const
{
    if (from >= count_)
        return count_;
    const size_t coded = CodedBlocks();
    const auto baseOf = [&](size_t block) { return block < coded ? BlockBase(block) : Staged(0); };
    const auto baseBelow = [&](int64_t block) { return baseOf(static_cast<size_t>(block)) < bound; };
    const int64_t blocks = static_cast<int64_t>((size_t{count_} + kBlockChanges - 1) >> kBlockShift);
    int64_t block = static_cast<int64_t>(from >> kBlockShift);
    if (block + 1 < blocks && baseBelow(block + 1)) {
        // Every change before the last block that starts below the bound is below it.
        const int64_t guessed = static_cast<int64_t>(std::min(guess, size_t{count_}) >> kBlockShift);
        block = GallopSearch(block + 2, blocks, std::max(guessed, block + 2), baseBelow) - 1;
        from = static_cast<size_t>(block) << kBlockShift;
    }
    const size_t first = static_cast<size_t>(block) << kBlockShift;
    if (static_cast<size_t>(block) < coded) {
        const BlockCode code = CodedBlock(static_cast<size_t>(block));
        const int n = static_cast<int>(BlockCount(static_cast<size_t>(block)));
        const int j = bound <= code.base ? 0 : code.FirstAtOrAbove(bound, n, timeIndex);
        if (j == 0 || first + static_cast<size_t>(j) < from) {
            // At or above the bound from the start of the block, or from `from`.
            timeIndex = code.At(static_cast<int>(from - first));
            return from;
        }
        if (j == n && first + static_cast<size_t>(n) < count_)
            timeIndex = baseOf(static_cast<size_t>(block) + 1);
        return first + static_cast<size_t>(j);
    }
    size_t lo = from - first;
    size_t hi = count_ - first;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (Staged(mid) < bound)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (first + lo < count_)
        timeIndex = Staged(lo);
    return first + lo;
}

void ChangeStore::CodesOf(size_t from, size_t n, uint8_t* out) const
{
    // Four codes at a time from each whole byte, a word's bytes in memory
    // order (the store is little-endian, as two_state_bits.h requires).
    static constexpr std::array<uint32_t, 256> kSpread = [] {
        std::array<uint32_t, 256> table{};
        for (uint32_t b = 0; b < 256; ++b)
            table[b] = (b & 3) | (b >> 2 & 3) << 8 | (b >> 4 & 3) << 16 | (b >> 6 & 3) << 24;
        return table;
    }();
    const size_t end = from + n;
    size_t i = from;
    for (; i < end && i % 4 != 0; ++i)
        *out++ = static_cast<uint8_t>(Code(i));
    for (; i + 4 <= end; i += 4, out += 4)
        std::memcpy(out, &kSpread[values_[i / 4]], 4);
    for (; i < end; ++i)
        *out++ = static_cast<uint8_t>(Code(i));
}

PackedValue ChangeStore::ValueAt(size_t i, std::vector<uint8_t>& scratch) const
{
    static constexpr uint8_t kCodes[4] = {0, 1, 2, 3};
    if (codes_)
        return PackedValue{&kCodes[Code(i)], 1};
    if (valueBytes_ == 0)
        return PackedValue{};
    const size_t block = i >> kBlockShift;
    const int j = static_cast<int>(i & (kBlockChanges - 1));
    const bool coded = i < codedCount_;
    const bool masked = !coded || CodedHasMask(block);
    const uint64_t offset = coded ? CodedValuesAt(block) : StagedValuesAt();
    const uint64_t mask = !masked ? 0 : (coded ? MaskAt(offset) : stagedMask_);
    const uint64_t packedBefore = static_cast<uint64_t>(Ones(mask & ((uint64_t{1} << j) - 1)));
    const uint64_t twoStateBefore = static_cast<uint64_t>(j) - packedBefore;
    const uint64_t first = offset + (masked ? sizeof(uint64_t) : 0);
    const bool isPacked = mask >> j & 1;
    uint64_t at;
    if (coded)
        at = isPacked ? PackedAt(block, offset, mask) + packedBefore * valueBytes_ : first + twoStateBefore * TwoStateBytes();
    else
        at = first + twoStateBefore * TwoStateBytes() + packedBefore * valueBytes_;
    if (isPacked)
        return PackedValue{values_.data() + at, valueBytes_};
    scratch.resize(valueBytes_);
    two_state::Unpack(values_.data() + at, valueBytes_, scratch.data());
    return PackedValue{scratch.data(), valueBytes_};
}

void ChangeStore::Prefetch(size_t i) const
{
    if (i >= count_)
        return;
    if (i < codedCount_)
        __builtin_prefetch(blocks_.data() + ((i >> kBlockShift) << headerShift_));
    else
        __builtin_prefetch(StagedBytes() + 4 * (i - codedCount_));
    if (codes_)
        __builtin_prefetch(values_.data() + (i >> 2));
}

void ChangeStore::PrefetchBits(size_t i) const
{
    if (i >= codedCount_)
        return;
    const size_t block = i >> kBlockShift;
    const uint64_t at = BlockBit(block);
    const size_t word = static_cast<size_t>(at >> 6);
    __builtin_prefetch(timeWords_.data() + word);
    __builtin_prefetch(timeWords_.data() + std::min(word + 3, timeWords_.size() - 1));  // bits span up to four words
    if (HasValueBlocks())
        __builtin_prefetch(values_.data() + CodedValuesAt(block));
}

void ChangeStore::PrefetchAppendRoom() const
{
    const uint8_t* staged = StagedBytes();
    __builtin_prefetch(staged, 1);
    __builtin_prefetch(staged + 4 * (count_ - codedCount_), 1);
    __builtin_prefetch(blocks_.data() + blocks_.size(), 1);
    __builtin_prefetch(values_.data() + (codes_ ? count_ / 4 : values_.size()), 1);
}

bool ChangeStore::operator==(const ChangeStore& other) const
{
    if (valueBytes_ != other.valueBytes_ || codes_ != other.codes_ || count_ != other.count_)
        return false;
    std::vector<uint8_t> mine;
    std::vector<uint8_t> theirs;
    std::array<uint32_t, kBlockChanges> times;
    std::array<uint32_t, kBlockChanges> otherTimes;
    for (size_t i = 0; i < count_; i += kBlockChanges) {
        const size_t n = std::min<size_t>(kBlockChanges, count_ - i);
        TimesOf(i, n, times.data());
        other.TimesOf(i, n, otherTimes.data());
        if (!std::equal(times.begin(), times.begin() + n, otherTimes.begin()))
            return false;
    }
    for (size_t i = 0; i < count_; ++i) {
        const PackedValue a = ValueAt(i, mine);
        const PackedValue b = other.ValueAt(i, theirs);
        if (!std::equal(a.bytes, a.bytes + a.byteCount, b.bytes, b.bytes + b.byteCount))
            return false;
    }
    return true;
}
