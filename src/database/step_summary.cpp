#include "database/step_summary.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace {

// Room for `wanted` entries: exact when a summary is made at once, as the
// readers make it, doubling when it is extended a few changes at a time.
void MakeRoom(std::vector<uint16_t>& level, size_t wanted)
{
    if (level.capacity() < wanted)
        level.reserve(std::max(wanted, 2 * level.capacity()));
}

// The steps of a leaf whose codes are the kLeafChanges bytes at `codes`, the
// change before it having code `before`.
uint16_t LeafSteps(const uint8_t* codes, int before)
{
    // Most leaves hold 0s and 1s alone: one bit per change tells them, and
    // a leaf's 64 bits tell its four steps at once.
    static_assert(StepSummary::kLeafChanges == 64);
    // Code i of a word is its byte i.
    static_assert(std::endian::native == std::endian::little);
    uint64_t bits = 0;
    uint64_t other = 0;
    for (int k = 0; k < 8; ++k) {
        uint64_t word;
        std::memcpy(&word, codes + 8 * k, sizeof word);
        other |= word & 0xfefefefefefefefeu;
        // Bit 0 of byte i lands at bit 56 + i.
        bits |= ((word * 0x0102040810204080u) >> 56) << (8 * k);
    }
    if (other == 0 && before < 2) {
        const uint64_t from = (bits << 1) | static_cast<uint64_t>(before);
        uint16_t steps = 0;
        if (~from & ~bits)
            steps |= StepSummary::StepBit(0, 0);
        if (~from & bits)
            steps |= StepSummary::StepBit(0, 1);
        if (from & ~bits)
            steps |= StepSummary::StepBit(1, 0);
        if (from & bits)
            steps |= StepSummary::StepBit(1, 1);
        return steps;
    }
    uint16_t steps = 0;
    for (size_t i = 0; i < StepSummary::kLeafChanges; ++i) {
        const int code = codes[i] & 3;
        steps |= StepSummary::StepBit(before, code);
        before = code;
    }
    return steps;
}

}  // namespace

bool StepSummary::MakeRoomForLeaves(size_t leaves) noexcept
{
    try {
        if (levels_.empty())
            levels_.emplace_back();
        MakeRoom(levels_[0], leaves);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void StepSummary::AddLeaves(const uint8_t* codes, size_t n, int before) noexcept
{
    std::vector<uint16_t>& leaves = levels_[0];
    for (size_t k = 0; k < n; ++k) {
        const uint8_t* leaf = codes + k * kLeafChanges;
        leaves.push_back(LeafSteps(leaf, k > 0 ? leaf[-1] & 3 : before));
    }
}

void StepSummary::ExtendLevels() noexcept
{
    try {
        for (size_t level = 1; levels_[level - 1].size() >= kFanOut; ++level) {
            if (level == levels_.size())
                levels_.emplace_back();
            const std::vector<uint16_t>& below = levels_[level - 1];
            std::vector<uint16_t>& blocks = levels_[level];
            MakeRoom(blocks, below.size() / kFanOut);
            for (size_t block = blocks.size(); (block + 1) * kFanOut <= below.size(); ++block) {
                uint16_t steps = 0;
                for (size_t k = 0; k < kFanOut; ++k)
                    steps |= below[block * kFanOut + k];
                blocks.push_back(steps);
            }
        }
    } catch (const std::bad_alloc&) {
        // Every level holds whole blocks still, each summarised right.
    }
}

size_t StepSummary::BytesHeld() const
{
    size_t bytes = levels_.capacity() * sizeof(std::vector<uint16_t>);
    for (const std::vector<uint16_t>& level : levels_)
        bytes += level.capacity() * sizeof(uint16_t);
    return bytes;
}
