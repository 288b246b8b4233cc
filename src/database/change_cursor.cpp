/*
 * Walks and searches the changes of one ChangeStore without unpacking it whole. A block holds the
 * time index of its first change and the offset of a stream of variable-length steps, which are
 * summed on demand into blockTimes_; the table of times turns an index into a time. A search picks
 * a block, enters it, finds the change inside and then seeks to it. Values are found separately,
 * by counting the block's flags before the current change.
 */
#include "database/change_cursor.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "database/gallop_search.h"
#include "database/two_state_bits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static_assert(ChangeStore::kFlagBytes <= 2 * sizeof(uint64_t), "a block's flags are read as two words");

// Only a pointer to the times and their count are kept, so the vector must outlive the cursor and
// must not grow meanwhile.
ChangeCursor::ChangeCursor(const ChangeStore& store, const std::vector<int64_t>& times)
    : store_(store), times_(times.data()), timeCount_(times.size())
{
    if (store_.count_ > 0)
        EnterBlock(0);
}

int ChangeCursor::BlockSize() const
{
    return std::min(ChangeStore::kBlockChanges, store_.count_ - blockStart_);
}

// Drops all decoded steps but leaves index_ alone, so callers seek afterwards. The first change
// needs no step, so decoded_ is at least 1 and blockTimes_[decoded_ - 1] can be read.
void ChangeCursor::EnterBlock(int block)
{
    block_ = block;
    firstValid_ = 0;
    blockStart_ = block * ChangeStore::kBlockChanges;
    blockTimes_[0] = store_.blocks_[block].time;
    decoded_ = 1;
    nextStep_ = store_.blocks_[block].timeOffset;
}

namespace {

// The sum of the eight bytes of `word`, each below 128.
inline uint32_t ByteSum(uint64_t word)
{
    // Neighbouring bytes add up in four 16-bit lanes of at most 254 each; the multiplication then
    // sums the lanes into the top one, at most 1016, so nothing overflows. Eight bytes of 1 give
    // lanes of 2 and a result of 8.
    const uint64_t pairs = (word & 0x00FF00FF00FF00FFull) + ((word >> 8) & 0x00FF00FF00FF00FFull);
    return static_cast<uint32_t>((pairs * 0x0001000100010001ull) >> 48);
}

}  // namespace

// Goes on from the last decoded change until `upTo` changes are decoded or one reaches `target`.
// Unless keepAll is set, runs of steps may be summed without storing their time indices; only the
// entries from firstValid_ to decoded_ - 1 can be relied on.
void ChangeCursor::Decode(int upTo, uint32_t target, bool keepAll)
{
    // Locals, so that the loop keeps them in registers.
    const uint8_t* bytes = store_.times_.data();
    const size_t streamSize = store_.times_.size();
    uint32_t at = nextStep_;
    int n = decoded_;
    uint32_t time = blockTimes_[n - 1];
    bool skipped = false;
    while (n < upTo && time < target) {
#if defined(__SSE2__)
        // Sixteen one-byte steps that stay before the target at once, unstored.
        if (!keepAll && n + 16 <= upTo && at + 16 <= streamSize) {
            const __m128i steps = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
            // A set high bit means that a step continues in the next byte, so such a run is left
            // to the slower ways below.
            if (_mm_movemask_epi8(steps) == 0) {
                // The sum of differences from zero adds each half of the sixteen bytes, leaving
                // the two sums in 16-bit lanes 0 and 4.
                const __m128i sums = _mm_sad_epu8(steps, _mm_setzero_si128());
                const uint32_t sum = static_cast<uint32_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
                // The run must end strictly before the target, so that the change that reaches it
                // is decoded singly and stored. The second test rejects a sum that wraps past 32
                // bits.
                if (time + sum < target && time + sum >= time) {
                    time += sum;
                    n += 16;
                    at += 16;
                    skipped = true;
                    continue;
                }
            }
        }
#endif
        // Eight of them.
        if (!keepAll && n + 8 <= upTo && at + 8 <= streamSize) {
            uint64_t word;
            std::memcpy(&word, bytes + at, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                const uint32_t sum = ByteSum(word);
                if (time + sum < target && time + sum >= time) {
                    time += sum;
                    n += 8;
                    at += 8;
                    skipped = true;
                    continue;
                }
            }
        }
        // The single step below stores only its own result, so the index reached by skipping is
        // stored first. Searches read this entry as the neighbour before their answer.
        if (skipped) {
            blockTimes_[n - 1] = time;
            firstValid_ = n - 1;
            skipped = false;
        }
        uint32_t step = bytes[at++];
        // Seven bits per byte, lowest first: 0xAC 0x02 gives 44 + (2 << 7) = 300.
        if (step >= 0x80) [[unlikely]] {
            step &= 0x7F;
            for (int shift = 7;; shift += 7) {
                const uint32_t byte = bytes[at++];
                step |= (byte & 0x7F) << shift;
                if (byte < 0x80)
                    break;
            }
        }
        time += step;
        blockTimes_[n++] = time;
    }
    // Skipping can also end the loop by reaching `upTo`, and then the last entry is still to be
    // stored.
    if (skipped) {
        blockTimes_[n - 1] = time;
        firstValid_ = n - 1;
    }
    nextStep_ = at;
    decoded_ = n;
}

// Steps can only be summed forwards, so entries that were skipped are recovered by starting the
// block again.
void ChangeCursor::DecodeWhole()
{
    if (firstValid_ > 0)
        EnterBlock(block_);
    Decode(BlockSize(), UINT32_MAX, true);
}


// Gives the position within the block of the first change whose time index is at least `target`,
// or the block's size when there is none.
int ChangeCursor::FirstFromTimeIndex(uint32_t target)
{
    const int size = BlockSize();
    // All changes decoded before the last one stay below the target, so the last is either the
    // answer or proof that there is none.
    if (blockTimes_[decoded_ - 1] < target) {
        Decode(size, target, false);
        return blockTimes_[decoded_ - 1] >= target ? decoded_ - 1 : size;
    }
    if (firstValid_ > 0 && blockTimes_[firstValid_] >= target) {
        DecodeWhole();  // the answer may lie among changes skipped unstored
        firstValid_ = 0;
    }
    // Indices never fall within a block and the last decoded one is known to reach the target, so
    // the bisection always has an answer.
    int lo = firstValid_;
    int hi = decoded_ - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (blockTimes_[mid] >= target)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// Finds the first change later than t when `after` is set, otherwise the first at or after t. The
// result counts from the start of the record; with none in this block it is the first index past
// the block.
int ChangeCursor::FirstInBlock(int64_t t, bool after)
{
    auto beyond = [&](uint32_t timeIndex) { return after ? times_[timeIndex] > t : times_[timeIndex] >= t; };
    const int size = BlockSize();
    // The first time index of the block's span that lies beyond t, by
    // bisection over the times, then the first change at or after it.
    uint32_t lo = blockTimes_[0];
    if (beyond(lo))
        return blockStart_;
    // The block's indices go no further than the next block's first, or the store's last. One more
    // than that stands for no time beyond t.
    const bool last = block_ + 1 == static_cast<int>(store_.blocks_.size());
    uint32_t hi = (last ? store_.lastTime_ : store_.blocks_[block_ + 1].time) + 1;
    ++lo;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (beyond(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    // The first change is not beyond t, so lo exceeds its index and j is at least 1; the entry at
    // j - 1 exists for the check below.
    int j = FirstFromTimeIndex(lo);
    // Times that do not ascend along the table (a file that goes back in
    // time) can mislead the bisection: then the changes are compared one by one.
    if ((j == size || beyond(blockTimes_[j])) && !beyond(blockTimes_[j - 1]))
        return blockStart_ + j;
    DecodeWhole();
    for (j = 1; j < size && !beyond(blockTimes_[j]); ++j) {
    }
    return blockStart_ + j;
}

// Guesses that t moves on as far as last time: after answers 100 and 140 the next guess is 180.
// The table must not be empty, or timeCount_ - 1 would wrap. The stride is taken before the hint
// is replaced.
size_t ChangeCursor::TimeTableAtOrAfter(int64_t t)
{
    const size_t guess = std::min(timeHint_ + timeStride_, timeCount_ - 1);
    const size_t lo = static_cast<size_t>(GallopSearch(0, static_cast<int64_t>(timeCount_), static_cast<int64_t>(guess),
                                                       [&](int64_t k) { return times_[k] < t; }));
    timeStride_ = lo > timeHint_ ? lo - timeHint_ : 1;
    timeHint_ = lo;
    return lo;
}

void ChangeCursor::SeekFirst(int64_t t, bool after)
{
    const int blocks = static_cast<int>(store_.blocks_.size());
    // The last block whose first change is not beyond t; none: change 0.
    int lo = 0;
    int hi = blocks;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (after ? BlockTime(mid) > t : BlockTime(mid) >= t)
            hi = mid;
        else
            lo = mid + 1;
    }
    if (lo == 0) {
        Seek(0);
        return;
    }
    // A block already entered keeps its decoded steps.
    if (lo - 1 != block_)
        EnterBlock(lo - 1);
    Seek(FirstInBlock(t, after));
}

// The last block for which `before` holds, given that it holds for `lo`. Doubling steps from the
// guess bracket the answer, then bisection closes in, so a good guess costs little. With guess 10
// and answer 17, lo goes 10, 11, 13, 17, block 25 fails and becomes hi, and bisection stays at 17.
template <typename Before>
int ChangeCursor::LastBlockBefore(int lo, int guess, Before before) const
{
    const int blocks = static_cast<int>(store_.blocks_.size());
    int hi = blocks;  // the first block known not to start before
    const int g = std::clamp(guess, lo, blocks - 1);
    if (before(g)) {
        lo = g;
        for (int step = 1; lo + step < hi; step *= 2) {
            if (!before(lo + step)) {
                hi = lo + step;
                break;
            }
            lo += step;
        }
    } else {
        hi = g;
        for (int step = 1; hi - step > lo; step *= 2) {
            if (before(hi - step)) {
                lo = hi - step;
                break;
            }
            hi -= step;
        }
    }
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (before(mid))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// Moves only forwards, and not at all when the current change is already at or after t. `guess` is
// an estimated change index that chooses between walking and searching and tells where to look
// first.
void ChangeCursor::AdvanceToAtOrAfter(int64_t t, int guess)
{
    if (AtEnd() || Time() >= t)
        return;
    // A short way is walked change by change.
    constexpr int kShortWay = 16;
    if (guess - index_ <= kShortWay) {
        for (int k = 0; k < 2 * kShortWay; ++k) {
            Next();
            if (AtEnd() || Time() >= t)
                return;
        }
    }
    const int blocks = static_cast<int>(store_.blocks_.size());
    const int position = index_;
    const int guessBlock = guess / ChangeStore::kBlockChanges;
    // Where the table of times ascends, t becomes a time index once, and the
    // blocks and steps are compared with that alone, reading no more times.
    const size_t target = TimeTableAtOrAfter(t);
    if (target <= UINT32_MAX) {
        const uint32_t index = static_cast<uint32_t>(target);
        const int block = index_ / ChangeStore::kBlockChanges;
        // A next block that starts exactly at the index is not entered, as this one may already
        // end with a change at that index.
        if (block + 1 < blocks && store_.blocks_[block + 1].time < index)
            EnterBlock(LastBlockBefore(block + 1, guessBlock, [&](int b) { return store_.blocks_[b].time < index; }));
        const int j = FirstFromTimeIndex(index);
        const int found = blockStart_ + j;
        const bool nextStartsLater = j < BlockSize() ? times_[blockTimes_[j]] >= t
                                                      : block_ + 1 == blocks || BlockTime(block_ + 1) >= t;
        // The answer is accepted only if the change before it is earlier than t and the answer
        // itself is not. Times that go backwards can fail this; the cursor then returns to where
        // it was and searches by the times themselves.
        if (found > position && j > 0 && times_[blockTimes_[j - 1]] < t && nextStartsLater) {
            Seek(found);
            return;
        }
        Seek(position);
    }
    const int block = index_ / ChangeStore::kBlockChanges;
    if (block + 1 < blocks && BlockTime(block + 1) < t)
        EnterBlock(LastBlockBefore(block + 1, guessBlock, [&](int b) { return BlockTime(b) < t; }));
    Seek(FirstInBlock(t, false));
}

int ChangeCursor::WideCell() const
{
    bool packed = false;
    const uint8_t first = store_.values_[ValueOffset(packed)];
    return packed ? first & 3 : first & 1;
}

// Each value takes `two` bytes and a packed one `four`, so the offset follows from the packed
// flags before it. With two = 1 and four = 2, change 5 with 2 packed ones before it starts 5 + 2 =
// 7 bytes after the flags.
size_t ChangeCursor::ValueOffset(bool& packed) const
{
    const int j = index_ - blockStart_;
    const size_t base = store_.BlockValueOffset(index_ / ChangeStore::kBlockChanges);
    uint64_t flags[2] = {0, 0};
    std::memcpy(flags, store_.values_.data() + base, ChangeStore::kFlagBytes);
    // Keeps only the flags below j in its word; for j = 67 these are 3 bits, and the whole first
    // word is added. A shift by 64 would be undefined, hence the case for 0.
    const uint64_t below = j % 64 == 0 ? 0 : flags[j / 64] << (64 - j % 64);
    const int packedBefore = std::popcount(below) + (j >= 64 ? std::popcount(flags[0]) : 0);
    packed = (flags[j / 64] >> (j % 64)) & 1;
    const size_t two = static_cast<size_t>(store_.TwoStateBytes());
    const size_t four = static_cast<size_t>(store_.PackedBytes());
    return base + ChangeStore::kFlagBytes + static_cast<size_t>(j) * two + static_cast<size_t>(packedBefore) * (four - two);
}

// The bytes lie either in the store or in unpacked_, which a later call overwrites, so a result
// must be used before the next one is asked for.
PackedValue ChangeCursor::Value()
{
    const int n = store_.PackedBytes();
    if (n == 0)
        return PackedValue{};
    if (store_.width_ == 1) {
        unpacked_.resize(1);
        unpacked_[0] = static_cast<uint8_t>(Cell());
        return PackedValue{unpacked_.data(), 1};
    }
    bool packed = false;
    const uint8_t* bytes = store_.values_.data() + ValueOffset(packed);
    if (packed)
        return PackedValue{bytes, n};
    unpacked_.resize(n);
    two_state::Unpack(bytes, n, unpacked_.data());
    return PackedValue{unpacked_.data(), n};
}
