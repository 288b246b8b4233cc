#pragma once
// Telling an FST file by its first bytes, and checking its chain of blocks
// before FST's reference reader sees it: the reader trusts the lengths it
// finds, so a cut or overwritten file must not reach it.
#include <cstdint>
#include <string>
#include <vector>

// The big-endian 64-bit number FST writes its lengths and times in.
uint64_t FstBigEndian64(const unsigned char* bytes);

// True when `path` is a regular file that begins like an FST file.
bool IsFstFile(const std::string& path);

struct FstFileCheck {
    std::string problem;  // empty when the blocks are sound
    // The whole file is gzip-compressed after a short head: UnwrapFst
    // unpacks it, and the unpacked file is checked again.
    bool wrapped = false;
    // From the header block.
    uint64_t startTime = 0;
    uint64_t endTime = 0;
    uint64_t maxHandle = 0;  // signals (not counting aliases)
    int timescaleExponent = -9;  // a time unit is 10^exponent seconds
    // The last hierarchy block (the one that counts): its type, and where
    // its length field starts; type 0 when there is none.
    unsigned char hierarchyType = 0;
    int64_t hierarchyOffset = 0;
    uint64_t hierarchyLength = 0;
    // Begin times of the blocks of changes where a pass may be cut into
    // parts read at once: each such block begins later than the one before
    // it began and no earlier than it ended, and ends later than it begins.
    // Empty when the blocks' times do not ascend.
    std::vector<uint64_t> splitTimes;
};

// Reads the header of the FST file `path` and walks its blocks: each a type
// byte and a big-endian 64-bit length that counts itself and its contents.
FstFileCheck CheckFstFile(const std::string& path);

// Unpacks a wrapped FST file (FstFileCheck::wrapped) into an unnamed
// temporary file; its descriptor, or -1 with `problem` set. The caller
// closes it, which removes the file.
int UnwrapFst(const std::string& path, std::string& problem);
