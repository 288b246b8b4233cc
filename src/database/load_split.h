#pragma once
// How the reader spreads a large dump over threads. The defaults suit real
// files; tests shrink them to take the threaded path with small inputs.
#include <cstdint>

struct LoadSplit {
    int64_t minDumpBytes = int64_t{64} << 20;  // smaller dumps are read on the calling thread
    int64_t chunkBytes = int64_t{8} << 20;     // the dump is parsed in pieces of about this size
    int threads = 0;                           // threads in all; 0: by cores and memory (load_threads.h); 1: no others
};
