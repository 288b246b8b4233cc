#pragma once
// The one way to read the changes of a ChangeStore: a position among them that
// moves by index, by one step or by time, decoding one block at a time. The
// times are the entries of the database's table of time stamps that the
// store's time indices point into; searches by time expect them ascending
// along the changes, as VCD files write them.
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

    // To change `i`, clamped to 0 .. count() (count() is the end).
    void Seek(int i);
    // To the next change (or the end); stays at the end.
    void Next()
    {
        if (AtEnd())
            return;
        ++index_;
        if (index_ < blockStart_ + decoded_ || AtEnd())
            return;
        if (index_ < blockStart_ + ChangeStore::kBlockChanges)
            DecodeOne();
        else
            EnterBlock(index_ / ChangeStore::kBlockChanges);
    }

    // Time index and time of the change at the position (not at the end).
    uint32_t TimeIndex() const { return blockTimes_[index_ - blockStart_]; }
    int64_t Time() const { return times_[TimeIndex()]; }
    // Time of change `i` (any index below count()); moves the position there.
    int64_t TimeAt(int i)
    {
        Seek(i);
        return Time();
    }

    // Two-bit cell of bit 0 of the value at the position.
    int Cell() const;
    // Value at the position in the packed form; it stays valid until the
    // cursor moves or is asked for a value again.
    PackedValue Value();

    // To the first change whose time is after `t` (the end if none).
    void SeekAfter(int64_t t) { SeekFirst(t, true); }
    // To the first change whose time is at or after `t` (the end if none).
    void SeekAtOrAfter(int64_t t) { SeekFirst(t, false); }
    // Forward from the position to the first change at or after `t`, given
    // that every change before the position is earlier: cheap for a short way.
    void AdvanceToAtOrAfter(int64_t t);

private:
    void EnterBlock(int block);
    void DecodeOne();
    int BlockSize() const;
    // The first change of the position's block whose time is after `t`
    // (`after`) or at or after it, decoding what it needs; the block's end if none.
    int FirstInBlock(int64_t t, bool after);
    void SeekFirst(int64_t t, bool after);
    int64_t BlockTime(int block) const { return times_[store_.blocks_[block].time]; }
    // Byte offset of the value of the change at the position (wider than 1 bit),
    // and whether it is stored in the packed form.
    size_t ValueOffset(bool& packed) const;

    const ChangeStore& store_;
    const int64_t* times_;
    int index_ = 0;
    int block_ = -1;       // the block whose times are decoded
    int blockStart_ = 0;   // index of its first change
    int decoded_ = 0;      // times of its first `decoded_` changes are in blockTimes_
    uint32_t nextStep_ = 0;  // offset of the next undecoded step in the store's times
    std::array<uint32_t, ChangeStore::kBlockChanges> blockTimes_{};
    std::vector<uint8_t> unpacked_;  // a two-state value in the packed form
};
