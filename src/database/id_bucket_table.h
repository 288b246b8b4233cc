#pragma once
// Identifier-code hash: 65536 buckets keyed by the first two bytes of a code,
// each listing the records whose codes share that key, in registration order.
//
// Beside each index a bucket keeps a fingerprint of its code (its length and
// first seven bytes), so a look-up scans one small contiguous array instead
// of visiting every candidate record: a design of a million signals puts a
// hundred codes in each bucket.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

struct IdBucket {
    std::vector<int> indices;
    std::vector<uint64_t> fingerprints;  // one per index, same order
};

struct IdBucketTable {
    static constexpr int kBucketCount = 65536;
    // Codes of up to this many bytes are told apart by their fingerprints alone.
    static constexpr size_t kFingerprintBytes = 7;

    // The key of a one-character code uses its terminating 0 as second byte.
    static int Key(std::string_view code)
    {
        const auto first = code.empty() ? 0u : static_cast<unsigned char>(code[0]);
        const auto second = code.size() < 2 ? 0u : static_cast<unsigned char>(code[1]);
        return static_cast<int>(first + 256u * second);
    }

    static uint64_t Fingerprint(std::string_view code)
    {
        uint64_t bytes = 0;
        if (!code.empty())
            std::memcpy(&bytes, code.data(), std::min(code.size(), kFingerprintBytes));
        const uint64_t length = std::min<size_t>(code.size(), 255);
        return bytes | length << 56;
    }

    std::vector<IdBucket> buckets = std::vector<IdBucket>(kBucketCount);
};
