#include "database/step_summary.h"

#include <new>

void StepSummary::ExtendLeaves(const uint8_t* codes, size_t count) noexcept
{
    try {
        if (levels_.empty())
            levels_.emplace_back();
        std::vector<uint16_t>& leaves = levels_[0];
        for (size_t block = leaves.size(); (block + 1) * kLeafChanges <= count; ++block) {
            const size_t first = block * kLeafChanges;
            int before = first > 0 ? codes[first - 1] & 3 : codes[0] & 3;
            uint16_t steps = 0;
            for (size_t i = first; i < first + kLeafChanges; ++i) {
                const int code = codes[i] & 3;
                steps |= StepBit(before, code);
                before = code;
            }
            leaves.push_back(steps);
        }
        for (size_t level = 1; levels_[level - 1].size() >= kFanOut; ++level) {
            if (level == levels_.size())
                levels_.emplace_back();
            const std::vector<uint16_t>& below = levels_[level - 1];
            std::vector<uint16_t>& blocks = levels_[level];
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
