#pragma once
// The value changes of one signal, held compactly with random access: change
// i's time index and value are read in constant time, without decoding the
// changes before it.
//
// Changes are grouped in blocks of kBlockChanges. A block's time indices are
// kept as Elias-Fano codes of their offsets from the block's first one: each
// offset's low bits at a width chosen per block, then its high part in unary,
// one set bit per change, so that change j's high part is where its set bit
// lies less j. A block header holds the first time index and where the
// block's bits begin. The last block being filled keeps its time indices
// plain, 32 bits each, where its codes will go, and is coded once full (or
// when the store is trimmed), so an append writes a word and a code.
//
// Values: a 1-bit signal keeps the two-bit code of each change, four to a
// byte (nothing shows the digits a file writes beyond a 1-bit width, so they
// are dropped). A wider signal's block begins with a 64-bit mask of its
// changes whose values hold x or z; then come the other values at one bit per
// digit, then the masked ones in the packed form, so that change j's value
// lies where the mask's bits below j say. A block with no x or z has no mask. The block being filled keeps its
// values in the order they came, each in its form, and is put in that order
// when it is closed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "database/growing_table.h"
#include "database/packed_value.h"

class ChangeStore {
public:
    static constexpr int kBlockShift = 6;
    static constexpr int kBlockChanges = 1 << kBlockShift;
    // Changes a store may hold.
    static constexpr size_t kMaxChanges = size_t{1} << 31;

    ChangeStore() = default;
    // The changes of a signal `width` bits wide; 0 keeps times alone (text
    // records), 1 the code of each change.
    explicit ChangeStore(int width)
        : valueBytes_(PackedByteCount(width)), codes_(width == 1), headerShift_(HasValueBlocks() ? 2 : 1)
    {
    }

    // Bytes of one packed value, as ValueAt gives it.
    int valueBytes() const { return valueBytes_; }
    // A 1-bit store: it keeps one code per change.
    bool keepsCodes() const { return codes_; }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    uint32_t TimeIndex(size_t i) const
    {
        if (i >= codedCount_)
            return Staged(i - codedCount_);
        return CodedBlock(i >> kBlockShift).At(static_cast<int>(i & (kBlockChanges - 1)));
    }

    // TimeIndex of changes [from, from + n) into `out`: after the first, each
    // costs a few instructions, as a walk over changes reads them.
    void TimesOf(size_t from, size_t n, uint32_t* out) const;

    // The first i in [from, size()) whose TimeIndex(i) >= bound; size() if
    // none. Gallops over the block starts from `from`'s block, then searches
    // one block.
    size_t FirstAtOrAbove(size_t from, uint32_t bound) const
    {
        uint32_t timeIndex;
        return FirstAtOrAbove(from, bound, from, timeIndex);
    }
    // The same, and the time index of the change found (unset when none is);
    // the gallop over block starts sets out from `guess`'s block (say where
    // the answer is predicted), so a good guess costs a probe or two however
    // far the answer lies.
    size_t FirstAtOrAbove(size_t from, uint32_t bound, uint32_t& timeIndex) const
    {
        return FirstAtOrAbove(from, bound, from, timeIndex);
    }
    size_t FirstAtOrAbove(size_t from, uint32_t bound, size_t guess, uint32_t& timeIndex) const;

    // A 1-bit store: change i's two-bit code (0, 1, x = 2, z = 3).
    int Code(size_t i) const { return CodeAt(values_.data(), i); }
    // A 1-bit store: one code byte per change for changes [from, from + n).
    void CodesOf(size_t from, size_t n, uint8_t* out) const;

    // Change i's value in packed form: a view of stored bytes, or of
    // `scratch`, which it fills.
    PackedValue ValueAt(size_t i, std::vector<uint8_t>& scratch) const;

    // Asks for the cache lines change i is read from that need no load to
    // find: its block's header and, in a 1-bit store, its code.
    void Prefetch(size_t i) const;
    // Asks for the block's bits and (wider than 1 bit) values, reading the
    // header: after Prefetch(i) has brought it, say a step later.
    void PrefetchBits(size_t i) const;

    // Asks for what an append reads, in two steps some time apart: the
    // store itself, then (reading it) the staged block, where the values
    // end and where the next block's header goes.
    void PrefetchForAppend() const
    {
        const char* self = reinterpret_cast<const char*>(this);
        for (size_t at = 0; at < sizeof *this; at += 64)
            __builtin_prefetch(self + at);
        __builtin_prefetch(self + sizeof *this - 1);
    }
    void PrefetchAppendRoom() const;

    // Appends a change at `timeIndex`, no smaller than the last one's, with
    // the value of valueBytes() packed bytes (of which a 1-bit store keeps
    // the code of digit 0). False when memory or the store's offsets run out;
    // nothing is kept then.
    bool Append(uint32_t timeIndex, const uint8_t* packed)
    {
        const size_t staged = count_ - codedCount_;
        const size_t stagedRoom = (timeWords_.size() - StagedWord()) * 2;  // time indices the staged words hold
        if (count_ != codedCount_ && staged < kBlockChanges - 1 && staged < stagedRoom) {
            // The common cases: room for the time index inside the staged
            // block, and for the code in the bytes a block's codes take or
            // for the value in the room the values have.
            if (!HasValueBlocks() && (!codes_ || count_ / 4 < values_.size())) {
                std::memcpy(StagedBytes() + 4 * staged, &timeIndex, 4);
                if (codes_)
                    PutCode(values_.data(), count_, packed[0]);
                ++count_;
                return true;
            }
            if (HasValueBlocks() && values_.capacity() - values_.size() >= static_cast<size_t>(valueBytes_)) {
                AppendInRoom(timeIndex, packed, staged);
                return true;
            }
        }
        return AppendSlow(timeIndex, packed);
    }
    // Appends n changes at timeIndices[k] + timeOffset with values packed one
    // after the other; false (nothing kept) as Append.
    bool AppendRun(const uint32_t* timeIndices, uint32_t timeOffset, const uint8_t* packed, size_t n);
    // Whether `more` changes whose time indices reach `lastTimeIndex` at most
    // fit in the room the store has: appending them then allocates nothing
    // and cannot fail, whatever their values.
    bool HasRoomFor(size_t more, uint32_t lastTimeIndex) const
    {
        const Room room = RoomFor(more, lastTimeIndex);
        return room.addressable && room.words <= timeWords_.capacity() && room.headers <= blocks_.capacity() &&
               room.values <= values_.capacity();
    }
    // Makes that room when it is not there, each table growing to `growth`
    // times its size at least (the block headers to those of `growth` times
    // the changes held); false when memory or the store's offsets run out,
    // the changes kept.
    bool Reserve(size_t more, uint32_t lastTimeIndex, double growth = 1.0);
    // Keeps the first n changes; needs no memory.
    void Truncate(size_t n);
    // Codes the last block and gives back unused room.
    void Trim();

    size_t BytesHeld() const
    {
        return timeWords_.capacity() * sizeof(uint64_t) + blocks_.capacity() * sizeof(uint32_t) + values_.capacity();
    }

    // The same changes (time indices and values), however they are held.
    bool operator==(const ChangeStore& other) const;

    // Stores find the nth set bit of a word with the processor's deposit
    // instruction where it has a fast one, else with portable arithmetic;
    // this makes every store use the portable one (or not), so that tests
    // check both on any machine.
    static void UsePortableSelect(bool portable);

private:
    // The bits of one coded block: the width of its low bits (5 bits) and its
    // highest high part (7 bits: a high part is below twice the changes of a
    // block), then each change's low bits, then the high parts in unary.
    struct BlockCode {
        const uint64_t* words;
        uint64_t lowAt;   // bit where change 0's low bits begin
        uint64_t highAt;  // bit where the high parts begin
        uint32_t base;
        int lowBits;
        uint32_t highest;

        uint32_t At(int j) const
        {
            const uint64_t low = Bits(words, lowAt + static_cast<uint64_t>(j) * lowBits, lowBits);
            const uint64_t high = SelectOne(words, highAt, j) - static_cast<uint64_t>(j);
            return base + static_cast<uint32_t>(high << lowBits | low);
        }
        // The first of the block's `n` changes at or above `bound`, which is
        // above the block's first, and its time index; n (and nothing) if none.
        int FirstAtOrAbove(uint32_t bound, int n, uint32_t& timeIndex) const;
    };

    static constexpr int kLowBitsWidth = 5;
    static constexpr int kHeaderBits = 12;

    // `n` (at most 32) bits at bit `at`; the word after it must exist.
    static uint64_t Bits(const uint64_t* words, uint64_t at, int n)
    {
        const uint64_t* w = words + (at >> 6);
        const int r = static_cast<int>(at & 63);
        const uint64_t bits = w[0] >> r | (w[1] << 1) << (63 - r);
        return bits & ((uint64_t{1} << n) - 1);
    }
    // How far past bit `at` the (k + 1)th set bit lies; reads no word past it.
    static uint64_t SelectOne(const uint64_t* words, uint64_t at, int k);
    // Set bits; a single instruction only where the build may use one.
    static int Ones(uint64_t x)
    {
#if defined(__POPCNT__)
        return __builtin_popcountll(x);
#else
        x = x - (x >> 1 & 0x5555555555555555ull);
        x = (x & 0x3333333333333333ull) + (x >> 2 & 0x3333333333333333ull);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return static_cast<int>(x * 0x0101010101010101ull >> 56);
#endif
    }

    size_t BlockCount(size_t block) const
    {
        const size_t first = block << kBlockShift;
        return codedCount_ - first < kBlockChanges ? codedCount_ - first : kBlockChanges;
    }
    // A coded block's header: the time index of its first change, where its
    // bits begin in timeWords_ in 4-bit units, and (wider than 1 bit) where
    // its values begin in values_, in two halves.
    size_t CodedBlocks() const { return blocks_.size() >> headerShift_; }
    uint32_t BlockBase(size_t block) const { return blocks_[block << headerShift_]; }
    uint64_t BlockBit(size_t block) const { return uint64_t{blocks_[(block << headerShift_) + 1]} * 4; }
    BlockCode CodedBlock(size_t block) const
    {
        const uint64_t at = BlockBit(block);
        const uint64_t header = Bits(timeWords_.data(), at, kHeaderBits);
        const int lowBits = static_cast<int>(header & ((1u << kLowBitsWidth) - 1));
        const uint64_t lowAt = at + kHeaderBits;
        return BlockCode{timeWords_.data(), lowAt,          lowAt + BlockCount(block) * lowBits,
                         BlockBase(block),  lowBits,        static_cast<uint32_t>(header >> kLowBitsWidth)};
    }

    // The staged block: its plain time indices begin at the first whole word
    // after the coded bits.
    size_t StagedWord() const { return static_cast<size_t>((codedBits_ + 63) >> 6); }
    uint8_t* StagedBytes() { return reinterpret_cast<uint8_t*>(timeWords_.data() + StagedWord()); }
    const uint8_t* StagedBytes() const { return reinterpret_cast<const uint8_t*>(timeWords_.data() + StagedWord()); }
    uint32_t Staged(size_t j) const
    {
        uint32_t t;
        std::memcpy(&t, StagedBytes() + 4 * j, 4);
        return t;
    }
    uint32_t LastTimeIndex() const { return TimeIndex(count_ - 1); }

    // What each table must hold for `more` changes up to `lastTimeIndex`.
    struct Room {
        size_t words;
        size_t headers;
        size_t values;
        bool addressable;  // within the changes and code bits a store addresses
    };
    Room RoomFor(size_t more, uint32_t lastTimeIndex) const
    {
        const size_t inBlock = count_ & (kBlockChanges - 1);
        const size_t closed = (inBlock + more) >> kBlockShift;  // blocks the changes fill
        // Closed blocks span [from, lastTimeIndex] together, and a block's low
        // bits are the logarithm of its span over its changes: the code bits
        // are most when the span is shared out evenly.
        const uint32_t from = count_ == 0 ? 0
                              : inBlock == 0 ? LastTimeIndex()
                                             : (count_ > codedCount_ ? Staged(0) : BlockBase(CodedBlocks() - 1));
        const uint64_t span = lastTimeIndex > from ? lastTimeIndex - from : 0;
        const uint64_t lowBits = closed == 0 ? 0 : static_cast<uint64_t>(BitWidth(span / (closed * kBlockChanges))) + 1;
        const uint64_t codeWords = closed * (4 + lowBits);  // 4 words: the header, the high parts, rounding
        const bool reopens = count_ == codedCount_ && inBlock != 0;
        const size_t staged = std::min<size_t>(kBlockChanges, inBlock + more);
        const size_t stagedWords = reopens ? kBlockChanges / 2 + 2 : std::clamp<size_t>(staged, 1, kBlockChanges / 2) + 1;
        Room room;
        room.words = static_cast<size_t>((codedBits_ + 63) / 64 + codeWords) + stagedWords;
        room.headers = (CodedBlocks() + closed + 1) << headerShift_;
        room.values = codes_ ? ((count_ + more) / kBlockChanges + 1) * (kBlockChanges / 4)
                      : HasValueBlocks() ? values_.size() + more * valueBytes_ + (closed + 1) * sizeof(uint64_t)
                                         : 0;
        room.addressable = more <= kMaxChanges - count_ && (codedBits_ + 64 * codeWords) / 4 <= UINT32_MAX;
        return room;
    }
    static int BitWidth(uint64_t x) { return x == 0 ? 0 : 64 - __builtin_clzll(x); }

    bool AppendSlow(uint32_t timeIndex, const uint8_t* packed);
    // Appends the value of staged change `staged` of a wider signal's block,
    // in the room values_ has: one bit per digit without x or z, else packed
    // and marked in the block's mask.
    void AppendStagedValue(const uint8_t* packed, size_t staged);
    // Appends a wider signal's change as staged change `staged`, inside the
    // staged block and the room its time and value need.
    void AppendInRoom(uint32_t timeIndex, const uint8_t* packed, size_t staged);
    // Appends as many of `n` changes (as AppendRun takes them) as go into the
    // block being filled, or one it starts, in the room the tables have, and
    // closes the block when they fill it; how many. None when the block is a
    // trimmed one to reopen.
    size_t AppendWithinRoom(const uint32_t* timeIndices, uint32_t timeOffset, const uint8_t* packed, size_t n);
    // Turns a coded partial last block back into a staged one; false (nothing
    // changed) when memory runs out.
    bool Reopen();
    // Codes the staged block's times and closes its values; false (nothing
    // changed) when memory runs out, which only a block not yet full needs.
    bool CloseStaged();
    // Writes the code of the `n` time indices at `times` from bit `at` with
    // `lowBits` low bits each, over what lay there; returns where it ends.
    uint64_t WriteCode(uint64_t at, const uint32_t* times, size_t n, int lowBits);
    // The `n` time indices of coded block `block`.
    void DecodeBlock(size_t block, size_t n, uint32_t* out) const;
    bool HasValueBlocks() const { return !codes_ && valueBytes_ > 0; }
    int TwoStateBytes() const { return (valueBytes_ + 1) / 2; }
    // Bytes of a block's `n` values of which `mask` holds x or z.
    uint64_t BlockValueBytes(size_t n, uint64_t mask) const
    {
        const uint64_t packed = static_cast<uint64_t>(Ones(mask));
        return sizeof(uint64_t) + n * TwoStateBytes() + packed * (valueBytes_ - TwoStateBytes());
    }
    uint64_t StagedValuesAt() const { return values_.size() - BlockValueBytes(count_ - codedCount_, stagedMask_); }
    // A coded block whose values are all two-state has no mask: its header's
    // top bit says so.
    static constexpr uint64_t kMaskless = uint64_t{1} << 63;
    uint64_t CodedValueEntry(size_t block) const
    {
        const uint32_t* header = blocks_.data() + (block << headerShift_);
        return header[2] | uint64_t{header[3]} << 32;
    }
    uint64_t CodedValuesAt(size_t block) const { return CodedValueEntry(block) & ~kMaskless; }
    bool CodedHasMask(size_t block) const { return (CodedValueEntry(block) & kMaskless) == 0; }
    // Where block `block`'s values begin, coded or staged.
    uint64_t ValuesAt(size_t block) const { return block < CodedBlocks() ? CodedValuesAt(block) : StagedValuesAt(); }
    uint64_t MaskAt(uint64_t offset) const
    {
        uint64_t mask;
        std::memcpy(&mask, values_.data() + offset, sizeof mask);
        return mask;
    }
    // Where the packed values of coded block `block`, whose values begin at
    // `offset` with `mask`, begin.
    uint64_t PackedAt(size_t block, uint64_t offset, uint64_t mask) const
    {
        const uint64_t twoState = BlockCount(block) - static_cast<uint64_t>(Ones(mask));
        return offset + sizeof(uint64_t) + twoState * TwoStateBytes();
    }
    // Puts the `n` values of the block at `offset`, which came in order, in
    // the coded block's order (`toCoded`), or back.
    void Reorder(uint64_t offset, size_t n, uint64_t mask, bool toCoded);

    GrowingTable<uint64_t> timeWords_;  // coded blocks, then the staged block, then a spare word
    GrowingTable<uint32_t> blocks_;     // the coded blocks' headers
    GrowingTable<uint8_t> values_;
    uint64_t codedBits_ = 0;   // bits of timeWords_ the coded blocks take
    uint64_t stagedMask_ = 0;  // the staged block's changes whose values hold x or z
    uint32_t count_ = 0;
    uint32_t codedCount_ = 0;  // changes in coded blocks; the rest are staged
    int valueBytes_ = 0;
    bool codes_ = false;
    uint8_t headerShift_ = 1;  // a block header takes 1 << headerShift_ 32-bit words
};
