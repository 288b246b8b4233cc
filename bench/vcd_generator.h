#pragma once
// A deterministic synthetic VCD file for load benchmarks: a hierarchy of
// modules holding signals of 1, 4, 8, 16, 32, 64 and 128 bits, and a dump in
// which most changes are single bits, as in real simulations.
#include <cstdint>
#include <cstdio>
#include <string>

struct VcdGeneratorOptions {
    uint64_t seed = 1;
    uint64_t targetBytes = uint64_t{64} << 20;  // the dump stops at the first time step past this
    int cores = 8;                               // top-level submodules
    int unitsPerCore = 5;                        // modules inside each core
    std::string codePrefix;                      // written before every identifier code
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
