#pragma once
// The value changes of one signal, held compactly: about one byte of time and
// one bit per digit of value for each change, in a few large arrays with no
// allocation per change. Read it through ChangeCursor (change_cursor.h).
//
// Changes are grouped in blocks of kBlockChanges. Each block starts with the
// time index of its first change and where its bytes begin in the streams:
// - times: for every change but a block's first, the step of its time index
//   over the change before, seven bits a byte (most steps take one byte);
// - values: a 1-bit signal keeps the two-bit cell of each change, four to a
//   byte (nothing shows the digits a file writes beyond a 1-bit width, so
//   they are dropped). A wider signal's block begins with one flag bit per
//   change, set for a value that holds x or z; then each value follows, one
//   bit per digit when its flag is clear, in the packed form otherwise.
// A query therefore finds its block by a binary search over the block starts
// and decodes at most that block.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "database/packed_value.h"

class ChangeStore {
public:
    static constexpr int kBlockChanges = 128;
    static constexpr int kFlagBytes = kBlockChanges / 8;

    ChangeStore() = default;
    explicit ChangeStore(int width) : width_(width) {}

    int width() const { return width_; }
    int count() const { return count_; }

    // Appends a change at time index `time`, which must be no smaller than the
    // last change's, with the value of PackedByteCount(width) packed bytes.
    // `growth` is the expected final size of the store over its size now.
    // False when memory or the store's offsets run out; nothing is kept then.
    bool Append(uint32_t time, const uint8_t* packed, double growth = 2.0);
    // The same for a value whose bit 0 is `cell` and whose other bits are 0.
    bool AppendCell(uint32_t time, int cell, double growth = 2.0);

    // Heap bytes held, and releasing the unused part of them.
    size_t BytesHeld() const;
    void Trim();

    // Same width and the same changes.
    bool operator==(const ChangeStore& other) const;

private:
    friend class ChangeCursor;

    struct BlockStart {
        uint32_t time = 0;        // time index of the block's first change
        uint32_t timeOffset = 0;  // where the steps of its other changes begin in `times_`
        bool operator==(const BlockStart&) const = default;
    };

    int PackedBytes() const { return PackedByteCount(width_); }
    int TwoStateBytes() const { return (PackedBytes() + 1) / 2; }
    // Where the flags of block `block` begin in `values_` (wider than 1 bit).
    size_t BlockValueOffset(int block) const
    {
        const size_t two = static_cast<size_t>(TwoStateBytes());
        const size_t four = static_cast<size_t>(PackedBytes());
        return static_cast<size_t>(block) * (kFlagBytes + kBlockChanges * two) + packedBefore_[block] * (four - two);
    }
    // Marks the change being appended as kept in the packed form.
    void FlagPacked();

    // Room for one more change, a new block if it starts one; false when an
    // offset would overflow. May throw std::bad_alloc before changing anything.
    bool MakeRoomForChange(size_t valueBytes, double growth);
    // Appends the block start or time step of a change at `time`; room is made.
    void AppendTime(uint32_t time);
    // Room for a change whose value takes `valueBytes`, and its time; false
    // (nothing kept) when memory or an offset runs out.
    bool BeginChange(uint32_t time, size_t valueBytes, double growth);

    int width_ = 0;
    int count_ = 0;
    uint32_t lastTime_ = 0;
    uint32_t packedCount_ = 0;  // changes kept in the packed form
    std::vector<BlockStart> blocks_;
    // Wider than 1 bit: the changes before each block kept in the packed
    // form, which with the block's number gives where its flags begin.
    std::vector<uint32_t> packedBefore_;
    std::vector<uint8_t> times_;
    std::vector<uint8_t> values_;
};
