#pragma once
// A process under an address-space limit (ulimit -v). Every thread reserves
// its stack (8 MB by default) and may get a malloc arena of its own (64 MB
// reserved), so a handful of threads use up a few hundred megabytes of such a
// limit without touching them; then a thread cannot start, and Qt's painting,
// which hands work to helper threads and waits for them, waits for ever.
#include <cstdint>

// The soft limit in bytes, or -1 when there is none.
int64_t AddressSpaceLimit();

// To be called first in main(), before any thread starts: under a limit,
// threads get 1 MB stacks and malloc keeps to two arenas; without one,
// nothing changes.
void FitThreadsToAddressSpaceLimit();
