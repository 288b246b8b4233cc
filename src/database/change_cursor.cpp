#include "database/change_cursor.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "database/two_state_bits.h"

ChangeCursor::ChangeCursor(const ChangeStore& store, const std::vector<int64_t>& times)
    : store_(store), times_(times.data())
{
    if (store_.count_ > 0)
        EnterBlock(0);
}

int ChangeCursor::BlockSize() const
{
    return std::min(ChangeStore::kBlockChanges, store_.count_ - blockStart_);
}

void ChangeCursor::EnterBlock(int block)
{
    block_ = block;
    blockStart_ = block * ChangeStore::kBlockChanges;
    blockTimes_[0] = store_.blocks_[block].time;
    decoded_ = 1;
    nextStep_ = store_.blocks_[block].timeOffset;
}

void ChangeCursor::DecodeOne()
{
    const uint8_t* bytes = store_.times_.data();
    uint32_t step = bytes[nextStep_++];
    if (step >= 0x80) {
        step &= 0x7F;
        for (int shift = 7;; shift += 7) {
            const uint32_t byte = bytes[nextStep_++];
            step |= (byte & 0x7F) << shift;
            if (byte < 0x80)
                break;
        }
    }
    blockTimes_[decoded_] = blockTimes_[decoded_ - 1] + step;
    ++decoded_;
}

void ChangeCursor::Seek(int i)
{
    index_ = std::clamp(i, 0, store_.count_);
    if (AtEnd())
        return;
    const int block = index_ / ChangeStore::kBlockChanges;
    if (block != block_)
        EnterBlock(block);
    while (index_ - blockStart_ >= decoded_)
        DecodeOne();
}

int ChangeCursor::FirstInBlock(int64_t t, bool after)
{
    auto beyond = [&](int j) { return after ? times_[blockTimes_[j]] > t : times_[blockTimes_[j]] >= t; };
    // Among the decoded changes by bisection, then decoding on.
    if (decoded_ > 0 && beyond(decoded_ - 1)) {
        int lo = 0;
        int hi = decoded_ - 1;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (beyond(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        return blockStart_ + lo;
    }
    const int size = BlockSize();
    while (decoded_ < size) {
        DecodeOne();
        if (beyond(decoded_ - 1))
            return blockStart_ + decoded_ - 1;
    }
    return blockStart_ + size;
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
    if (lo - 1 != block_)
        EnterBlock(lo - 1);
    Seek(FirstInBlock(t, after));
}

void ChangeCursor::AdvanceToAtOrAfter(int64_t t)
{
    if (AtEnd() || Time() >= t)
        return;
    const int blocks = static_cast<int>(store_.blocks_.size());
    int block = index_ / ChangeStore::kBlockChanges;
    if (block + 1 < blocks && BlockTime(block + 1) < t) {
        // Gallop over the block starts, then bisect: the last block starting before t.
        int lo = block + 1;
        int hi = blocks;
        for (int step = 1; lo + step < blocks; step *= 2) {
            if (BlockTime(lo + step) >= t) {
                hi = lo + step;
                break;
            }
            lo += step;
        }
        while (hi - lo > 1) {
            const int mid = lo + (hi - lo) / 2;
            if (BlockTime(mid) < t)
                lo = mid;
            else
                hi = mid;
        }
        block = lo;
        EnterBlock(block);
    }
    Seek(FirstInBlock(t, false));
}

int ChangeCursor::Cell() const
{
    if (store_.width_ == 1)
        return (store_.values_[index_ / 4] >> (2 * (index_ % 4))) & 3;
    if (store_.width_ < 1)
        return 0;
    bool packed = false;
    const uint8_t first = store_.values_[ValueOffset(packed)];
    return packed ? first & 3 : first & 1;
}

size_t ChangeCursor::ValueOffset(bool& packed) const
{
    const int j = index_ - blockStart_;
    const size_t base = store_.blockValueOffsets_[index_ / ChangeStore::kBlockChanges];
    uint64_t flags[2];
    std::memcpy(flags, store_.values_.data() + base, sizeof flags);
    const uint64_t below = j % 64 == 0 ? 0 : flags[j / 64] << (64 - j % 64);
    const int packedBefore = std::popcount(below) + (j >= 64 ? std::popcount(flags[0]) : 0);
    packed = (flags[j / 64] >> (j % 64)) & 1;
    const size_t two = static_cast<size_t>(store_.TwoStateBytes());
    const size_t four = static_cast<size_t>(store_.PackedBytes());
    return base + ChangeStore::kFlagBytes + static_cast<size_t>(j) * two + static_cast<size_t>(packedBefore) * (four - two);
}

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
