#pragma once
// One pass of FST's reference reader over the blocks of changes, for a set
// of signals. The reader trusts what it reads: a damaged block makes it
// crash, end the program or loop. So it runs in a child process that sends
// the changes back through a pipe, and the viewer only ever sees changes,
// an end, or a child that died.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct FstChange {
    uint32_t handle = 0;
    uint64_t time = 0;
    // A signal of bits: its value packed as PackedValue keeps it (from the
    // reader's digits, by vcd::PackDigits); else a real's text or a
    // string's bytes.
    std::string_view value;
};

// Reads the changes of `handles` (each at most once, all within `digits`)
// from the FST file `path`, in time order, handing each to `take`, which
// returns false to stop. `digits[h]` is the bit count of signal h, or 0 for
// a real or string whose value runs to its end. Empty text, or the problem.
std::string ReadFstChanges(const std::string& path, const std::vector<uint32_t>& handles,
                           const std::vector<uint32_t>& digits, const std::function<bool(const FstChange&)>& take);
