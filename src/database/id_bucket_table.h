#pragma once
// Identifier-code hash: 65536 buckets keyed by the first two bytes of a code,
// each listing the records whose codes share that key, in registration order.
#include <array>
#include <string_view>
#include <vector>

struct IdBucket {
    std::vector<int> indices;
};

struct IdBucketTable {
    static constexpr int kBucketCount = 65536;

    // The key of a one-character code uses its terminating 0 as second byte.
    static int Key(std::string_view code)
    {
        const auto first = code.empty() ? 0u : static_cast<unsigned char>(code[0]);
        const auto second = code.size() < 2 ? 0u : static_cast<unsigned char>(code[1]);
        return static_cast<int>(first + 256u * second);
    }

    std::vector<IdBucket> buckets = std::vector<IdBucket>(kBucketCount);
};
