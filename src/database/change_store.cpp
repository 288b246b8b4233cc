#include "database/change_store.h"

#include <algorithm>
#include <array>
#include <bit>
#include <new>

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
// word at that start and `rest` the words after it.
uint64_t Select(uint64_t x, int bitsInX, const uint64_t* rest, int k, bool invert)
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

// Room for `wanted` entries, doubling, so that a table grown by one entry at
// a time is copied a logarithmic number of times.
template <typename T>
void MakeRoom(GrowingTable<T>& table, size_t wanted)
{
    if (wanted > table.capacity())
        table.reserve(std::max({wanted, 2 * table.capacity(), size_t{4}}));
}

// Writes the low `n` bits of `value` at bit `at`, into zeros.
void PutBits(uint64_t* words, uint64_t at, uint64_t value, int n)
{
    if (n == 0)
        return;
    uint64_t* w = words + (at >> 6);
    const int r = static_cast<int>(at & 63);
    w[0] |= value << r;
    if (r + n > 64)
        w[1] |= value >> (64 - r);
}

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

uint64_t ChangeStore::SelectOne(const uint64_t* words, uint64_t at, int k)
{
    const uint64_t* w = words + (at >> 6);
    const int r = static_cast<int>(at & 63);
    return Select(*w >> r, 64 - r, w + 1, k, false);
}

int ChangeStore::BlockCode::FirstAtOrAbove(uint32_t bound, int n) const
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
    for (; j < n && (words[(highAt + at) >> 6] >> ((highAt + at) & 63) & 1); ++j, ++at)
        if (Bits(words, lowAt + static_cast<uint64_t>(j) * lowBits, lowBits) >= low)
            return j;
    return j;
}

uint64_t ChangeStore::WriteCode(uint64_t at, const uint32_t* times, size_t n, int lowBits)
{
    const uint32_t base = times[0];
    const uint64_t range = times[n - 1] - base;
    const uint64_t end = at + CodeBits(range, n, lowBits);
    uint64_t* words = timeWords_.data();
    const size_t first = static_cast<size_t>(at >> 6);
    words[first] &= (uint64_t{1} << (at & 63)) - 1;
    std::fill(words + first + 1, words + Words(end) + 1, uint64_t{0});
    PutBits(words, at, static_cast<uint64_t>(lowBits) | (range >> lowBits) << kLowBitsWidth, kHeaderBits);
    const uint64_t lowAt = at + kHeaderBits;
    const uint64_t highAt = lowAt + n * static_cast<uint64_t>(lowBits);
    const uint64_t lowMask = (uint64_t{1} << lowBits) - 1;
    for (size_t j = 0; j < n; ++j) {
        const uint64_t offset = times[j] - base;
        PutBits(words, lowAt + j * lowBits, offset & lowMask, lowBits);
        PutBits(words, highAt + (offset >> lowBits) + j, 1, 1);
    }
    return end;
}

void ChangeStore::DecodeBlock(size_t block, size_t n, uint32_t* out) const
{
    const BlockCode code = CodedBlock(block);
    for (size_t j = 0; j < n; ++j)
        out[j] = code.At(static_cast<int>(j));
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
        // its appends made room for the rest; a short block of far apart
        // changes may need more.
        if (timeWords_.size() < Words(end) + 1)
            timeWords_.resize(Words(end) + 1);
        MakeRoom(blocks_, blocks_.size() + 1);
        MakeRoom(values_, values_.size() + stagedPacked_.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    codedBits_ = WriteCode(at, times.data(), n, lowBits);
    timeWords_.resize(Words(codedBits_) + 1);
    blocks_.push_back(Block{times[0], static_cast<uint32_t>(at >> 2)});
    if (HasValueBlocks()) {
        std::memcpy(values_.data() + valueBlocks_.back(), &stagedMask_, sizeof stagedMask_);
        values_.append(stagedPacked_.begin(), stagedPacked_.end());
        stagedPacked_.clear();
    }
    codedCount_ = count_;
    return true;
}

bool ChangeStore::Reopen()
{
    const size_t block = blocks_.size() - 1;
    const size_t n = codedCount_ - block * kBlockChanges;
    const uint64_t at = uint64_t{blocks_[block].nibble} * 4;
    const uint64_t stagedWord = Words(at);
    const uint64_t offset = HasValueBlocks() ? valueBlocks_.back() : 0;
    const uint64_t mask = HasValueBlocks() ? MaskAt(offset) : 0;
    const uint64_t packedAt = HasValueBlocks() ? PackedAt(block, offset, mask) : 0;
    try {
        // Room for the staged times and for the change to come.
        timeWords_.reserve(stagedWord + (n + 1) / 2 + 2);
        if (HasValueBlocks())
            stagedPacked_.reserve(values_.size() - packedAt + valueBytes_);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::array<uint32_t, kBlockChanges> times;
    DecodeBlock(block, n, times.data());
    blocks_.resize(block);
    codedBits_ = at;
    codedCount_ = static_cast<uint32_t>(block * kBlockChanges);
    timeWords_.resize(stagedWord + (n + 1) / 2 + 1);
    std::memcpy(StagedBytes(), times.data(), 4 * n);
    if (HasValueBlocks()) {
        stagedPacked_.append(values_.data() + packedAt, values_.end());
        values_.resize(packedAt);
        stagedMask_ = mask;
    }
    return true;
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
    try {
        MakeRoom(timeWords_, StagedWord() + staged / 2 + 2);
        if (startsBlock)
            MakeRoom(blocks_, blocks_.size() + 1);  // so that closing the block needs no memory
        if (codes_)
            MakeRoom(values_, values_.size() + 1);
        if (HasValueBlocks()) {
            if (startsBlock)
                MakeRoom(valueBlocks_, valueBlocks_.size() + 1);
            if (!twoState)
                MakeRoom(stagedPacked_, stagedPacked_.size() + valueBytes_);
            // The mask, this value, and the values set aside when the block closes.
            MakeRoom(values_, values_.size() + sizeof(uint64_t) + TwoStateBytes() + stagedPacked_.size() + valueBytes_);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (timeWords_.size() < StagedWord() + staged / 2 + 2)
        timeWords_.resize(StagedWord() + staged / 2 + 2);
    std::memcpy(StagedBytes() + 4 * staged, &timeIndex, 4);
    if (codes_) {
        if (count_ % 4 == 0)
            values_.push_back(0);
        values_.back() |= static_cast<uint8_t>((packed[0] & 3) << (2 * (count_ & 3)));
    } else if (HasValueBlocks()) {
        if (startsBlock) {
            valueBlocks_.push_back(values_.size());
            values_.resize(values_.size() + sizeof(uint64_t));
            stagedMask_ = 0;
        }
        if (twoState) {
            two_state::Pack(packed, valueBytes_, values_.grow_by(TwoStateBytes()));
        } else {
            stagedPacked_.append(packed, packed + valueBytes_);
            stagedMask_ |= uint64_t{1} << staged;
        }
    }
    ++count_;
    if (staged + 1 == kBlockChanges)
        CloseStaged();
    return true;
}

bool ChangeStore::AppendRun(const uint32_t* timeIndices, uint32_t timeOffset, const uint8_t* packed, size_t n)
{
    const size_t before = count_;
    const size_t step = static_cast<size_t>(valueBytes_);
    for (size_t k = 0; k < n; ++k) {
        if (!Append(timeIndices[k] + timeOffset, packed + k * step)) {
            Truncate(before);
            return false;
        }
    }
    return true;
}

bool ChangeStore::Reserve(size_t changes)
{
    if (changes > kMaxChanges - count_)
        return false;
    try {
        // About a byte of code per change; values as they are kept when
        // none holds x or z.
        timeWords_.reserve(timeWords_.size() + changes / 8 + kBlockChanges / 2 + 2);
        blocks_.reserve(blocks_.size() + changes / kBlockChanges + 1);
        if (codes_)
            values_.reserve(values_.size() + (changes + 3) / 4);
        if (HasValueBlocks()) {
            const size_t blocks = changes / kBlockChanges + 2;
            valueBlocks_.reserve(valueBlocks_.size() + blocks);
            values_.reserve(values_.size() + changes * TwoStateBytes() + blocks * sizeof(uint64_t));
        }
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
        values_.resize(valueBlocks_[block]);
        valueBlocks_.resize(block);
        stagedPacked_.clear();
    } else if (HasValueBlocks()) {
        const uint64_t offset = valueBlocks_[block];
        const bool staged = n > codedCount_;
        const uint64_t mask = (staged ? stagedMask_ : MaskAt(offset)) & below;
        const size_t packed = static_cast<size_t>(Ones(mask));
        const uint64_t twoStateEnd = offset + sizeof(uint64_t) + (inBlock - packed) * TwoStateBytes();
        if (staged) {
            stagedPacked_.resize(packed * valueBytes_);
            stagedMask_ = mask;
        } else {
            // The kept packed values move down behind the kept two-state ones.
            std::memmove(values_.data() + twoStateEnd, values_.data() + PackedAt(block, offset, MaskAt(offset)),
                         packed * valueBytes_);
            std::memcpy(values_.data() + offset, &mask, sizeof mask);
            stagedPacked_.clear();
        }
        values_.resize(twoStateEnd + (staged ? 0 : packed * valueBytes_));
        valueBlocks_.resize(block + 1);
    }
    if (n >= codedCount_) {
        timeWords_.resize(StagedWord() + (n - codedCount_) / 2 + 1);
    } else if (inBlock == 0) {
        codedBits_ = uint64_t{blocks_[block].nibble} * 4;
        blocks_.resize(block);
        codedCount_ = static_cast<uint32_t>(n);
        timeWords_.resize(Words(codedBits_) + 1);
    } else {
        // The kept changes are coded again with the block's low-bit width,
        // which makes their code no longer than the block's was.
        std::array<uint32_t, kBlockChanges> times;
        DecodeBlock(block, inBlock, times.data());
        const int lowBits = CodedBlock(block).lowBits;
        codedBits_ = WriteCode(uint64_t{blocks_[block].nibble} * 4, times.data(), inBlock, lowBits);
        blocks_.resize(block + 1);
        codedCount_ = static_cast<uint32_t>(n);
        timeWords_.resize(Words(codedBits_) + 1);
    }
    count_ = static_cast<uint32_t>(n);
}

void ChangeStore::Trim()
{
    if (count_ != codedCount_)
        CloseStaged();  // when memory runs out, the block stays staged
    timeWords_.shrink_to_fit();
    blocks_.shrink_to_fit();
    valueBlocks_.shrink_to_fit();
    values_.shrink_to_fit();
    stagedPacked_.shrink_to_fit();
}

size_t ChangeStore::FirstAtOrAbove(size_t from, uint32_t bound) const
{
    if (from >= count_)
        return count_;
    const size_t coded = blocks_.size();
    const auto baseBelow = [&](int64_t block) {
        const uint32_t base = static_cast<size_t>(block) < coded ? blocks_[block].base : Staged(0);
        return base < bound;
    };
    const int64_t blocks = static_cast<int64_t>((size_t{count_} + kBlockChanges - 1) >> kBlockShift);
    int64_t block = static_cast<int64_t>(from >> kBlockShift);
    if (block + 1 < blocks && baseBelow(block + 1)) {
        // Every change before the last block that starts below the bound is below it.
        block = GallopSearch(block + 2, blocks, block + 2, baseBelow) - 1;
        from = static_cast<size_t>(block) << kBlockShift;
    }
    const size_t first = static_cast<size_t>(block) << kBlockShift;
    if (static_cast<size_t>(block) < coded) {
        const BlockCode code = CodedBlock(static_cast<size_t>(block));
        if (bound <= code.base)
            return from;
        const int n = static_cast<int>(BlockCount(static_cast<size_t>(block)));
        return std::max(from, first + static_cast<size_t>(code.FirstAtOrAbove(bound, n)));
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
    return first + lo;
}

void ChangeStore::CodesOf(size_t from, size_t n, uint8_t* out) const
{
    for (size_t k = 0; k < n; ++k)
        out[k] = static_cast<uint8_t>(Code(from + k));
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
    const uint64_t offset = valueBlocks_[block];
    const bool coded = i < codedCount_;
    const uint64_t mask = coded ? MaskAt(offset) : stagedMask_;
    const size_t packedBefore = static_cast<size_t>(Ones(mask & ((uint64_t{1} << j) - 1)));
    if (mask >> j & 1) {
        const uint8_t* packed = coded ? values_.data() + PackedAt(block, offset, mask) : stagedPacked_.data();
        return PackedValue{packed + packedBefore * valueBytes_, valueBytes_};
    }
    scratch.resize(valueBytes_);
    const size_t twoStateAt = offset + sizeof(uint64_t) + (j - packedBefore) * TwoStateBytes();
    two_state::Unpack(values_.data() + twoStateAt, valueBytes_, scratch.data());
    return PackedValue{scratch.data(), valueBytes_};
}

void ChangeStore::Prefetch(size_t i) const
{
    if (i >= count_)
        return;
    if (i < codedCount_)
        __builtin_prefetch(timeWords_.data() + (blocks_[i >> kBlockShift].nibble >> 4));
    else
        __builtin_prefetch(StagedBytes() + 4 * (i - codedCount_));
    if (codes_)
        __builtin_prefetch(values_.data() + (i >> 2));
    else if (HasValueBlocks())
        __builtin_prefetch(values_.data() + valueBlocks_[i >> kBlockShift]);
}

bool ChangeStore::operator==(const ChangeStore& other) const
{
    if (valueBytes_ != other.valueBytes_ || codes_ != other.codes_ || count_ != other.count_)
        return false;
    std::vector<uint8_t> mine;
    std::vector<uint8_t> theirs;
    for (size_t i = 0; i < count_; ++i) {
        if (TimeIndex(i) != other.TimeIndex(i))
            return false;
        const PackedValue a = ValueAt(i, mine);
        const PackedValue b = other.ValueAt(i, theirs);
        if (!std::equal(a.bytes, a.bytes + a.byteCount, b.bytes, b.bytes + b.byteCount))
            return false;
    }
    return true;
}
