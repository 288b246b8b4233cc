#pragma once
// One pass of FST's reference reader over the blocks of changes, for a set
// of signals. The reader trusts what it reads: a damaged block makes it
// crash, end the program or loop. So it runs in child processes that send
// the changes back through pipes, and the viewer only ever sees changes,
// an end, or a child that died.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A change the pass hands on by itself: of a real, a string or a signal of
// no bits, or one the reader restated.
struct FstChange {
    uint32_t slot = 0;  // the signal's place in the list of handles asked for
    // The first change of its signal in a part of the pass after the first,
    // at the time the part begins. The reader starts a part by restating the
    // value each signal of bits or real has there, so such a change may
    // repeat the value the signal had already, or give one it never had.
    bool restated = false;
    uint64_t time = 0;
    // A signal of bits: its value packed as PackedValue keeps it (from the
    // reader's digits, by vcd::PackDigits); else a real's text or a
    // string's bytes.
    std::string_view value;
};

// The changes of one signal of bits within an FstChunk, in time order.
struct FstColumn {
    uint32_t slot = 0;
    std::span<const uint32_t> timeIndices;  // into FstChunk::times, ascending
    const unsigned char* values = nullptr;  // a packed value per change, one after another
};

// The changes of signals of bits over a stretch of times, a column a signal:
// most of a pass comes so, which costs a loop over each column instead of a
// call and a look-up per change. What follows a chunk may continue its last
// time.
struct FstChunk {
    std::span<const uint64_t> times;  // ascending
    std::span<const FstColumn> columns;
};

// Takes what the pass reads, in time order: each change, alone or in a
// chunk, comes after every change at an earlier time. Each returns false to
// stop.
class FstChangeSink {
public:
    virtual bool Take(const FstChange& change) = 0;
    virtual bool Take(const FstChunk& chunk) = 0;

protected:
    ~FstChangeSink() = default;
};

// Reads the changes of `handles` (each at most once, all within `digits`)
// from the FST file `path`, in time order, into `sink`. `digits[h]` is the
// bit count of signal h, or 0 for a real or string whose value runs to its
// end. Each of `splits` (ascending, from FstFileCheck::splitTimes) begins a
// part of the pass; the parts are read at once, by a child each, and handed
// on in order. Empty text, or the problem.
std::string ReadFstChanges(const std::string& path, const std::vector<uint32_t>& handles,
                           const std::vector<uint32_t>& digits, const std::vector<uint64_t>& splits,
                           FstChangeSink& sink);
