#pragma once
// How much memory one load may take: what the machine (or the process's
// control group) has available when the load starts, less a margin, or a
// budget the caller sets; under an address-space limit also what is left of
// that. The reader says what its tables grew by, and now and then the
// process's own size is compared with the budget, so memory in flight
// between threads counts as well as what the database holds.
#include <cstddef>
#include <cstdint>
#include <new>

// Thrown where the reader's memory would pass its budget. It is a bad_alloc,
// so every place that undoes a failed allocation undoes it too.
struct LoadMemoryExhausted : std::bad_alloc {
    const char* what() const noexcept override { return "load memory budget exhausted"; }
};

class LoadMemoryBudget {
public:
    // `bytes`: what the load may add to the process's resident memory; 0 for
    // what is available less a margin.
    explicit LoadMemoryBudget(int64_t bytes = 0);

    // Tables grew by `bytes`; after every few megabytes the process is
    // measured. Throws LoadMemoryExhausted past the budget.
    void Grew(size_t bytes)
    {
        sinceCheck_ += bytes;
        if (sinceCheck_ >= kCheckBytes || exhausted_)
            Check();
    }

    // Measures the process now; throws LoadMemoryExhausted past the budget.
    void Check();

    // An allocation failed; every later check fails too.
    void MarkExhausted() { exhausted_ = true; }
    // Whether the budget was passed or an allocation failed.
    bool exhausted() const { return exhausted_; }

    // Bytes the load may still add, measuring the process now.
    int64_t Left();

private:
    static constexpr size_t kCheckBytes = size_t{16} << 20;

    // Finds out what is available, the first time it is needed: most loads
    // never ask.
    void Size();

    int64_t requested_ = 0;
    bool sized_ = false;
    int64_t residentAtStart_ = 0;
    int64_t residentBudget_ = INT64_MAX;
    int64_t addressLimit_ = -1;  // the process's mapped size may not pass this
    size_t sinceCheck_ = 0;
    bool exhausted_ = false;
};
