// Step summaries against the steps read change by change: each block of each
// level holds exactly the steps between the changes it covers, whether the
// summary is made at once from a whole list or extended as changes come.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "database/step_summary.h"

namespace {

// The summary's blocks, level by level, from the codes one change at a time.
std::vector<std::vector<uint16_t>> StepsOneByOne(const std::vector<uint8_t>& codes)
{
    std::vector<std::vector<uint16_t>> levels;
    size_t blocks = codes.size() / StepSummary::kLeafChanges;
    for (int level = 0; blocks > 0; ++level) {
        const size_t span = StepSummary::BlockChanges(level);
        std::vector<uint16_t> steps(blocks, 0);
        for (size_t i = 0; i < blocks * span; ++i) {
            const int from = codes[i > 0 ? i - 1 : 0] & 3;
            steps[i / span] |= StepSummary::StepBit(from, codes[i] & 3);
        }
        levels.push_back(steps);
        blocks /= StepSummary::kFanOut;
    }
    return levels;
}

std::vector<std::vector<uint16_t>> LevelsOf(const StepSummary& summary)
{
    std::vector<std::vector<uint16_t>> levels(static_cast<size_t>(summary.Levels()));
    for (int level = 0; level < summary.Levels(); ++level)
        for (size_t block = 0; block < summary.Blocks(level); ++block)
            levels[static_cast<size_t>(level)].push_back(summary.Steps(level, block));
    return levels;
}

// Codes of mostly 0 and 1, with x and z at the given places (a code's bits
// above the lowest two are not the value's and are set now and then).
struct Codes {
    const char* name;
    size_t count;
    std::vector<size_t> unknownAt;
    uint8_t toggleEvery;  // 0: random 0/1
};

std::vector<uint8_t> Make(const Codes& c, std::mt19937& random)
{
    std::vector<uint8_t> codes(c.count);
    for (size_t i = 0; i < c.count; ++i) {
        codes[i] = c.toggleEvery == 0 ? static_cast<uint8_t>(random() & 1) : static_cast<uint8_t>(i / c.toggleEvery & 1);
        if (random() % 97 == 0)
            codes[i] |= 0x10;
    }
    for (const size_t at : c.unknownAt)
        codes[at] = static_cast<uint8_t>(2 + (at & 1));
    return codes;
}

const std::vector<Codes> kCases = {
    {"no changes", 0, {}, 0},
    {"less than a leaf", 63, {}, 0},
    {"one leaf", 64, {}, 0},
    {"a leaf and one", 65, {}, 0},
    {"three leaves", 192, {}, 0},
    {"one level-1 block", 256, {}, 0},
    {"levels up to 3, random", 64 * 64 * 3 + 17, {}, 0},
    {"steady then a step each leaf", 64 * 70, {}, 64},
    {"rarely stepping", 64 * 300, {}, 200},
    {"all one value", 64 * 20, {}, 255},
    {"x and z at a leaf's first and last change", 64 * 40, {64, 127, 128 + 63, 640, 641, 64 * 39}, 0},
    {"x or z just before a leaf of 0s and 1s", 64 * 16, {63, 64 * 5 - 1, 64 * 9 - 1}, 7},
    {"x or z as the very first change", 64 * 8, {0}, 3},
    {"x and z throughout", 64 * 12, {1, 5, 9, 70, 71, 72, 73, 200, 300, 301, 500, 700}, 0},
};

TEST(StepSummary, EveryBlockHoldsTheStepsOfItsChangesMadeAtOnceOrAsTheyCome)
{
    std::mt19937 random(16);
    for (const Codes& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> codes = Make(c, random);
        StepSummary atOnce;
        atOnce.Extend(codes.data(), codes.size());
        EXPECT_EQ(LevelsOf(atOnce), StepsOneByOne(codes));
        for (const size_t most : {size_t{1}, size_t{70}, size_t{1000}}) {
            StepSummary grown;
            for (size_t count = 0; count < codes.size();) {
                count = std::min(codes.size(), count + 1 + random() % most);
                grown.Extend(codes.data(), count);
            }
            EXPECT_TRUE(grown == atOnce) << "in steps of up to " << most;
        }
    }
}

}  // namespace
