#pragma once
// What one load may hold. The defaults are what the database's index types
// can address and the memory the machine has; tests lower them to reach the
// limits with small inputs.
#include <cstdint>

struct LoadLimits {
    int64_t changesPerSignal = INT32_MAX;   // a change is numbered with an int
    int64_t timeStamps = int64_t{1} << 32;  // a change refers to its time with 32 bits
    int64_t memoryBytes = 0;                // what a load may add; 0: what is available less a margin
};
