#pragma once
// One pass of FST's reference reader over the blocks of changes, for a set
// of signals. The reader trusts what it reads: a damaged block makes it
// crash, end the program or loop. So it runs in child processes that send
// the changes back through pipes, and the viewer only ever sees changes,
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
    // The first change of its signal in a part of the pass after the first,
    // at the time the part begins. The reader starts a part by restating the
    // value each signal of bits or real has there, so such a change may
    // repeat the value the signal had already, or give one it never had.
    bool restated = false;
};

// Reads the changes of `handles` (each at most once, all within `digits`)
// from the FST file `path`, in time order, handing each to `take`, which
// returns false to stop. `digits[h]` is the bit count of signal h, or 0 for
// a real or string whose value runs to its end. Each of `splits` (ascending,
// from FstFileCheck::splitTimes) begins a part of the pass; the parts are
// read at once, by a child each, and handed on in order. Empty text, or the
// problem.
std::string ReadFstChanges(const std::string& path, const std::vector<uint32_t>& handles,
                           const std::vector<uint32_t>& digits, const std::vector<uint64_t>& splits,
                           const std::function<bool(const FstChange&)>& take);
