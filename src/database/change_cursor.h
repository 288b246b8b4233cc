#pragma once
// The one way to read the changes of a ChangeStore: a position among them that
// moves by index, by one step or by time, decoding one block at a time. The
// times are the entries of the database's table of time stamps that the
// store's time indices point into; searches by time expect them ascending
// along the changes, as VCD files write them.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "database/change_store.h"
#include "database/packed_value.h"

class ChangeCursor {
public:
    // At change 0 (the end when there is none).
    ChangeCursor(const ChangeStore& store, const std::vector<int64_t>& times);

    int count() const { return store_.count_; }
    int index() const { return index_; }
    bool AtEnd() const { return index_ >= store_.count_; }

    // To change `i`, clamped to 0 .. count() (count() is the end). Times are
    // decoded when asked for, so moving and reading values costs little.
    void Seek(int i)
    {
        index_ = i < 0 ? 0 : (i > store_.count_ ? store_.count_ : i);
        if (!AtEnd() && index_ / ChangeStore::kBlockChanges != block_)
            EnterBlock(index_ / ChangeStore::kBlockChanges);
    }
    // To the next change (or the end); stays at the end.
    void Next()
    {
        if (AtEnd())
            return;
        ++index_;
        if (index_ == blockStart_ + ChangeStore::kBlockChanges && !AtEnd())
            EnterBlock(index_ / ChangeStore::kBlockChanges);
    }

    // Time index and time of the change at the position (not at the end).
    uint32_t TimeIndex()
    {
        const int j = index_ - blockStart_;
        if (j < firstValid_)
            EnterBlock(block_);
        if (decoded_ <= j)  // a few more at once, for a walk step by step
            Decode(std::min(j + 16, BlockSize()), UINT32_MAX, true);
        return blockTimes_[j];
    }
    int64_t Time() { return times_[TimeIndex()]; }
    // Time of change `i` (any index below count()); moves the position there.
    int64_t TimeAt(int i)
    {
        Seek(i);
        return Time();
    }

    // Two-bit cell of bit 0 of the value at the position.
    int Cell() const
    {
        if (store_.width_ == 1)
            return (store_.values_[index_ / 4] >> (2 * (index_ % 4))) & 3;
        return store_.width_ < 1 ? 0 : WideCell();
    }
    // Value at the position in the packed form; it stays valid until the
    // cursor moves or is asked for a value again.
    PackedValue Value();

    // To the first change whose time is after `t` (the end if none).
    void SeekAfter(int64_t t) { SeekFirst(t, true); }
    // To the first change whose time is at or after `t` (the end if none).
    void SeekAtOrAfter(int64_t t) { SeekFirst(t, false); }
    // Forward from the position to the first change at or after `t`, given
    // that every change before the position is earlier: cheap for a short way,
    // and for a long one when `guess` (an index) lies near the answer.
    void AdvanceToAtOrAfter(int64_t t, int guess = 0);

private:
    void EnterBlock(int block);
    int WideCell() const;
    // Decodes the steps of the block on until `upTo` changes are decoded or
    // the last one decoded lies at `target` or later. Unless `keepAll`, runs
    // of steps before the end are summed many at a time without storing
    // their times (those below `firstValid_` are then unknown).
    void Decode(int upTo, uint32_t target, bool keepAll);
    // Decodes the whole block, every time stored.
    void DecodeWhole();
    int BlockSize() const;
    // The first change of the position's block whose time is after `t`
    // (`after`) or at or after it, decoding what it needs; the block's end if none.
    int FirstInBlock(int64_t t, bool after);
    void SeekFirst(int64_t t, bool after);
    // The last block from `lo` on for which `before` holds, given that it
    // holds for `lo` and for no block after one where it fails: a gallop out
    // from the block `guess`, then a bisection.
    template <typename Before>
    int LastBlockBefore(int lo, int guess, Before before) const;
    // The first change of the position's block (relative to it) whose time
    // index is `target` or later; the block's size if none.
    int FirstFromTimeIndex(uint32_t target);
    // The first entry of the table of times at or after `t` where the table
    // ascends, galloping on from where the last such search ended.
    size_t TimeTableAtOrAfter(int64_t t);
    int64_t BlockTime(int block) const { return times_[store_.blocks_[block].time]; }
    // Byte offset of the value of the change at the position (wider than 1 bit),
    // and whether it is stored in the packed form.
    size_t ValueOffset(bool& packed) const;

    const ChangeStore& store_;
    const int64_t* times_;
    size_t timeCount_;
    size_t timeHint_ = 0;    // where the last search of the table of times ended
    size_t timeStride_ = 1;  // and how far it went
    int index_ = 0;
    int block_ = -1;       // the block whose times are decoded
    int blockStart_ = 0;   // index of its first change
    int decoded_ = 0;      // changes of it decoded so far
    int firstValid_ = 0;   // blockTimes_ holds the times of changes firstValid_ .. decoded_ - 1
    uint32_t nextStep_ = 0;  // offset of the next undecoded step in the store's times
    std::array<uint32_t, ChangeStore::kBlockChanges> blockTimes_;
    std::vector<uint8_t> unpacked_;  // a two-state value in the packed form
};
