#pragma once
// A deterministic synthetic VCD file for load benchmarks: a hierarchy of
// modules holding signals of 1, 4, 8, 16, 32, 64 and 128 bits, and a dump in
// which most changes are single bits, as in real simulations; or one of the
// spread mixes, where 10,000 signals (1,000 for the 256-bit buses) change
// about one in eight at every time step.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

enum class VcdMix {
    Standard,  // the hierarchy above: about nine changes in ten are single bits
    Dense,     // 10,000 single bits
    Mixed,     // 10,000 signals: 60 % 1-bit, 15 % 8-bit, 12 % 32-bit, 8 % 64-bit, 5 % 128-bit
    Bus256,    // 1,000 buses of 256 bits
};

// The mix named "standard", "dense", "mixed" or "bus256"; false for other names.
bool ParseVcdMix(std::string_view name, VcdMix& mix);

struct VcdGeneratorOptions {
    uint64_t seed = 1;
    uint64_t targetBytes = uint64_t{64} << 20;  // the dump stops at the first time step past this
    int cores = 8;                               // top-level submodules (Standard only)
    int unitsPerCore = 5;                        // modules inside each core (Standard only)
    std::string codePrefix;                      // written before every identifier code
    VcdMix mix = VcdMix::Standard;
};

struct VcdGeneratorResult {
    uint64_t bytes = 0;
    uint64_t valueChanges = 0;  // including the initial values
    int signals = 0;
    int64_t lastTime = 0;
};

// Writes the file to `out`; false if a write failed.
bool GenerateVcd(std::FILE* out, const VcdGeneratorOptions& options, VcdGeneratorResult& result);
bool GenerateVcdFile(const std::string& path, const VcdGeneratorOptions& options, VcdGeneratorResult& result);
