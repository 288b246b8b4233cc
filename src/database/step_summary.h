#pragma once
// Which value-to-value steps a 1-bit record's changes take, block by block:
// the shape builder steps over a block whose steps cannot add to what a pixel
// column already shows without reading its changes. Leaf blocks hold a fixed
// number of changes and each level above joins a fixed number of blocks, so a
// run of any length is told by a few summaries. Only complete blocks are
// summarised; changes past the last one are read one by one.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

class StepSummary {
public:
    static constexpr size_t kLeafChanges = 64;
    static constexpr size_t kFanOut = 4;

    // Bit of the step from code `from` to code `to` (0, 1, x = 2, z = 3) in a
    // block's steps.
    static constexpr uint16_t StepBit(int from, int to) { return static_cast<uint16_t>(1u << (from * 4 + to)); }

    // Summarises the complete blocks among the `count` changes whose codes
    // are codes[i] & 3, where the blocks before are summarised already. It
    // throws nothing, as the readers call it where they cannot undo an
    // append: without memory the summary covers fewer blocks, which costs
    // only speed, and a later call catches up.
    void Extend(const uint8_t* codes, size_t count) noexcept
    {
        const size_t leaves = count / kLeafChanges;
        if (leaves <= LeafCount() || !MakeRoomForLeaves(leaves))
            return;
        const size_t first = LeafCount() * kLeafChanges;
        AddLeaves(codes + first, leaves - LeafCount(), first > 0 ? codes[first - 1] & 3 : codes[0] & 3);
        ExtendLevels();
    }
    // The same for codes that `codesOf(from, n, out)` writes into `out`, a
    // byte for each of changes [from, from + n), asked for a few blocks at
    // a time.
    template <typename CodesOf>
    void Extend(size_t count, CodesOf codesOf) noexcept
    {
        const size_t leaves = count / kLeafChanges;
        if (leaves <= LeafCount() || !MakeRoomForLeaves(leaves))
            return;
        constexpr size_t kPieceLeaves = 16;
        // codes[0] is the code before the piece's first change.
        uint8_t codes[1 + kPieceLeaves * kLeafChanges];
        for (size_t leaf = LeafCount(); leaf < leaves;) {
            const size_t n = std::min(kPieceLeaves, leaves - leaf);
            const size_t first = leaf * kLeafChanges;
            codesOf(first > 0 ? first - 1 : 0, 1, codes);
            codesOf(first, n * kLeafChanges, codes + 1);
            AddLeaves(codes + 1, n, codes[0] & 3);
            leaf += n;
        }
        ExtendLevels();
    }
    void Clear() { std::vector<std::vector<uint16_t>>().swap(levels_); }
    // Gives back the room kept for growth, once a load is done.
    void ShrinkToFit()
    {
        for (std::vector<uint16_t>& level : levels_)
            level.shrink_to_fit();
    }

    int Levels() const { return static_cast<int>(levels_.size()); }
    // Changes in one block of `level`.
    static size_t BlockChanges(int level) { return kLeafChanges << (2 * level); }
    // The block of `level` that holds change `change`.
    static size_t BlockOf(int level, size_t change) { return change >> (std::countr_zero(kLeafChanges) + 2 * level); }
    size_t Blocks(int level) const { return levels_[level].size(); }
    // The steps of block `block` of `level`: from each change's predecessor
    // to it (the first change of a record counts as a step to itself).
    uint16_t Steps(int level, size_t block) const { return levels_[level][block]; }
    // Every block's steps of `level`, for a reader that asks many.
    const uint16_t* StepsOf(int level) const { return levels_[level].data(); }
    // Where the leaf that holds change `change` is kept (the last leaf for a
    // change past it; null when there is none), for asking memory for it
    // early.
    const uint16_t* LeafOf(size_t change) const
    {
        if (levels_.empty() || levels_[0].empty())
            return nullptr;
        return levels_[0].data() + std::min(change / kLeafChanges, levels_[0].size() - 1);
    }

    size_t BytesHeld() const;
    bool operator==(const StepSummary&) const = default;

private:
    static_assert(kFanOut == 4, "BlockChanges counts levels in powers of 4");
    size_t LeafCount() const { return levels_.empty() ? 0 : levels_[0].size(); }
    // Room for `leaves` leaves in all; false when memory runs out.
    bool MakeRoomForLeaves(size_t leaves) noexcept;
    // Appends the `n` leaves whose codes are those at `codes`, the change
    // before them having code `before`; room is made.
    void AddLeaves(const uint8_t* codes, size_t n, int before) noexcept;
    // Summarises the blocks above the leaves that are complete now.
    void ExtendLevels() noexcept;

    std::vector<std::vector<uint16_t>> levels_;
};
