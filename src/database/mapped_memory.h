#pragma once
// Memory for the reader's short-lived large buffers taken straight from the
// system, so that it goes back to the system when they are freed. Blocks
// freed by a thread's malloc arena stay with that arena (and resident) after
// the load's threads are gone.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace vcd {

// Blocks of this size or larger are mapped; smaller ones come from new.
inline constexpr size_t kMappedBytes = size_t{1} << 18;

inline void* AllocateMapped(size_t bytes)
{
    if (bytes < kMappedBytes)
        return ::operator new(bytes);
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    return block;
}

inline void FreeMapped(void* block, size_t bytes)
{
    if (block == nullptr)
        return;
    if (bytes < kMappedBytes)
        ::operator delete(block);
    else
        ::munmap(block, bytes);
}

template <typename T>
struct MappedAllocator {
    using value_type = T;
    MappedAllocator() = default;
    template <typename U>
    MappedAllocator(const MappedAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(AllocateMapped(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { FreeMapped(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const MappedAllocator<U>&) const { return true; }
};

// A table read and written all over while a file loads, at least a huge
// page in size, is mapped at a huge page boundary, and its whole huge pages
// are asked to be huge: a small page each would take an entry of the
// processor's address translation cache, and miss it. A smaller one is
// AllocateMapped's.
inline constexpr size_t kHugePageBytes = size_t{1} << 21;

inline size_t HugePagesUpTo(size_t bytes, bool roundUp)
{
    return (bytes + (roundUp ? kHugePageBytes - 1 : 0)) & ~(kHugePageBytes - 1);
}

inline void* AllocateHugePages(size_t bytes)
{
    if (bytes < kHugePageBytes)
        return AllocateMapped(bytes);
    // A huge page more than the table, trimmed to the table's huge pages.
    const size_t size = HugePagesUpTo(bytes, true);
    char* block = static_cast<char*>(
        ::mmap(nullptr, size + kHugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    char* table = block + (HugePagesUpTo(reinterpret_cast<uintptr_t>(block), true) - reinterpret_cast<uintptr_t>(block));
    if (table != block)
        ::munmap(block, static_cast<size_t>(table - block));
    ::munmap(table + size, static_cast<size_t>(block + kHugePageBytes - table));
#if defined(MADV_HUGEPAGE)
    // A last huge page that the table fills in part keeps small pages, which
    // become resident only as far as it is filled.
    ::madvise(table, HugePagesUpTo(bytes, false), MADV_HUGEPAGE);
#endif
    return table;
}

inline void FreeHugePages(void* table, size_t bytes)
{
    if (bytes < kHugePageBytes)
        FreeMapped(table, bytes);
    else if (table != nullptr)
        ::munmap(table, HugePagesUpTo(bytes, true));
}

template <typename T>
struct HugePageAllocator {
    using value_type = T;
    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(AllocateHugePages(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { FreeHugePages(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const HugePageAllocator<U>&) const { return true; }
};

// One mapped block of bytes, freed with its owner.
class MappedBlock {
public:
    MappedBlock() = default;
    explicit MappedBlock(size_t bytes) : bytes_(static_cast<char*>(AllocateMapped(bytes))), size_(bytes) {}
    MappedBlock(MappedBlock&& other) noexcept : bytes_(other.bytes_), size_(other.size_) { other.bytes_ = nullptr; }
    MappedBlock& operator=(MappedBlock&& other) noexcept
    {
        if (this != &other) {
            FreeMapped(bytes_, size_);
            bytes_ = other.bytes_;
            size_ = other.size_;
            other.bytes_ = nullptr;
            other.size_ = 0;
        }
        return *this;
    }
    ~MappedBlock() { FreeMapped(bytes_, size_); }
    char* get() const { return bytes_; }
    size_t size() const { return size_; }

private:
    char* bytes_ = nullptr;
    size_t size_ = 0;
};

}  // namespace vcd
